// The HUD across "Next level": the finished level's HUD, hand, camera, level and tower go, and from
// the first turn of the next level the HUD shows the new tower, the camera and the level are the
// new ones, the tower is found by its name, and the new level's ground is the current one.
#include <gtest/gtest.h>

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
  // Cogs are compared by ID: a new cog may take a destroyed one's memory.
  const auto oldTowerID = Named("Tower")->GetID();
  const auto oldHudID = Named("HUD")->GetID();
  const auto oldCameraID = Named("Camera")->GetID();
  const auto oldLevelID = Named("Level")->GetID();
  Data()->SetGameState(DREV::kVictory);
  StepTurns(2);
  DREV::ArgumentCursor args = DREV::ArgumentBuffer::Acquire();
  ASSERT_TRUE(DREV::ScriptSystem::Instance().CallFunction("StartNextLevel", args));
  // The old level goes first; the next one comes up within a few turns, and from the first turn
  // its tower is named, whole, and on the HUD's bar.
  int turn = 0;
  for (; turn < 5 && (Named("Tower") == nullptr || Named("Tower")->GetID() == oldTowerID); ++turn) StepTurns(1);
  ASSERT_LT(turn, 5) << "the next level did not come up";
  for (int more = 0; more < 3; ++more, StepTurns(1)) {
    EXPECT_EQ(GameState(), DREV::kInLevel) << "turn " << more;
    for (const char* name : {"Tower", "HUD", "Camera", "Level", "Cursor"})
      EXPECT_NE(Named(name), nullptr) << name << " turn " << more;
    ASSERT_NE(Tower(), nullptr) << "turn " << more;
    EXPECT_FLOAT_EQ(Tower()->CurrentHP, Tower()->MaxHP) << "turn " << more;
    EXPECT_FLOAT_EQ(TowerBar(), 1.0f) << "turn " << more;
    // The new level's ground is the current one: the hand, the minimap and the camera's bounds
    // read it.
    EXPECT_NE(DREV::HeightMap::Active, nullptr) << "turn " << more;
    EXPECT_NE(DREV::TileMap::Current(), nullptr) << "turn " << more;
  }
  EXPECT_NE(Named("HUD")->GetID(), oldHudID);
  EXPECT_NE(Named("Camera")->GetID(), oldCameraID);
  EXPECT_NE(Named("Level")->GetID(), oldLevelID);
  EXPECT_EQ(Data()->GetKillTarget(), 25);  // level 2's
}

}  // namespace
}  // namespace gametest
