#pragma once
// Hurts what is inside its cog's region, once after a delay or every turn, with damage falling
// off with distance; shakes the camera and makes a crater with a scorch mark. A holder (the
// satellite's cursor) may hold it, and nothing happens until it is released.
#include <cstdint>
#include <string>
#include <vector>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"

namespace DREV {

class RegionComp;

class RegionExplosionDamage : public Component {
 public:
  void Serialize(Stream& stream) override;
  // The start time is now.
  void OnAttach() override;
  std::string GetTypeName() const override { return "RegionExplosionDamage"; }
  int GetCompID() const override { return COMP_REGIONEXPLOSIONDAMAGE; }

  void Update();
  // "ResetStartTime".
  void ResetStartTime();
  // One blow to every damagable cog in the region, the shake and the crater.
  void Explode();
  // The damage a cog at that distance takes from one blow of amount (never a heal).
  float BlowAt(float amount, float distance) const;
  // The crater radius of a region of radius r, and its decal kind and lifetime.
  static float CraterRadius(float r) { return 2.5f * r + 5.0f; }

  int32_t DamageType = 9;
  float DamageAmount = 100.0f;
  bool ContinuousDamage = false;
  float DamageStartTime = 1.0f;
  bool TileBased = false;
  float DropoffRate = 0;
  bool DamageTerrain = true;
  float ContinuousTerrainDeformRate = 1.0f;
  bool ShakeCamera = false;
  std::vector<uint32_t> damagableTypes{100, 103};

  float StartTime = 0;
  bool Started = false;
  bool Held = false;
  float LastDeformTime = 0;

 private:
  void Crater(const RegionComp& region);
};

class RegionExplosionDamageFactory : public TypedComponentFactory<RegionExplosionDamage> {
 public:
  void RegisterFunctions(Archetype& archetype) override;
  static RegionExplosionDamageFactory& Instance();
};

}  // namespace DREV
