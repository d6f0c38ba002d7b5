#pragma once
// The player's base: hit points in levels; each lost level plays the model's "Break" animation
// and hides the parts that fell; hits warn the player; at no hit points the tower explodes. Its
// hit points are published to the scripts each turn as the global "TowerHP".
#include <cstdint>
#include <string>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "game/core/DamageInfo.h"
#include "game/core/LevelObject.h"

namespace DREV {

class Model;

class BaseTower : public Component, public LevelObject {
 public:
  // The Lua global holding the tower's hit points.
  static constexpr const char* kHitPointsGlobal = "TowerHP";
  // The radius the tower's model is kept at, so its falling parts are never culled.
  static constexpr float kModelRadius = 250.0f;
  // Seconds between two warnings.
  static constexpr float kAlertInterval = 10.0f;

  // Without a tower there are no hit points: the scripts see 0 (or what a killing blow left).
  ~BaseTower() override;
  void Serialize(Stream& stream) override;
  // Hit points full; the model reports its animation events to "AnimationCallback".
  void OnAttach() override;
  std::string GetTypeName() const override { return "BaseTower"; }
  int GetCompID() const override { return COMP_BASETOWER; }

  void Update();
  // "Damage": the level may drop (a "Break" animation), and hits warn.
  void Damage(DamageInfo damage);
  // "TakeDamage": a hit of that amount without a source or cause.
  void TakeDamage(float amount) { Damage({0, -amount, kDamageNone}); }
  // "GetTowerLevel": 0..numLevels by the share of hit points left.
  int32_t GetTowerLevel();
  // "AnimationCallback": a break animation ended; the fallen parts go, the next plays.
  void AnimationCallback(std::string name);
  std::string GetLevelObjName() const override { return "tower"; }

  float MaxHP = 1000.0f;
  int32_t numLevels = 5;
  float CurrentHP = 1000.0f;
  DamageInfo KillingBlow;
  float LastAlertTime = 0;

 private:
  Model* TowerModel() const;
  // The parts hidden and the box top of level k.
  void ShowLevel(int k);
  void Publish() const;
  bool mExploded = false;
};

class BaseTowerFactory : public TypedComponentFactory<BaseTower> {
 public:
  void RegisterFunctions(Archetype& archetype) override;
  static BaseTowerFactory& Instance();
};

}  // namespace DREV
