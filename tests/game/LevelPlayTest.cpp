// The shipped levels played whole at the game's own pace, without screens: turns of 1/60 s, as the
// physics steps (at most one step a turn, so longer turns would slow every walk and fall). The
// scripted player of tests/common/LevelPlayer.lua answers each wave with traps across its lane,
// bought with the level's credits and what its kills earn; every level after the first is won so
// (level 1, won and lost, is played by the whole program in tests/e2e/GameLevelsRunTest.cpp).
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/script/ScriptSystem.h"
#include "WorldFixture.h"
#include "common/TempDir.h"
#include "game/core/DataController.h"
#include "game/traps/BaseTower.h"

namespace gametest {

namespace {

// Two Pits side by side across the lane where a wave comes down, an Axe behind them (what the
// first level teaches), and two Axes beside the tower on each lane for the few that slip through.
const char* kGuardedKit =
    R"({{trap = "Pit", out = 44, across = {-4, 4}}, {trap = "Axe", out = 28, across = {0}},
        {trap = "Axe", out = 12, across = {-4, 4}}})";

constexpr int kTurnsPerSecond = 60;

// The headless world draws no text: a bubble's font is missing there, and only there.
bool HeadlessOnly(const std::string& error) { return error.find("Effect text names a font") == 0; }

}  // namespace

class LevelPlay : public WorldFixture {
 protected:
  // Starts level n and the player with its kit; false when either fails.
  bool Start(int n, const char* kit) {
    std::string why;
    if (!StartWorld("Scripts/Levels/Level" + std::to_string(n) + ".lua", &why)) {
      ADD_FAILURE() << why;
      return false;
    }
    startCredits = Credits();
    std::ofstream(mScripts.File("Play.lua")) << "dofile(\"" DREV_SOURCE_DIR "/tests/common/LevelPlayer.lua\")\n"
                                             << "Player.Start(" << kit << ")\n"
                                             << "local level = DUpdate\n"
                                             << "function DUpdate() level(); Player.Turn() end\n";
    if (!DREV::ScriptSystem::Instance().RunFile(mScripts.File("Play.lua"))) {
      ADD_FAILURE() << "the player did not start";
      return false;
    }
    return true;
  }

  float TowerHP() const {
    DREV::Cog* tower = DREV::CogManager::Instance().FindCogByName("Tower");
    auto* t = tower ? static_cast<DREV::BaseTower*>(tower->GetComponent(DREV::COMP_BASETOWER)) : nullptr;
    return t ? t->CurrentHP : 0.0f;
  }

  // Turns until the level ends or the time runs out; the game seconds it took.
  double PlayUntilTheEnd(double limitSeconds) {
    int turn = 0;
    for (; turn < limitSeconds * kTurnsPerSecond; ++turn) {
      StepTurns(1);
      if (GameState() != DREV::kInLevel) break;
    }
    return double(turn) / kTurnsPerSecond;
  }

  void ExpectNoErrors() {
    for (const std::string& e : Errors())
      if (!HeadlessOnly(e)) ADD_FAILURE() << "error entry: " << e;
  }

  drevtest::TempDir mScripts;
  int startCredits = 0;
};

struct LevelCase {
  int level;
  int credits;    // the level's own
  int kills;      // its kill target
  double within;  // game seconds
};

class LevelWon : public LevelPlay, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelWon, ByTrapsAcrossTheLanesBoughtWithItsOwnCredits) {
  const LevelCase c = GetParam();
  ASSERT_TRUE(Start(c.level, kGuardedKit));
  EXPECT_EQ(startCredits, c.credits);
  const double seconds = PlayUntilTheEnd(c.within);
  DREV::DataController* data = Data();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(GameState(), DREV::kVictory) << "level " << c.level << " after " << seconds << " s, kills " << Kills()
                                         << ", tower " << TowerHP();
  EXPECT_GE(Kills(), c.kills);
  EXPECT_GT(TowerHP(), 500.0f) << "the tower stands, above half";
  // Every credit spent was the level's or earned by a kill; nothing came from elsewhere.
  EXPECT_EQ(data->trapsPlaced, 20) << "the kit on all four lanes";
  EXPECT_GT(data->pointsUsed, 0);
  EXPECT_EQ(Credits(), c.credits - data->pointsUsed + data->pointsEarned);
  EXPECT_GE(Credits(), 0);
  ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelWon,
                         ::testing::Values(LevelCase{2, 200, 25, 240}, LevelCase{3, 250, 40, 300},
                                           LevelCase{4, 300, 48, 300}, LevelCase{5, 400, 66, 300}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

}  // namespace gametest
