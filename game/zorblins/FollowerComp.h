#pragma once
// Keeps its cog on another cog: status-effect marks over Zorblins, parachutes, speech bubbles.
// A follower whose cog has gone removes its own cog (unless told not to).
#include <cstdint>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Vector3.h"

namespace DREV {

class FollowerComp : public Component {
 public:
  void Serialize(Stream& stream) override;
  std::string GetTypeName() const override { return "FollowerComp"; }
  int GetCompID() const override { return COMP_FOLLOWERCOMP; }

  void Update();
  void SetFollowedObj(uint32_t id) { followedObjID = id; }

  uint32_t followedObjID = 4294967295u;  // no cog
  bool FollowPosition = true;
  bool FollowOrientation = true;
  bool DestroyWhenNoFollow = true;
  Vector3 offsetPosition{0, 0, 0};
  // Speech bubbles hang UpHeight above their speaker toward the top of the screen.
  bool UseCameraUp = false;
  float UpHeight = 0;
};

class FollowerCompFactory : public TypedComponentFactory<FollowerComp> {
 public:
  void RegisterFunctions(Archetype& archetype) override;
  static FollowerCompFactory& Instance();
};

}  // namespace DREV
