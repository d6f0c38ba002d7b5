#pragma once
// Turns its cog into another object (an explosion, by archetype name) when it lands, when it
// hits a tile object or when its time runs out. Tile objects it hits or lands on are flattened;
// the tower never is.
#include <cstdint>
#include <string>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"

namespace DREV {

class Cog;
struct CollisionData;

class BombComp : public Component {
 public:
  void Serialize(Stream& stream) override;
  std::string GetTypeName() const override { return "BombComp"; }
  int GetCompID() const override { return COMP_BOMBCOMP; }

  void Update();
  void CollideObj(uint32_t other, CollisionData record);
  void CollideMap(CollisionData record);
  // Makes the object, goes, flattens what stands under it. Only the first trigger counts.
  void Explode();
  // Fatal "Damage" (cause 7) where the cog takes it; otherwise the cog is queued to go.
  static void Flatten(Cog& cog);
  bool HasExploded() const { return mExploded; }

  std::string ObjectToGenerate = "Explosion";
  bool ExplodeWhenHitGround = false;
  bool ExplodeWhenHitTileTrap = true;
  bool ExplodeAfterTime = true;
  float ExplodeTime = 5.0f;

 private:
  bool mExploded = false;
};

class BombCompFactory : public TypedComponentFactory<BombComp> {
 public:
  void RegisterFunctions(Archetype& archetype) override;
  static BombCompFactory& Instance();
};

}  // namespace DREV
