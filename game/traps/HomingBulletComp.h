#pragma once
// Flies its cog to a target cog and damages it there: homing and gaining speed, or along a
// fixed path that arrives after a set time. A target that goes takes the bullet with it.
#include <cstdint>
#include <string>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Vector3.h"

namespace DREV {

class Cog;

class HomingBulletComp : public Component {
 public:
  void Serialize(Stream& stream) override;
  // Time left is the time to hit; the last position is here.
  void OnAttach() override;
  std::string GetTypeName() const override { return "HomingBulletComp"; }
  int GetCompID() const override { return COMP_HOMINGBULLETCOMP; }

  void Update();
  // "SetTarget": the target, and the start of the path here.
  void SetTarget(uint32_t id);
  bool HasHit() const { return mHit; }

  float damageAmount = 10.0f;
  int32_t damageType = 0;
  bool fixedTime = false;
  float timeTillHit = -1.0f;
  float moveSpeed = 4.0f;

  float TimeLeft = -1.0f;
  Vector3 StartPos;
  Vector3 LastPos;
  int32_t TargetID = -1;

 private:
  void Hit(Cog& target);
  void Trail(const Vector3& from, const Vector3& to, float frequency);
  bool mHit = false;
};

class HomingBulletCompFactory : public TypedComponentFactory<HomingBulletComp> {
 public:
  void RegisterFunctions(Archetype& archetype) override;
  static HomingBulletCompFactory& Instance();
};

}  // namespace DREV
