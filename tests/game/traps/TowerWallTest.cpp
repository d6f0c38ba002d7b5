// The base tower crumbling level by level, its warnings, its explosion and its hit points in
// the scripts; walls breaking into chunks; super walls closing their tiles.
#include <filesystem>
#include <fstream>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/console/Console.h"
#include "DREV/script/ScriptSystem.h"
#include "TrapFixture.h"
#include "game/tiles/TileComp.h"
#include "game/tiles/TileMap.h"
#include "game/traps/BaseTower.h"
#include "game/traps/BombComp.h"
#include "game/traps/Wall.h"
#include "game/zorblins/TimedDeathComp.h"
#include "graphics/model/Model.h"
#include "physics/CollisionData.h"

using namespace DREV;
using gametest::TrapFixture;

namespace {

class TowerTest : public TrapFixture {
 protected:
  // GoogleTest's EXPECT_NE records the failure and carries on, so the null check keeps
  // GetComponent from being called on nothing, and the test that asked gets a null to assert on.
  BaseTower* MakeTower() {
    Cog* cog = CreateAtTile("tower", 64, 64);
    EXPECT_NE(cog, nullptr);
    return cog ? static_cast<BaseTower*>(cog->GetComponent(COMP_BASETOWER)) : nullptr;
  }
  Model* ModelOf(BaseTower* t) { return static_cast<Model*>(t->GetOwner()->GetComponent(COMP_MODEL)); }
  // Whether sub-meshes first..last are all hidden (or all shown).
  bool Hidden(BaseTower* t, uint32_t first, uint32_t last, bool hidden = true) {
    // The range includes both ends and is read without a bounds check, so the model must have more
    // than last sub-meshes. The first entry that disagrees decides, so a range that is partly
    // hidden answers false for either value of hidden.
    const auto& v = ModelOf(t)->GetVisibility();
    for (uint32_t i = first; i <= last; ++i) {
      if ((v[i] == 0) != hidden) return false;
    }
    return true;
  }
  std::string Playing(BaseTower* t) { return ModelOf(t)->Animation.GetCurrentAnimationName(); }
  // The value of a Lua expression, as the console shows it.
  std::string Lua(const std::string& expression) {
    const std::string file = (std::filesystem::temp_directory_path() / "drev_tower_probe.lua").string();
    // The stream is a temporary that dies at the end of this statement, so the script is flushed
    // and closed before RunFile opens it.
    std::ofstream(file) << "D.Mes(\"probe: \" .. tostring(" << expression << "))\n";
    ScriptSystem::Instance().RunFile(file);
    std::filesystem::remove(file);
    const auto lines = Console::Instance().DisplayLines(Console::kDisplayLines);
    // Searching from the end finds the newest probe, since earlier calls in the same test leave
    // their own lines behind. rfind with position 0 is a starts-with test, and 7 is the length of
    // "probe: ".
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      if (it->message.rfind("probe: ", 0) == 0) return it->message.substr(7);
    }
    return "";
  }
};

TEST_F(TowerTest, LevelsFollowTheShareOfHitPointsLeft) {
  BaseTower* tower = MakeTower();
  ASSERT_NE(tower, nullptr);
  EXPECT_EQ(CogManager::Instance().FindCogByName("Tower"), tower->GetOwner());
  struct Case {
    float hp;
    int level;
  };
  // The expected level is the number of fifths of 1000 left, rounded up: 801 / 200 = 4.005 gives
  // 5, 800 gives exactly 4 and 300 / 200 = 1.5 gives 2. The last case holds the level at 0 when
  // the hit points are negative.
  for (const Case c :
       {Case{1000, 5}, Case{801, 5}, Case{800, 4}, Case{300, 2}, Case{200, 1}, Case{0, 0}, Case{-50, 0}}) {
    tower->CurrentHP = c.hp;
    EXPECT_EQ(tower->GetTowerLevel(), c.level) << c.hp;
  }
  EXPECT_FLOAT_EQ(ModelOf(tower)->GetRadius(), BaseTower::kModelRadius);
}

TEST_F(TowerTest, AHitOfAQuarterBreaksOneLevel) {
  BaseTower* tower = MakeTower();
  ASSERT_GE(ModelOf(tower)->GetVisibility().size(), 20u);
  // 1000 - 250 leaves 750, which is 3.75 fifths and so level 4: only the fifth level has to break.
  tower->TakeDamage(250);
  EXPECT_EQ(Playing(tower), "Break5");
  ASSERT_TRUE(StepUntil([&] { return Playing(tower) == "Idle"; }, 200));
  // Only the sub-meshes of the broken level go. Number 19 stays here although it lies above them,
  // and is hidden only after a deeper fall, as the next test shows.
  EXPECT_TRUE(Hidden(tower, 11, 18));
  EXPECT_TRUE(Hidden(tower, 0, 10, false));
  EXPECT_TRUE(Hidden(tower, 19, 19, false));
  EXPECT_FLOAT_EQ(tower->GetPositional()->GetLocalBox().max.y, 25.0f);
  EXPECT_TRUE(ModelOf(tower)->Animation.LoopAnimation);
}

TEST_F(TowerTest, AHeavyBlowPlaysTheBreaksInTurnDownToItsLevel) {
  BaseTower* tower = MakeTower();
  // 300 points remain, which is level 2, so levels 5, 4 and 3 each have to play their own break
  // before the tower idles.
  tower->TakeDamage(700);
  std::vector<std::string> seen{Playing(tower)};
  ASSERT_TRUE(StepUntil(
      [&] {
        // StepUntil asks this before each turn and once after the last, so an animation is noted
        // when its name differs from the one before. The list starts with the name playing right
        // after the blow, before any turn has passed.
        if (Playing(tower) != seen.back()) seen.push_back(Playing(tower));
        return Playing(tower) == "Idle";
      },
      600));
  EXPECT_EQ(seen, (std::vector<std::string>{"Break5", "Break4", "Break3", "Idle"}));
  EXPECT_TRUE(Hidden(tower, 3, 19));
  EXPECT_TRUE(Hidden(tower, 0, 2, false));
  EXPECT_FLOAT_EQ(tower->GetPositional()->GetLocalBox().max.y, 10.5f);
}

TEST_F(TowerTest, HealingNeitherBreaksNorWarnsAndUnknownEventsChangeNothing) {
  BaseTower* tower = MakeTower();
  StepTurns(int(11 / WorldFixture::kStep));
  tower->TakeDamage(250);
  ASSERT_TRUE(StepUntil([&] { return Playing(tower) == "Idle"; }, 200));
  EXPECT_EQ(Popups("Tower Under Attack!"), 1);
  // TakeDamage counts a loss as positive, so a negative amount heals: 750 + 250 is back at level
  // 5. The sub-meshes hidden by the break are not checked for a return here.
  tower->TakeDamage(-250);
  EXPECT_EQ(tower->GetTowerLevel(), 5);
  EXPECT_EQ(Playing(tower), "Idle") << "healing plays no break";
  tower->AnimationCallback("NotABreak");
  EXPECT_TRUE(Hidden(tower, 0, 10, false)) << "an unknown event hides nothing";
  // This wait carries the tower past the ten-second interval between warnings, so a count that
  // stays at 1 is due to the healing and not to the interval.
  StepTurns(int(11 / WorldFixture::kStep));
  tower->TakeDamage(-10);
  EXPECT_EQ(Popups("Tower Under Attack!"), 1) << "no warning for healing";
}

TEST_F(TowerTest, WarnsAtMostOnceInTenSeconds) {
  BaseTower* tower = MakeTower();
  StepTurns(int(11 / WorldFixture::kStep));
  tower->TakeDamage(10);
  EXPECT_EQ(Popups("Tower Under Attack!"), 1);
  // The three blows fall at 0, 5 and 10.5 seconds after the first warning. The one at 5 is silent
  // and must not restart the interval, or the third, only 5.5 seconds after it, would be silent
  // too.
  StepTurns(int(5 / WorldFixture::kStep));
  tower->TakeDamage(10);
  EXPECT_EQ(Popups("Tower Under Attack!"), 1);
  StepTurns(int(5.5 / WorldFixture::kStep));
  tower->TakeDamage(10);
  EXPECT_EQ(Popups("Tower Under Attack!"), 2);
}

TEST_F(TowerTest, ItsHitPointsReachTheScriptsAndAKillingBlowMakesItsExplosion) {
  BaseTower* tower = MakeTower();
  // The scripts see the hit points only after a turn, so one is stepped before each reading of
  // TowerHP.
  StepTurns(1);
  EXPECT_EQ(Lua("TowerHP"), "1000");
  tower->TakeDamage(400);
  StepTurns(1);
  EXPECT_EQ(Lua("TowerHP"), "600");
  const uint32_t id = tower->GetOwner()->GetID();
  // The blow goes through the cog's function table, as it would from another cog. In DamageInfo a
  // loss is negative, the opposite of TakeDamage, so 600 - 2000 gives the -1400 read at the end.
  ArgumentCursor args = ArgumentBuffer::AcquireWith(DamageInfo{5, -2000.0f, kDamageZorblinBlow});
  tower->GetOwner()->CallFunction("Damage", args);
  // The record of who struck is kept at the moment of the call, before the turn in which the tower
  // goes.
  EXPECT_EQ(tower->KillingBlow.SourceID, 5);
  StepTurns(2);
  EXPECT_FALSE(Alive(id));
  EXPECT_EQ(CogManager::Instance().FindCogByName("Tower"), nullptr);
  // The value outlives the tower and is not held at zero, so a script can still read the final
  // figure.
  EXPECT_EQ(Lua("TowerHP"), "-1400");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

class WallTest : public TrapFixture {
 protected:
  // The chunks flying now: cogs of the chunk composition carrying the wall chunk's model.
  std::vector<Cog*> ChunkCogs() {
    std::vector<Cog*> out;
    // AccessCog answers null for an ID with no living cog, so gaps are skipped. The bound follows
    // the number of cogs created, with 64 to spare.
    for (uint32_t id = 1; id < CogManager::Instance().GetCogsCreated() + 64; ++id) {
      Cog* c = CogManager::Instance().AccessCog(id);
      auto* m = c ? static_cast<Model*>(c->GetComponent(COMP_MODEL)) : nullptr;
      // Explosion chunks are made from the same ChunkBase composition, so the archetype name alone
      // would count them as well; the model file tells the two apart.
      if (m && c->GetArchetypeName() == "ChunkBase" && m->ModelFileName == "Models/Chunks/WallChunk.dmf")
        out.push_back(c);
    }
    return out;
  }
  size_t Chunks() { return ChunkCogs().size(); }
  wall* MakeWall(const char* archetype, int x, int z) {
    Cog* cog = CreateAtTile(archetype, x, z);
    EXPECT_NE(cog, nullptr);
    return cog ? static_cast<wall*>(cog->GetComponent(COMP_WALL)) : nullptr;
  }
};

TEST_F(WallTest, BreaksIntoThreeToFiveChunksUnlessAnExplosionEndsIt) {
  wall* w = MakeWall("wall", 30, 30);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Data()->Walls().size(), 1u);
  const uint32_t id = w->GetOwner()->GetID();
  // The blows add up: 20 leaves the wall standing and 30 more ends it, so its hit points must lie
  // above 20 and not above 50 for this test to hold.
  w->Damage({3, -20.0f, kDamageZorblinBlow});
  StepTurns(1);
  EXPECT_TRUE(Alive(id));
  w->Damage({3, -30.0f, kDamageZorblinBlow});
  StepTurns(1);
  EXPECT_FALSE(Alive(id));
  EXPECT_GE(Chunks(), 3u);
  EXPECT_LE(Chunks(), 5u);
  for (Cog* c : ChunkCogs()) {
    // A chunk's size and its life are drawn together.
    const float s = static_cast<Model*>(c->GetComponent(COMP_MODEL))->Scale;
    EXPECT_GE(s, 0.75f);
    EXPECT_LE(s, 1.25f);
    auto* timer = static_cast<TimedDeathComp*>(c->GetComponent(COMP_TIMEDDEATHCOMP));
    ASSERT_NE(timer, nullptr);
    // A chunk of scale 0.75 lives three quarters of SecsTilDeath and one of 1.25 a quarter longer.
    // The tolerance covers the time already run off since it was made.
    EXPECT_NEAR(timer->Remaining, timer->SecsTilDeath * s, 0.1f);
  }
  EXPECT_TRUE(Data()->Walls().empty());
  // The first wall's chunks are still flying, so the second wall is judged by an unchanged count
  // and not by zero.
  const size_t before = Chunks();
  wall* quiet = MakeWall("wall", 40, 30);
  quiet->Damage({0, -100.0f, kDamageExplosionNoEffect});
  StepTurns(1);
  EXPECT_EQ(Chunks(), before);
}

TEST_F(WallTest, ASuperWallClosesItsTilesAndOpensThemWhenItGoes) {
  wall* w = MakeWall("wall2", 30, 30);
  ASSERT_NE(w, nullptr);
  auto* tiles = static_cast<TileComp*>(w->GetOwner()->GetComponent(COMP_TILECOMP));
  ASSERT_FALSE(tiles->GetOccupiedTiles().empty());
  // The structured binding copies the pair, so x and z stay valid after the wall and its tile list
  // are destroyed.
  const auto [x, z] = tiles->GetOccupiedTiles()[0];
  EXPECT_FALSE(Map()->GetTile(x, z)->passable);
  Data()->DestroyAllWalls();
  StepTurns(1);
  EXPECT_TRUE(Map()->GetTile(x, z)->passable);
}

TEST_F(WallTest, ABombFlattensAWallButLeavesTheTower) {
  wall* w = MakeWall("wall", 30, 30);
  const uint32_t wallID = w->GetOwner()->GetID();
  Cog* bomb = CogManager::Instance().Allocate("bomb");
  ASSERT_NE(bomb, nullptr);
  // The position is set between Allocate and Init so that the bomb is initialised at its place,
  // two units above the wall.
  Pos(bomb)->Position = w->GetPositional()->Position + Vector3{0, 2, 0};
  bomb->Init();
  static_cast<BombComp*>(bomb->GetComponent(COMP_BOMBCOMP))->Explode();
  // Explode strikes the wall at once, so the cause can be read before any turn. The wall itself
  // goes in the following turn, which is why its ID was taken earlier.
  EXPECT_EQ(w->KillingBlow.Cause, kDamageBombFlattening);
  StepTurns(1);
  EXPECT_FALSE(Alive(wallID));
  EXPECT_GE(Chunks(), 3u) << "flattening is no explosion: the chunks fly";

  Cog* tower = CreateAtTile("tower", 64, 64);
  ASSERT_NE(tower, nullptr);
  const uint32_t towerID = tower->GetID();
  Cog* second = CogManager::Instance().Allocate("bomb");
  Pos(second)->Position = Pos(tower)->Position + Vector3{1, 2, 1};
  second->Init();
  auto* comp = static_cast<BombComp*>(second->GetComponent(COMP_BOMBCOMP));
  // The bomb is first told that it touched the tower and then set off, so neither the contact nor
  // the blast may cost the tower any of its 1000 points.
  comp->CollideObj(towerID, {});
  comp->Explode();
  StepTurns(1);
  EXPECT_TRUE(Alive(towerID));
  EXPECT_FLOAT_EQ(static_cast<BaseTower*>(tower->GetComponent(COMP_BASETOWER))->CurrentHP, 1000.0f);
}

}  // namespace
