/*
 * Ends a bomb on the first of three triggers: its timer, a hit on a tile object or contact with
 * the map. Each goes through Explode, where mExploded lets only one explosion happen. Explode puts
 * the new object in the bomb's place, destroys the bomb's cog and may flatten the tile object
 * underneath; a direct hit flattens its target before that.
 */
#include "game/traps/BombComp.h"

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/stream/Serialization.h"
#include "game/core/DamageInfo.h"
#include "game/tiles/TileComp.h"
#include "game/tiles/TileMap.h"
#include "game/traps/TrapSupport.h"
#include "physics/CollisionData.h"

namespace DREV {

BombCompFactory& BombCompFactory::Instance() {
  static BombCompFactory f;
  return f;
}

void BombCompFactory::RegisterFunctions(Archetype& a) {
  a.AddUpdateFunction(BindComponentMethod(COMP_BOMBCOMP, &BombComp::Update));
  a.AddFunction("CollideObj", BindComponentMethod(COMP_BOMBCOMP, &BombComp::CollideObj));
  a.AddFunction("CollideMap", BindComponentMethod(COMP_BOMBCOMP, &BombComp::CollideMap));
}

void BombComp::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "ObjectToGenerate", ObjectToGenerate);
  SerializeLeaf(s, "ExplodeWhenHitGround", ExplodeWhenHitGround);
  SerializeLeaf(s, "ExplodeWhenHitTileTrap", ExplodeWhenHitTileTrap);
  SerializeLeaf(s, "ExplodeAfterTime", ExplodeAfterTime);
  SerializeLeaf(s, "ExplodeTime", ExplodeTime);
}

void BombComp::Update() {
  if (!ExplodeAfterTime) return;
  // ExplodeTime is itself the countdown, so serialising a live bomb gives the time left, not the
  // starting time.
  ExplodeTime -= traps::FrameStep();
  if (ExplodeTime <= 0) Explode();
}

void BombComp::CollideObj(uint32_t other, CollisionData) {
  // mExploded is tested here as well as in Explode, because Flatten comes first and would
  // otherwise hit one more object after the explosion.
  if (!ExplodeWhenHitTileTrap || mExploded) return;
  Cog* cog = CogManager::Instance().AccessCog(other);
  if (!cog || !cog->GetComponent(COMP_TILECOMP) || cog->GetComponent(COMP_BASETOWER)) return;
  Flatten(*cog);
  Explode();
}

void BombComp::CollideMap(CollisionData) {
  if (ExplodeWhenHitGround) Explode();
}

void BombComp::Flatten(Cog& cog) {
  if (cog.FindFunction("Damage")) {
    ArgumentCursor args = ArgumentBuffer::AcquireWith(DamageInfo{0, -100000.0f, kDamageBombFlattening});
    cog.CallFunction("Damage", args);
  } else {
    cog.Destroy();
  }
}

void BombComp::Explode() {
  // A bomb that lands and runs out of time in one turn is still one explosion.
  if (mExploded || !mOwner) return;
  mExploded = true;
  const Vector3 at = mPositional ? mPositional->Position : Vector3{};
  if (Cog* made = traps::SpawnAllocated(ObjectToGenerate)) {
    // Set before Init, so that the object starts up already in its place.
    if (auto* pos = traps::Get<Positional>(made, COMP_POSITIONAL)) pos->Position = at;
    made->Init();
  }
  mOwner->Destroy();
  // The flag covers more than CollideObj: with it off, a bomb set off by time or ground flattens
  // nothing either.
  if (!ExplodeWhenHitTileTrap) return;
  TileMap* map = TileMap::Current();
  TileComp* under = map ? map->GetOccupantAt(at) : nullptr;
  Cog* occupant = under ? under->GetOwner() : nullptr;
  if (occupant && !occupant->GetComponent(COMP_BASETOWER)) Flatten(*occupant);
}

}  // namespace DREV
