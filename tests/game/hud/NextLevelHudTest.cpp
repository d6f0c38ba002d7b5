// The HUD across "Next level": the finished level's HUD, hand, camera, level and tower are queued
// for destruction in the same turn as the next level makes its own, and from that turn on the
// HUD shows the new tower, the camera and the level are the new ones, and the tower is found by
// its name.
#include <gtest/gtest.h>

#include "../player/PlayerWorld.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/script/ScriptSystem.h"
#include "game/core/DataController.h"
#include "game/traps/BaseTower.h"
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
  DREV::Cog* oldTower = Named("Tower");
  DREV::Cog* oldHud = Named("HUD");
  DREV::Cog* oldCamera = Named("Camera");
  DREV::Cog* oldLevel = Named("Level");
  Data()->SetGameState(DREV::kVictory);
  StepTurns(2);
  DREV::ArgumentCursor args = DREV::ArgumentBuffer::Acquire();
  ASSERT_TRUE(DREV::ScriptSystem::Instance().CallFunction("StartNextLevel", args));
  // In the turn of the change the old cogs are still there, queued.
  for (const char* name : {"Tower", "HUD", "Camera", "Level", "Cursor"}) EXPECT_NE(Named(name), nullptr) << name;
  EXPECT_NE(Named("Tower"), oldTower);
  EXPECT_NE(Named("HUD"), oldHud);
  for (int turn = 0; turn < 3; ++turn) {
    StepTurns(1);
    EXPECT_EQ(GameState(), DREV::kInLevel) << "turn " << turn;
    for (const char* name : {"Tower", "HUD", "Camera", "Level", "Cursor"})
      EXPECT_NE(Named(name), nullptr) << name << " turn " << turn;
    ASSERT_NE(Tower(), nullptr) << "turn " << turn;
    EXPECT_FLOAT_EQ(Tower()->CurrentHP, Tower()->MaxHP) << "turn " << turn;
    EXPECT_FLOAT_EQ(TowerBar(), 1.0f) << "turn " << turn;
  }
  EXPECT_NE(Named("Camera"), oldCamera);
  EXPECT_NE(Named("Level"), oldLevel);
  EXPECT_EQ(Data()->GetKillTarget(), 25);  // level 2's
}

}  // namespace
}  // namespace gametest
