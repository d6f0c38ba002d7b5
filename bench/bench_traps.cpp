// The traps' share of a turn as the Zorblins grow: thirty traps on the arena, their regions
// refreshed by the physics each turn, with 100 and then 1 000 Zorblins spread over the ground
// around them. The traps' turn (every trap's update and a whole scan of its region) is timed apart
// from the rest of the turn; the ratio of the two counts is 10, so linear cost gives about 10.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/engine/CoreEngine.h"
#include "HeadlessGame.h"
#include "game/LogicDrev.h"
#include "game/core/Ground.h"
#include "game/tiles/TileMap.h"
#include "game/traps/TrapBehaviors.h"
#include "game/traps/TrapData.h"
#include "game/traps/ZorblinAccess.h"
#include "physics/PhysicsComp.h"
#include "physics/RegionComp.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTraps = 30;
constexpr int kTurns = 240;

// A Zorblin as the traps see one: a body under the Zorblin's CompID, doing nothing itself.
class BenchZorblin : public DREV::Component {
 public:
  std::string GetTypeName() const override { return "BaseZorblin"; }
  int GetCompID() const override { return DREV::COMP_BASEZORBLIN; }
  void Serialize(DREV::Stream& s) override { DREV::Component::Serialize(s); }
};

struct Result {
  double trapsMs = 0, turnMs = 0;
  double inside = 0;  // cogs in a region, on average
};

Result Run(DREV::CoreEngine& engine, int zorblins) {
  DREV::CogManager& cogs = DREV::CogManager::Instance();
  std::vector<DREV::Cog*> traps;
  DREV::TileMap* map = DREV::TileMap::Current();
  DREV::Ground* g = DREV::Ground::Current();
  for (int i = 0; i < kTraps; ++i) {
    const int x = 40 + (i % 6) * 8, z = 44 + (i / 6) * 8;
    DREV::Vector3 p = map->TileCentre(x, z);
    p.y = g ? g->GetHeight(p.x, p.z) : 0;
    DREV::Cog* cog = cogs.Allocate("StatusEffect");
    static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL))->Position = p;
    auto* trap = static_cast<DREV::TrapData*>(cog->GetComponent(DREV::COMP_TRAPDATA));
    trap->BehaviorName = "Basic";
    trap->EffectMagnitude = 0;
    trap->RechargeRate = 10;
    cog->Init();
    traps.push_back(cog);
  }
  const DREV::Vector3 low = map->TileCentre(34, 38), high = map->TileCentre(90, 86);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> ux(low.x, high.x), uz(low.z, high.z);
  for (int i = 0; i < zorblins; ++i) {
    DREV::Cog* cog = cogs.Allocate("BenchZorblin");
    auto* pos = static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL));
    const float x = ux(rng), z = uz(rng);
    pos->Position = {x, (g ? g->GetHeight(x, z) : 0) + 1.0f, z};
    pos->SetRadius(1.5f);
    static_cast<DREV::PhysicsComp*>(cog->GetComponent(DREV::COMP_PHYSICSCOMP))->UseGravity = false;
    cog->Init();
    pos->UpdateTree();
  }
  for (int i = 0; i < 30; ++i) engine.Turn();  // the regions fill
  Result r;
  size_t inside = 0, found = 0;
  for (int t = 0; t < kTurns; ++t) {
    const Clock::time_point start = Clock::now();
    engine.Turn();
    const Clock::time_point turned = Clock::now();
    // The traps once more, alone: each one's update and a whole scan of its region for
    // Zorblins, as the firing kinds make, with the regions as they are.
    for (DREV::Cog* cog : traps) {
      cog->Update();
      auto* trap = static_cast<DREV::TrapData*>(cog->GetComponent(DREV::COMP_TRAPDATA));
      DREV::BasicTrap::SkippingScan(*trap, [&](DREV::Cog& z) {
        found += DREV::zorblin::IsZorblin(&z) ? 1 : 0;
        return true;
      });
    }
    const Clock::time_point end = Clock::now();
    r.turnMs += std::chrono::duration<double, std::milli>(turned - start).count();
    r.trapsMs += std::chrono::duration<double, std::milli>(end - turned).count();
    for (DREV::Cog* cog : traps) {
      inside += static_cast<DREV::TrapData*>(cog->GetComponent(DREV::COMP_TRAPDATA))->Region->GetInside().size();
    }
  }
  r.trapsMs /= kTurns;
  r.turnMs /= kTurns;
  r.inside = double(inside) / (double(kTurns) * kTraps);
  if (found == 0) std::printf("bench_traps: no Zorblin was found in any region\n");
  return r;
}

}  // namespace

int main() {
  benchtools::HeadlessGame game("bench_traps", {"Graphics.xml", "Methods.xml"},
                                "-- the bench starts its level itself\n");
  DREV::LogicDrev* logic = game.Start();
  if (!logic) return 1;
  DREV::CoreEngine* engine = &game.Engine();
  logic->LogicCreateLevel("Scripts/Levels/Arena.lua");
  if (!DREV::TileMap::Current()) {
    std::printf("bench_traps: the arena did not load\n");
    return 1;
  }
  DREV::CogManager& cogs = DREV::CogManager::Instance();
  static DREV::TypedComponentFactory<BenchZorblin> zorblinFactory;
  auto* c = new DREV::CogComposer;
  c->SetName("BenchZorblin");
  c->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
  c->AddComponent(DREV::COMP_PHYSICSCOMP, cogs.FindFactory(DREV::COMP_PHYSICSCOMP));
  c->AddComponent(DREV::COMP_BASEZORBLIN, &zorblinFactory);
  cogs.RegisterArchetype("BenchZorblin", c);

  const Result few = Run(*engine, 100);
  cogs.DestroyGroup("traps");
  // Everything made by the first run goes before the second.
  logic->LogicCreateLevel("Scripts/Levels/Arena.lua");
  const Result many = Run(*engine, 1000);
  std::printf("bench_traps: %d traps on the arena, %d turns each, regions refreshed by the physics\n", kTraps, kTurns);
  std::printf("  100 Zorblins:  traps %.4f ms a turn (%.2f cogs in a region), whole turn %.3f ms\n", few.trapsMs,
              few.inside, few.turnMs);
  std::printf("  1000 Zorblins: traps %.4f ms a turn (%.2f cogs in a region), whole turn %.3f ms\n", many.trapsMs,
              many.inside, many.turnMs);
  std::printf("Ratio 1000 / 100 of the traps' turn: %.2f (linear: about 10; the cogs in a region grew %.2fx)\n",
              many.trapsMs / std::max(1e-9, few.trapsMs), many.inside / std::max(1e-9, few.inside));
  return 0;
}
