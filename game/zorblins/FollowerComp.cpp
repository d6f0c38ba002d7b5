/*
 * Each update looks the followed cog up by its ID and copies that cog's placement onto the owner's
 * Positional. The ID is resolved afresh each time, so no pointer to the followed cog is kept
 * between updates. The factory binds the update and the setter on the archetype.
 */
#include "game/zorblins/FollowerComp.h"

#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/stream/Serialization.h"

namespace DREV {

FollowerCompFactory& FollowerCompFactory::Instance() {
  static FollowerCompFactory f;
  return f;
}

void FollowerCompFactory::RegisterFunctions(Archetype& a) {
  a.AddUpdateFunction(BindComponentMethod(COMP_FOLLOWERCOMP, &FollowerComp::Update));
  a.AddFunction("SetFollowedObj", BindComponentMethod(COMP_FOLLOWERCOMP, &FollowerComp::SetFollowedObj));
}

void FollowerComp::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "followedObjID", followedObjID);
  SerializeLeaf(s, "FollowPosition", FollowPosition);
  SerializeLeaf(s, "FollowOrientation", FollowOrientation);
  SerializeLeaf(s, "DestroyWhenNoFollow", DestroyWhenNoFollow);
  SerializeField(s, "offsetPosition", offsetPosition);
}

void FollowerComp::Update() {
  CogManager& cogs = CogManager::Instance();
  Cog* followed = cogs.AccessCog(followedObjID);
  if (!followed) {
    if (DestroyWhenNoFollow && mOwner) mOwner->Destroy();
    return;
  }
  auto* f = static_cast<Positional*>(followed->GetComponent(COMP_POSITIONAL));
  if (!f || !mPositional) return;
  // This mode ignores FollowPosition, FollowOrientation and offsetPosition. Without a camera cog
  // the follower stays where it is.
  if (UseCameraUp) {
    Cog* camera = cogs.FindCogByName("Camera");
    auto* c = camera ? static_cast<Positional*>(camera->GetComponent(COMP_POSITIONAL)) : nullptr;
    if (c) {
      const Vector3 up = Quat::RotateVector(c->Orientation, {0, UpHeight, 0});
      mPositional->SetPosition(f->Position.x + up.x, f->Position.y + up.y, f->Position.z + up.z);
    }
    return;
  }
  if (FollowOrientation) mPositional->Orientation = f->Orientation;
  if (FollowPosition) {
    // The offset turns with the followed cog only when the orientation is followed too. Otherwise
    // it lies along the world axes, so {0, 5, 0} stays straight above a cog that tilts.
    const Vector3 offset = FollowOrientation ? Quat::RotateVector(f->Orientation, offsetPosition) : offsetPosition;
    mPositional->SetPosition(f->Position.x + offset.x, f->Position.y + offset.y, f->Position.z + offset.z);
    mPositional->Velocity = f->Velocity;
  }
}

}  // namespace DREV
