/*
 * Each update looks the target up again by its ID, moves the bullet along a timed path or by
 * homing, and ends in Hit, which sends the target "Damage" and destroys the owner. SetTarget must
 * come once the bullet is in place, because the timed path is measured from the position recorded
 * there. Without a target the ID is negative, and the first update destroys the bullet.
 */
#include "game/traps/HomingBulletComp.h"

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/Quat.h"
#include "DREV/stream/Serialization.h"
#include "game/core/DamageInfo.h"
#include "game/traps/TrapSupport.h"
#include "graphics/effects/Beam.h"

namespace DREV {

HomingBulletCompFactory& HomingBulletCompFactory::Instance() {
  static HomingBulletCompFactory f;
  return f;
}

void HomingBulletCompFactory::RegisterFunctions(Archetype& a) {
  a.AddUpdateFunction(BindComponentMethod(COMP_HOMINGBULLETCOMP, &HomingBulletComp::Update));
  a.AddFunction("SetTarget", BindComponentMethod(COMP_HOMINGBULLETCOMP, &HomingBulletComp::SetTarget));
}

void HomingBulletComp::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "damageAmount", damageAmount);
  SerializeLeaf(s, "damageType", damageType);
  SerializeLeaf(s, "fixedTime", fixedTime);
  SerializeLeaf(s, "timeTillHit", timeTillHit);
  SerializeLeaf(s, "moveSpeed", moveSpeed);
}

void HomingBulletComp::OnAttach() {
  TimeLeft = timeTillHit;
  if (mPositional) LastPos = mPositional->Position;
}

void HomingBulletComp::SetTarget(uint32_t id) {
  TargetID = int32_t(id);
  if (mPositional) StartPos = mPositional->Position;
}

void HomingBulletComp::Trail(const Vector3& from, const Vector3& to, float frequency) {
  if (BeamList* beams = traps::Beams()) {
    // The trail is one straight piece; the beams take two segments at least, which draw the same.
    Beam::Create(*beams, mOwner->GetID(), 0.01f, from.x, from.y, from.z, to.x, to.y, to.z, 1.2f, 0, Beam::kMinSegments,
                 frequency, Beam::LASER);
  }
}

void HomingBulletComp::Update() {
  if (!mOwner || mHit) return;
  Cog* target = TargetID >= 0 ? CogManager::Instance().AccessCog(uint32_t(TargetID)) : nullptr;
  auto* aim = traps::Get<Positional>(target, COMP_POSITIONAL);
  if (!target || !aim || !mPositional) {
    mOwner->Destroy();
    return;
  }
  const float step = traps::FrameStep();
  Positional& me = *mPositional;
  if (fixedTime) {
    TimeLeft -= step;
    const Vector3 d = aim->Position - StartPos;
    // Points back the way the bullet came, so the trail ends 4 units behind it. While the bullet
    // has not moved this is zero and the trail has no length.
    const Vector3 n = (LastPos - me.Position).NormalizedOrZero();
    Trail(me.Position + n * 4.0f, me.Position, 1.0f);
    LastPos = me.Position;
    // No time to fly (or none left) puts the bullet on the target at once.
    const float done = timeTillHit > 0 && TimeLeft > 0 ? 1.0f - TimeLeft / timeTillHit : 1.0f;
    // The offset is taken to where the target is now, so the path follows a moving target and
    // still ends on it. With timeTillHit 2 and TimeLeft 0.5, done is 0.75.
    const Vector3 p = StartPos + d * done;
    me.SetPosition(p.x, p.y, p.z);
    if (d.Length() > 0) me.Orientation = Quat::FromDirection(d);
    if (TimeLeft <= 0) Hit(*target);
    return;
  }
  const Vector3 v = aim->Position - me.Position;
  const float dist = v.Length();
  // Keeps the division below from a zero distance.
  if (!(dist > 0)) {
    Hit(*target);
    return;
  }
  const Vector3 u = v * (1.0f / dist);
  LastPos = me.Position;
  const Vector3 s = u * (moveSpeed * step);
  const Vector3 p = LastPos + s;
  me.SetPosition(p.x, p.y, p.z);
  Trail(p - u * 4.0f, p, 0);
  moveSpeed += step;
  // The distance is the one before the move, so flying past counts as a hit: a move of 3 hits a
  // target that was 2 away.
  if (dist <= 0.5f || s.Length() > dist) Hit(*target);
}

void HomingBulletComp::Hit(Cog& target) {
  mHit = true;
  // The amount is negative because a receiver such as TrapData adds it to its hit points.
  ArgumentCursor args = ArgumentBuffer::AcquireWith(DamageInfo{int32_t(mOwner->GetID()), -damageAmount, damageType});
  target.CallFunction("Damage", args);
  mOwner->Destroy();
}

}  // namespace DREV
