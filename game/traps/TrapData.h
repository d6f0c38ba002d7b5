#pragma once
// The component that makes a cog a trap: hit points, charge, timings and state, and the
// stateless behaviour of its kind, chosen by name at attach. Each turn it hands the trap to its
// behaviour, and destroys the trap once its hit points are gone. Zorblins hurt it through
// "Damage".
#include <cstdint>
#include <string>
#include <vector>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "game/core/DamageInfo.h"
#include "game/core/GameRecords.h"
#include "game/core/LevelObject.h"

namespace DREV {

class BehaviorRegistry;
class Model;
class RegionComp;
class TrapBehavior;
struct CollisionData;

class TrapData : public Component, public LiveUnit, public LevelObject {
 public:
  // Joins the data controller's live traps, when there is one.
  TrapData();
  // Destroys the attached cog, books the trap as gone and leaves the live traps.
  ~TrapData() override;
  TrapData(const TrapData&) = delete;
  TrapData& operator=(const TrapData&) = delete;

  void Serialize(Stream& stream) override;
  // Model and region found, hit points and charge full, behaviour chosen and set up, counted
  // as placed. An archetype without the model or the region gets "None" (reported).
  void OnAttach() override;
  std::string GetTypeName() const override { return "TrapData"; }
  int GetCompID() const override { return COMP_TRAPDATA; }

  // The update function.
  void Update();
  // "Damage": hit points += amount; a record leaving them at 0 or below is the killing blow.
  void Damage(DamageInfo damage);
  // "CollideMap": accepted, changes nothing.
  void CollideMap(CollisionData record);
  // "SetBehavior": by name, "Basic" for an unknown one; Setup is not run.
  void SetBehavior(std::string name);
  // Spends charge; at 0 or below the behaviour's OutOfCharge, then the charge is 0.
  void UseCharge(float amount);

  void ApplyDamage(const DamageInfo& damage) override { Damage(damage); }
  std::string GetLevelObjName() const override;

  // The registry behaviours are looked up in (the game's unless a test gives another).
  static void SetRegistry(BehaviorRegistry* registry);
  static BehaviorRegistry& Registry();

  // Serialized fields.
  std::string Name;
  float MaxHP = 100.0f;
  float MaxCharge = 10.0f;
  float RechargeRate = 0.1f;
  std::string BehaviorName = "Basic";
  float ActivatingTime = 0.33f;
  float ResetingTime = 2.0f;
  float gfxTime1 = 0;
  float gfxTime2 = 0;
  float EffectMagnitude = 1.0f;
  int32_t StatusEffectType = 0;

  // Run-time fields.
  float CurrentHP = 100.0f;
  DamageInfo KillingBlow;
  float Charge = 10.0f;
  float LastUseTime = 0;
  int32_t State = 0;
  float StateTime = 0;
  TrapBehavior* Behavior = nullptr;
  Model* CachedModel = nullptr;
  RegionComp* Region = nullptr;
  int32_t AttachedCogID = 0;
  // The Flame's particles owed from frames too short to yield a whole one.
  float ParticleCarry = 0;
  // Seconds to the BugZapper's next sparks.
  float SparkTimer = 0;
  // The Zorblins a Pit let fall through the ground, watched until they reach its bottom.
  std::vector<uint32_t> Falling;

 private:
  // The behaviour of the name, "Basic" when none; null only when "Basic" is not registered.
  static TrapBehavior* Lookup(const std::string& name);
  // Out-of-range figures of the archetype clamped, each reported.
  void ClampFigures();
};

class TrapDataFactory : public TypedComponentFactory<TrapData> {
 public:
  void RegisterFunctions(Archetype& archetype) override;
  static TrapDataFactory& Instance();
};

}  // namespace DREV
