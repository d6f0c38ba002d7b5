/*
 * Drives a Zorblin through its states, from the parachute drop to walking, attacking, celebrating
 * and death. Update picks the action for the current state, and OnStateChange tidies up after the
 * old state and prepares the new one. All progress lives in the Zorblin: SubStep is the phase
 * within a state and StateTime its start, both reset on each change with a map present. Physics,
 * model and position are optional, so most steps test for them first.
 */
#include "game/zorblins/ZorblinBehaviors.h"

#include <algorithm>
#include <cmath>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/Random.h"
#include "game/core/DataController.h"
#include "game/core/Steering.h"
#include "game/tiles/TileMap.h"
#include "game/zorblins/BaseZorblin.h"
#include "game/zorblins/FollowerComp.h"
#include "game/zorblins/PathBehaviors.h"
#include "game/zorblins/PathHelpers.h"
#include "game/zorblins/PhraseBank.h"
#include "game/zorblins/Squads.h"
#include "game/zorblins/ZorblinWorld.h"
#include "graphics/effects/Effect.h"
#include "graphics/model/SkinModel.h"
#include "graphics/particles/Emitter.h"
#include "graphics/particles/ParticleComp.h"
#include "physics/PhysicsComp.h"

namespace DREV {

namespace {
constexpr float kNearGroundFactor = 1.5f;
constexpr float kDropHeight = 50.0f;
constexpr float kParachuteDrag = 250.0f;
constexpr float kSpawnSteerSpeed = 10.0f;
constexpr float kMinGroundRadius = 1.0f;
// Without an "Attack" animation a blow still takes this long, so it cannot strike every turn.
constexpr float kFallbackAttackTime = 1.0f;

float BaseSpeed() {
  DataController* dc = DataController::Current();
  return dc ? dc->GetBaseSpeed() : 10.0f;
}
}  // namespace

// The result has length 1 whatever the orientation, so callers can scale it directly.
Vector3 ZorblinHeading(const BaseZorblin& z) {
  Positional* p = z.GetPositional();
  if (!p) return ForwardAxis;
  Vector3 h = Quat::GetDirection(p->Orientation);
  if (h.Length() < 1e-6f) return ForwardAxis;
  h.Normalize();
  return h;
}

// The velocity gained is direction * forward plus up, so a direction that is not of unit length
// scales the jump. A unit heading with forward 0 and up 25 adds (0, 25, 0). With physics present,
// a force along the same vector is applied as well.
void ZorblinJump(BaseZorblin& z, const Vector3& direction, float forward, float up, float spin) {
  const Vector3 v = direction * forward + Vector3{0, up, 0};
  const float len = v.Length();
  if (PhysicsComp* ph = z.CachedPhysics) {
    if (len > 0) ph->ApplyForce(len, v);
    Vector3 axis = v;
    // A zero jump has no axis to normalise; dividing by its length would give invalid numbers.
    if (len > 0) axis = axis * (1.0f / len);
    ph->SetSpin(axis, spin);
    ph->UseGravity = true;
    ph->DisableRotation = false;
  }
  if (Positional* p = z.GetPositional()) p->Velocity = p->Velocity + v;
  z.SetState(kZorAirborne);
}

void PlayZorblinAnimation(BaseZorblin& z, const std::string& name, bool loop) {
  SkinModel* m = z.CachedModel;
  if (!m) return;
  if (!m->Animation.FindAnimation(name)) {
    // A model with no animations at all is passed over silently; a report is made only when it has
    // others. Either way the running animation continues.
    if (!m->Animation.Animations.empty()) {
      zorworld::ReportOnce("Zorblin model \"" + m->MeshFileName + "\" has no animation \"" + name + "\"");
    }
    return;
  }
  m->SetAnimation(name, loop);
}

void SetZorblinAnimationActive(BaseZorblin& z, bool active) {
  if (z.CachedModel) z.CachedModel->Animation.AnimationActive = active;
}

void FaceTowerOrRandom(BaseZorblin& z) {
  Positional* tower = zorworld::PositionalOf(zorworld::Named("Tower"));
  if (tower) {
    MoveToward(z.Owner(), tower->Position, kSpawnSteerSpeed, zorworld::FrameStep());
    return;
  }
  Positional* p = z.GetPositional();
  if (!p) return;
  Vector3 d = RandUnitVector();
  // Flattened so the Zorblin stays upright. A vector that pointed straight up or down has nothing
  // left, hence the fallback.
  d.y = 0;
  if (d.Length() < 1e-6f) d = ForwardAxis;
  p->Orientation = Quat::FromDirection(d);
}

// One object can serve many Zorblins, because these methods keep their state in the Zorblin passed
// in.
BaseZorblinBehavior& BaseBehavior() {
  static BaseZorblinBehavior b;
  return b;
}

void BaseZorblinBehavior::Update(BaseZorblin& z) {
  // Landing is tested before anything else and ends this update; the new state is acted on from
  // the next one.
  if (IsNearGround(z)) {
    z.SetState(kZorDeciding);
    return;
  }
  // Followers do not decide, attack or celebrate on their own: outside the hand and the air they
  // are put back to walking behind the leader.
  if (z.IsFollower() && z.State != kZorWalking && z.State != kZorHeld && z.State != kZorAirborne) {
    z.SetState(kZorWalking);
  }
  switch (z.State) {
    case kZorWalking: Walk(z); break;
    case kZorAttacking: Attack(z); break;
    case kZorHeld:
      if (z.IsFollower()) RemoveMember(*z.CurrentSquad, z);
      break;
    case kZorSpecial: Special(z); break;
    case kZorCelebrating: Celebrate(z); break;
    case kZorClimbing: Climb(z); break;
    case kZorApproaching: ApproachTower(z); break;
    default: break;
  }
}

bool BaseZorblinBehavior::IsNearGround(BaseZorblin& z) {
  Positional* p = z.GetPositional();
  if (z.State != kZorDropping || !p) return false;
  const float above = p->Position.y - zorworld::TerrainHeight(p->Position.x, p->Position.z);
  // A model not loaded (yet) gives no radius: a Zorblin still comes down onto the ground.
  return above < kNearGroundFactor * std::max(p->GetRadius(), kMinGroundRadius);
}

void BaseZorblinBehavior::Walk(BaseZorblin& z) {
  if (!TileMap::Current()) return;
  const float factor = z.IsFollower() ? z.FollowerSpeed : z.MoveSpeed;
  // The target must lie on the map: TileCentre answers (0, 0, 0) for one outside, and the Zorblin
  // would head for the world origin.
  MoveToward(z.Owner(), TileCentre(z.TargetTile), BaseSpeed() * factor, zorworld::FrameStep());
}

// One blow has three phases: rush at the target, strike once, then wait out the animation. With an
// "Attack" animation of 1.2 seconds the strike comes after 0.6 and the blow ends after 1.2.
void BaseZorblinBehavior::Attack(BaseZorblin& z) {
  if (!TileMap::Current()) return;
  Positional* p = z.GetPositional();
  if (!p) return;
  // A negative HitTime means the timing has not been worked out; once set, it is reused for later
  // blows.
  if (z.HitTime < 0) {
    z.AttackTime = z.CachedModel ? z.CachedModel->Animation.GetAnimationLength("Attack") : 0.0f;
    if (z.AttackTime <= 0) z.AttackTime = kFallbackAttackTime;
    z.HitTime = z.AttackTime * 0.5f;
  }
  // Diagonal neighbours have squared distance 2 and stay in reach; two tiles straight ahead gives
  // 4 and sends the Zorblin back to deciding.
  if (TileDistance2(z.CurrentTile, z.TargetTile) > kAttackReach2) {
    z.SetState(kZorDeciding);
    return;
  }
  const float now = zorworld::Now();
  Vector3 d = TileCentre(z.TargetTile) - p->Position;
  const float len = d.Length();
  const Vector3 dn = len > 1e-6f ? d * (1.0f / len) : Vector3{0, 0, 0};
  if (d.x * d.x + d.z * d.z > 1e-8f) p->Orientation = Quat::FromDirection(d);
  const float push = BaseSpeed() * z.MoveSpeed;
  switch (z.SubStep) {
    case 1:
      p->Velocity = len <= 1.0f ? Vector3{0, 0, 0} : dn * push;
      if (now - z.StateTime > z.HitTime) z.SubStep = 2;
      break;
    case 2: {
      p->Velocity = {0, 0, 0};
      // Moving on at once makes the strike happen in a single update. The target may have left
      // meanwhile: then nothing is damaged, but the spark is still made.
      z.SubStep = 3;
      if (Cog* target = OccupantCog(z.TargetTile)) {
        zorworld::DamageCog(target, int32_t(z.Owner()->GetID()), -z.AttackStrength, kDamageZorblinBlow);
      }
      if (z.ZorID != kZorDriller) zorworld::PlaySound(z.Owner(), "Attack");
      if (Cog* spark = CogManager::Instance().CreateAt("Spark", p->Position + dn)) {
        if (auto* pc = static_cast<ParticleComp*>(spark->GetComponent(COMP_PARTICLECOMP))) {
          // The spark sits one unit towards the target and sprays back at the attacker.
          if (Emitter* e = pc->GetEmitter(0)) e->EmitDirection = dn * -1.0f;
        }
      }
      break;
    }
    case 3:
      p->Velocity = len < z.AttackDistance ? dn * push : Vector3{0, 0, 0};
      if (now - z.StateTime > z.AttackTime) {
        p->Velocity = {0, 0, 0};
        // The state is set anew for another blow because SubStep and StateTime are restarted in
        // OnStateChange.
        z.SetState(OccupantCog(z.TargetTile) ? kZorAttacking : kZorWalking);
      }
      break;
    default: break;
  }
}

void BaseZorblinBehavior::Special(BaseZorblin& z) { zorworld::PlaySound(z.Owner(), "Special"); }

// The Zorblin freezes for half a second, leaps, and on the next update resumes its animation and
// becomes airborne.
void BaseZorblinBehavior::Celebrate(BaseZorblin& z) {
  const float inState = zorworld::Now() - z.StateTime;
  switch (z.SubStep) {
    case 0:
      SetZorblinAnimationActive(z, false);
      if (inState > 0.5f) z.SubStep = 2;
      break;
    case 1:
      if (inState > 0.75f) z.SubStep = 2;
      break;
    case 2: {
      // One leap in five brings a boast. This bubble is created directly, so the limits in
      // SayPhrase do not apply to it.
      if (RandInt(0, 4) == 0) {
        if (Cog* bubble = CogManager::Instance().Create(kSpeechBubbleFile)) {
          if (auto* f = static_cast<FollowerComp*>(bubble->GetComponent(COMP_FOLLOWERCOMP))) {
            f->followedObjID = z.Owner()->GetID();
          }
          if (auto* e = static_cast<Effect*>(bubble->GetComponent(COMP_EFFECT))) {
            e->GetAnimation().LoopAnimation = false;
            if (!e->FontEffects.empty()) e->FontEffects[0].Text = "I'm a " + z.KindName() + "!";
          }
        }
      }
      const Vector3 v{RandFloat(-100, 100), RandFloat(500, 550), RandFloat(-100, 100)};
      if (PhysicsComp* ph = z.CachedPhysics) {
        ph->ApplyForce(v.Length(), v);
        Positional* p = z.GetPositional();
        // Only a Zorblin nearly at rest also gets a direct velocity, a tenth of the force vector,
        // or 50 to 55 units upwards. v.y is at least 500, so the division below cannot be by zero.
        if (p && p->Velocity.Length() <= 1.0f) p->Velocity = p->Velocity + v * 0.1f;
        Vector3 axis = v * (1.0f / v.Length());
        ph->SetSpin(axis, 10.0f);
        ph->UseGravity = true;
        ph->DisableRotation = false;
      }
      z.SubStep = 3;
      break;
    }
    case 3:
      SetZorblinAnimationActive(z, true);
      z.SetState(kZorAirborne);
      break;
    default: break;
  }
}

// Velocity is cleared first because the jump adds to it; with no forward part the Zorblin then
// rises straight up. Climbing survives the change to airborne, since OnStateChange clears it only
// on leaving other states.
void BaseZorblinBehavior::Climb(BaseZorblin& z) {
  if (Positional* p = z.GetPositional()) p->Velocity = {0, 0, 0};
  z.Climbing = true;
  z.TargetTile = z.CurrentTile;
  ZorblinJump(z, ZorblinHeading(z), 0, z.HighClimb ? 30.0f : 25.0f, 0);
}

void BaseZorblinBehavior::ApproachTower(BaseZorblin& z) { ApproachTowerStep(z); }

void BaseZorblinBehavior::Land(BaseZorblin& z) {
  if (z.ParachuteID > 0) CogManager::Instance().DestroyCog(uint32_t(z.ParachuteID));
  // Forgetting the id keeps a second landing from destroying the same cog again.
  z.ParachuteID = -1;
  if (PhysicsComp* ph = z.CachedPhysics) {
    ph->UseAirResistance = false;
    ph->AirResistScalar = 0;
  }
}

// The Zorblin is lifted before the parachute is created, because the chute copies its position.
// The drag set here stays on until Land switches it off.
void BaseZorblinBehavior::Spawn(BaseZorblin& z) {
  Positional* p = z.GetPositional();
  PlayZorblinAnimation(z, "Stand", true);
  if (z.CachedModel) z.CachedModel->Animation.AnimationRate = 1.0f;
  if (p && zorworld::HasTerrain()) {
    p->SetPosition(p->Position.x, zorworld::TerrainHeight(p->Position.x, p->Position.z) + kDropHeight, p->Position.z);
  }
  if (PhysicsComp* ph = z.CachedPhysics) {
    ph->UseAirResistance = true;
    ph->AirResistScalar = kParachuteDrag;
  }
  if (Cog* chute = CogManager::Instance().Create("Parachute")) {
    if (auto* cp = zorworld::PositionalOf(chute); cp && p) {
      cp->SetPosition(p->Position.x, p->Position.y, p->Position.z);
      cp->Orientation = p->Orientation;
    }
    if (auto* f = static_cast<FollowerComp*>(chute->GetComponent(COMP_FOLLOWERCOMP))) {
      f->followedObjID = z.Owner()->GetID();
      f->offsetPosition = {0, 1, 0};
    }
    z.ParachuteID = int32_t(chute->GetID());
  }
  FaceTowerOrRandom(z);
}

// Must run while z.State still holds the old state, as both the landing and the tidying up depend
// on it. Without a map it stops after landing, leaving SubStep and StateTime as they were.
void BaseZorblinBehavior::OnStateChange(BaseZorblin& z, int n) {
  SetZorblinAnimationActive(z, true);
  const int old = z.State;
  // Leaving the drop always lets the parachute go, map or not.
  if (old == kZorDropping) Land(z);
  if (!TileMap::Current()) return;
  // A held or airborne Zorblin no longer stands on a tile, so its place in the tile count is given
  // up.
  if (n == kZorHeld || n == kZorAirborne) z.UncountTile();
  switch (old) {
    case kZorDeciding:
    case kZorHeld:
      z.TargetTile = z.CurrentTile;
      z.Climbing = false;
      PlayZorblinAnimation(z, "Walk", true);
      break;
    case kZorWalking:
    case kZorAttacking:
    case kZorCelebrating:
    case kZorApproaching:
      z.Climbing = false;
      PlayZorblinAnimation(z, "Walk", true);
      break;
    case kZorAirborne:
    case kZorSpecial: PlayZorblinAnimation(z, "Walk", true); break;
    default: break;
  }
  SetZorblinAnimationActive(z, true);
  // Reset before the new state is prepared, since attacking starts at SubStep 1 instead of 0.
  z.SubStep = 0;
  z.StateTime = zorworld::Now();
  switch (n) {
    case kZorDeciding:
      SayForSituation(z, kSayDeciding);
      PlayZorblinAnimation(z, "Walk", true);
      break;
    case kZorWalking:
      SayForSituation(z, kSayWalking);
      PlayZorblinAnimation(z, "Walk", true);
      break;
    case kZorAttacking:
      z.SubStep = 1;
      PlayZorblinAnimation(z, "Attack", false);
      break;
    case kZorHeld:
      SayForSituation(z, kSayGrabbed);
      PlayZorblinAnimation(z, "Struggle", true);
      break;
    case kZorAirborne: PlayZorblinAnimation(z, "Walk", true); break;
    case kZorSpecial:
      SayForSituation(z, kSaySpecial);
      PlayZorblinAnimation(z, "Special", false);
      break;
    case kZorCelebrating:
      SayForSituation(z, kSayCelebrate);
      // Celebrate pauses this animation in its first phase and lets it run again when the leap is
      // over.
      PlayZorblinAnimation(z, "Special", false);
      break;
    default: break;
  }
}

// Reads KillingBlow, so the cause of death must be recorded before Die is called.
void BaseZorblinBehavior::DeathEffect(BaseZorblin& z) {
  if (z.KillingBlow.Cause == kDamageExplosionNoEffect) return;
  Positional* p = z.GetPositional();
  Cog* death = CogManager::Instance().Create("ZorblinDeath");
  if (!death) return;
  if (auto* pc = static_cast<ParticleComp*>(death->GetComponent(COMP_PARTICLECOMP))) {
    if (Emitter* e = pc->GetEmitter(0)) e->SetDistanceMap("Models/" + z.KindName() + "DM" + ".dmf");
  }
  if (auto* dp = zorworld::PositionalOf(death); dp && p) {
    // The effect must be in place before the phrase is said, because SayPhrase measures bubble
    // spacing from its position.
    dp->SetPosition(p->Position.x, p->Position.y, p->Position.z);
    dp->Orientation = p->Orientation;
  }
  if (z.KillingBlow.Cause == kDamagePhysics) zorworld::PlaySound(death, "Death");
  const std::string text = SelectPhraseFor(z, kSayDeath);
  if (!text.empty()) {
    // The death cog is the speaker, so the bubble follows the effect rather than the dying
    // Zorblin.
    if (PhraseBank* bank = PhraseBank::Current()) bank->SayPhrase(text, death->GetID(), kDeathBubbleFile);
  }
}

void BaseZorblinBehavior::Die(BaseZorblin& z) {
  z.UncountTile();
  DeathEffect(z);
}

}  // namespace DREV
