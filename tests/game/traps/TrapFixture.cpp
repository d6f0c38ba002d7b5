#include "TrapFixture.h"

#include "DREV/cog/Cog.h"
#include "DREV/cog/FileArchetype.h"
#include "DREV/console/Console.h"
#include "game/core/Ground.h"
#include "game/tiles/TileMap.h"

namespace gametest {

void TrapFixture::RestoreArchetypes() {
  struct Shipped {
    const char *name, *composition, *file;
  };
  static const Shipped kShipped[] = {
      {"tower", "TowerBase", "Data\\BaseTower.xml"},
      {"wall", "WallBase", "Data\\Archetypes\\Wall.xml"},
      {"wall2", "WallBase", "Data\\Archetypes\\Wall2.xml"},
      {"bomb", "BombBase", "Data\\Archetypes\\Bomb.xml"},
      {"Pit", "TrapBase", "Data\\Archetypes\\Traps\\Pit.xml"},
      {"Hammer", "TrapBase", "Data\\Archetypes\\Traps\\Hammer.xml"},
      {"ExplosionChunk", "ChunkBase", "Data\\Archetypes\\ExplosionChunk.xml"},
      {"WallChunk", "ChunkBase", "Data\\Archetypes\\WallChunk.xml"},
  };
  DREV::CogManager& cogs = DREV::CogManager::Instance();
  for (const Shipped& s : kShipped) {
    // The cast also gives null when the name is not registered at all, so missing and code-made
    // archetypes are both replaced, while one already read from a file is left alone.
    if (!dynamic_cast<DREV::FileArchetype*>(cogs.FindArchetype(s.name)))
      cogs.RegisterArchetype(s.name, new DREV::FileArchetype(s.composition, s.file));
  }
}

DREV::Vector3 TrapFixture::TileCentre(int x, int z) {
  DREV::Vector3 p = Map()->TileCentre(x, z);
  DREV::Ground* g = GroundNow();
  // Without a ground the point lies at height 0.
  p.y = g ? g->GetHeight(p.x, p.z) : 0.0f;
  return p;
}

DREV::TrapData* TrapFixture::MakeTrap(const std::string& archetype, int x, int z) {
  DREV::Cog* cog = CreateAtTile(archetype, x, z);
  EXPECT_NE(cog, nullptr) << archetype;
  auto* trap = cog ? static_cast<DREV::TrapData*>(cog->GetComponent(DREV::COMP_TRAPDATA)) : nullptr;
  EXPECT_NE(trap, nullptr) << archetype;
  return trap;
}

DREV::Cog* TrapFixture::MakeZorblin(const DREV::Vector3& at, bool floating, const char* archetype) {
  DREV::Cog* cog = DREV::CogManager::Instance().Allocate(archetype);
  EXPECT_NE(cog, nullptr);
  if (!cog) return nullptr;
  auto* pos = Pos(cog);
  // Position, box and gravity are set before Init so that the cog starts with them; the tree is
  // then updated so that regions can find it without waiting for a turn.
  pos->Position = at;
  pos->SetRadius(1.5f);
  pos->SetLocalBox(DREV::BoundingBox{{-1, 0, -1}, {1, 2, 1}});
  auto* body = static_cast<DREV::PhysicsComp*>(cog->GetComponent(DREV::COMP_PHYSICSCOMP));
  body->UseGravity = !floating;
  cog->Init();
  pos->UpdateTree();
  return cog;
}

StandInZorblin* TrapFixture::Stand(DREV::Cog* cog) {
  return cog ? static_cast<StandInZorblin*>(cog->GetComponent(DREV::COMP_BASEZORBLIN)) : nullptr;
}

DREV::Positional* TrapFixture::Pos(DREV::Cog* cog) {
  return cog ? static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL)) : nullptr;
}

bool TrapFixture::StepUntil(const std::function<bool()>& done, int n) {
  for (int i = 0; i < n; ++i) {
    if (done()) return true;
    StepTurns(1);
  }
  // The last turn's result still counts, so n turns give n + 1 checks.
  return done();
}

int TrapFixture::Popups(const std::string& text) {
  int n = 0;
  for (const DREV::ConsoleLine& line : DREV::Console::Instance().DisplayLines(DREV::Console::kDisplayLines)) {
    if (line.message == "Popup: " + text) ++n;
  }
  return n;
}

bool TrapFixture::Alive(uint32_t id) const { return DREV::CogManager::Instance().AccessCog(id) != nullptr; }

}  // namespace gametest
