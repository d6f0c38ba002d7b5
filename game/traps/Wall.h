#pragma once
// A wall piece on the tile map: hit points, and chunks thrown when it breaks. A super wall makes
// its tiles impassable, so Zorblins walk round it rather than attack it.
#include <string>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "game/core/DamageInfo.h"
#include "game/core/GameRecords.h"
#include "game/core/LevelObject.h"

namespace DREV {

class wall : public Component, public LiveUnit, public LevelObject {
 public:
  // Joins the data controller's live walls, when there is one.
  wall();
  // Leaves the live walls.
  ~wall() override;
  wall(const wall&) = delete;
  wall& operator=(const wall&) = delete;

  void Serialize(Stream& stream) override;
  // A super wall's tiles become impassable.
  void OnAttach() override;
  std::string GetTypeName() const override { return "wall"; }
  int GetCompID() const override { return COMP_WALL; }

  void Update();
  // "Damage": hit points += amount; a record leaving them at 0 or below is the killing blow.
  void Damage(DamageInfo damage);
  void ApplyDamage(const DamageInfo& damage) override { Damage(damage); }
  std::string GetLevelObjName() const override;

  float CurHP = 10.0f;
  bool SuperWall = false;
  float ReflectDamage = 0;
  DamageInfo KillingBlow;

 private:
  bool mBroken = false;
};

class WallFactory : public TypedComponentFactory<wall> {
 public:
  void RegisterFunctions(Archetype& archetype) override;
  static WallFactory& Instance();
};

}  // namespace DREV
