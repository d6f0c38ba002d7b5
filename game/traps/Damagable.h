#pragma once
// Gives any cog hit points that "Damage" uses up; at the end the cog leaves a puff of dust.
// Level props (trees) carry it, and the level save finds them by it.
#include <string>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "game/core/DamageInfo.h"
#include "game/core/LevelObject.h"

namespace DREV {

class Damagable : public Component, public LevelObject {
 public:
  void Serialize(Stream& stream) override;
  // Hit points full.
  void OnAttach() override { CurrentHP = MaxHP; }
  std::string GetTypeName() const override { return "Damagable"; }
  int GetCompID() const override { return COMP_DAMAGABLE; }

  // "Damage": below 0 (not at 0) the cog goes, leaving "Dust".
  void Damage(DamageInfo damage);
  std::string GetLevelObjName() const override;

  float MaxHP = 10.0f;
  std::string spawnName;
  float CurrentHP = 10.0f;

 private:
  bool mGone = false;
};

class DamagableFactory : public TypedComponentFactory<Damagable> {
 public:
  void RegisterFunctions(Archetype& archetype) override;
  static DamagableFactory& Instance();
};

}  // namespace DREV
