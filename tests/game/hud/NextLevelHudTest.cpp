// The HUD across "Next level": the finished level's HUD, hand, camera, level and tower go and the
// next level makes its own; from the first turn of the new HUD on it shows the new tower, the
// well-known names belong to the new level's cogs and the new ground is the current one.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "../player/PlayerWorld.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/script/ScriptSystem.h"
#include "game/core/DataController.h"
#include "game/tiles/TileMap.h"
#include "game/traps/BaseTower.h"
#include "graphics/terrain/HeightMap.h"
#include "gui/widgets/ImageBox.h"

namespace gametest {
namespace {

class NextLevelHudTest : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    std::string why;
    ASSERT_TRUE(StartWorld("Scripts/Levels/Level1.lua", &why)) << why;
    StepTurns(2);
  }
  float TowerBar() const {
    auto* bar = dynamic_cast<DREV::HealthBar*>(WidgetOf("HUD", "TowerHealth"));
    return bar ? bar->GetValue() : -1.0f;
  }
  DREV::BaseTower* Tower() const {
    DREV::Cog* t = Named("Tower");
    return t ? static_cast<DREV::BaseTower*>(t->GetComponent(DREV::COMP_BASETOWER)) : nullptr;
  }
};

TEST_F(NextLevelHudTest, TheTowerBarReadsTheNewLevelsTowerFromTheFirstTurn) {
  ASSERT_NE(Tower(), nullptr);
  EXPECT_FLOAT_EQ(TowerBar(), 1.0f);
  // The old tower half down, so a bar that still read it would show it.
  Tower()->CurrentHP = Tower()->MaxHP / 2;
  StepTurns(1);
  EXPECT_FLOAT_EQ(TowerBar(), 0.5f);
  const char* kNames[] = {"Tower", "HUD", "Camera", "Level", "Cursor"};
  std::map<std::string, uint32_t> oldIDs;
  for (const char* name : kNames) {
    ASSERT_NE(Named(name), nullptr) << name;
    oldIDs[name] = Named(name)->GetID();
  }
  Data()->SetGameState(DREV::kVictory);
  StepTurns(2);
  DREV::ArgumentCursor args = DREV::ArgumentBuffer::Acquire();
  ASSERT_TRUE(DREV::ScriptSystem::Instance().CallFunction("StartNextLevel", args));
  // The old level goes first; the turn the new HUD is there, and every turn after, it shows the
  // new level's whole tower, and the well-known names belong to the new level's cogs.
  auto newHud = [&] { return Named("HUD") && Named("HUD")->GetID() != oldIDs["HUD"]; };
  int waited = 0;
  while (!newHud() && waited < 20) {
    StepTurns(1);
    ++waited;
  }
  ASSERT_TRUE(newHud()) << "no new HUD after " << waited << " turns";
  for (int turn = 0; turn < 3; ++turn) {
    SCOPED_TRACE("turn " + std::to_string(turn));
    StepTurns(1);
    EXPECT_EQ(GameState(), DREV::kInLevel);
    for (const char* name : kNames) {
      ASSERT_NE(Named(name), nullptr) << name;
      EXPECT_NE(Named(name)->GetID(), oldIDs[name]) << name;
    }
    ASSERT_NE(Tower(), nullptr);
    EXPECT_FLOAT_EQ(Tower()->CurrentHP, Tower()->MaxHP);
    EXPECT_FLOAT_EQ(TowerBar(), 1.0f);
    // The ground of the new level is the current one (the hand, the minimap and the camera's
    // bounds read it).
    EXPECT_NE(DREV::HeightMap::Active, nullptr);
    EXPECT_NE(DREV::TileMap::Current(), nullptr);
  }
  EXPECT_EQ(Data()->GetKillTarget(), 25);  // level 2's
}

}  // namespace
}  // namespace gametest
