#pragma once
// Pushes every physical cog inside the cog's RegionComp away from a focal point (or along a
// fixed direction), with a force that fades with time and distance. Runs once a turn.
#include <cstdint>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Vector3.h"

namespace DREV {

class RegionComp;

class PhysicsExplosion : public Component {
 public:
  void Serialize(Stream& stream) override;
  // Notes the start time and the cog's region.
  void OnAttach() override;
  std::string GetTypeName() const override { return "PhysicsExplosion"; }
  int GetCompID() const override { return COMP_PHYSICSEXPLOSION; }

  // The per-turn push.
  void Push();
  // The force the push gives at that age (seconds) and distance from the focal point.
  float MagnitudeAt(float elapsed, float distance) const;
  double GetStartTime() const { return mStartTime; }
  RegionComp* GetRegion() const { return mRegion; }

  float ForceMagnitude = 100.0f;
  bool CenterOnFocalPoint = true;
  Vector3 FocalPointOffset;
  Vector3 ForceDirection{1, 0, 0};
  bool ForceLossTime = true;
  float ForceLossPercentPerSec = 0.01f;
  bool ForceLossDist = true;
  float ForceLossPercentPerUnit = 0.01f;
  float StartingTimeOffset = 0.25f;
  uint32_t AffectedCompID = 1;

 private:
  RegionComp* mRegion = nullptr;
  double mStartTime = 0;
};

class PhysicsExplosionFactory : public TypedComponentFactory<PhysicsExplosion> {
 public:
  // Binds the push as a per-turn function.
  void RegisterFunctions(Archetype& archetype) override;
  static PhysicsExplosionFactory& Instance();
};

}  // namespace DREV
