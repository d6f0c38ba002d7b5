/*
 * Keeps a wall's hit points and breaks it up when they run out. Damage only changes the points and
 * notes the blow; the next Update throws the chunks and destroys the cog. Walls enter the data
 * controller's list on construction and leave it on destruction.
 */
#include "game/traps/Wall.h"

#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/Random.h"
#include "DREV/stream/Serialization.h"
#include "game/core/DataController.h"
#include "game/tiles/TileComp.h"
#include "game/traps/TrapSupport.h"
#include "game/zorblins/TimedDeathComp.h"
#include "graphics/model/Model.h"

namespace DREV {

namespace {

// A chunk of random size: its model scaled and its life lengthened alike.
void SizeChunk(Cog& chunk) {
  // One factor serves both uses: at 1.25 a chunk is a quarter larger and lasts a quarter longer.
  const float s = RandFloat(0.75f, 1.25f);
  if (auto* timer = traps::Get<TimedDeathComp>(&chunk, COMP_TIMEDDEATHCOMP)) timer->Remaining *= s;
  if (auto* model = traps::Get<Model>(&chunk, COMP_MODEL)) {
    model->Scale = s;
    // The bounds depend on the scale, so they are refreshed after it changes.
    model->UpdateBounds();
  }
}

}  // namespace

WallFactory& WallFactory::Instance() {
  static WallFactory f;
  return f;
}

void WallFactory::RegisterFunctions(Archetype& a) {
  a.AddUpdateFunction(BindComponentMethod(COMP_WALL, &wall::Update));
  a.AddFunction("Damage", BindComponentMethod(COMP_WALL, &wall::Damage));
}

wall::wall() {
  if (DataController* dc = DataController::Current()) dc->AddUnit(dc->Walls(), this);
}

wall::~wall() {
  if (DataController* dc = DataController::Current()) dc->RemoveUnit(dc->Walls(), this);
}

void wall::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "CurHP", CurHP);
  SerializeLeaf(s, "SuperWall", SuperWall);
  SerializeLeaf(s, "ReflectDamage", ReflectDamage);
}

void wall::OnAttach() {
  // An ordinary wall leaves its tiles' passability as it was.
  if (!SuperWall) return;
  if (auto* tiles = traps::Get<TileComp>(mOwner, COMP_TILECOMP)) tiles->SetPassable(false);
}

void wall::Damage(DamageInfo damage) {
  // Amount is signed and harm is negative: 10 points with an amount of -4 leave 6.
  CurHP += damage.Amount;
  if (CurHP <= 0) KillingBlow = damage;
}

void wall::Update() {
  if (CurHP > 0 || mBroken || !mOwner) return;
  // Set before anything is thrown, so the break happens once even if Update runs again before the
  // cog is gone.
  mBroken = true;
  if (KillingBlow.Cause != kDamageExplosionNoEffect && mPositional) {
    // The remainder is 0 to 2, so 3 to 5 chunks fly; a draw of 32767 leaves 1 and gives 4.
    traps::ThrowPieces("WallChunk", mPositional->Position, 3 + traps::RandomInt() % 3, 10.0f, &SizeChunk);
  }
  mOwner->Destroy();
}

// The level's two wall archetypes differ only by the super wall.
std::string wall::GetLevelObjName() const { return SuperWall ? "wall2" : "wall"; }

}  // namespace DREV
