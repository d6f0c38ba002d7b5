// The HUD's tool tip on level 1: the widget under the pointer gives its description (a trap button
// its name, cost and description), and the tip empties when the pointer leaves for the world.
#include <gtest/gtest.h>

#include <string>

#include "../player/PlayerWorld.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/script/ScriptSystem.h"
#include "gui/widgets/TextBox.h"

namespace gametest {
namespace {

class ToolTipTest : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    std::string why;
    ASSERT_TRUE(StartWorld("Scripts/Levels/Level1.lua", &why)) << why;
    StepTurns(2);
  }
  // The tip after one update with the pointer over the named widget ("" for none).
  std::string TipOver(const std::string& over) {
    DREV::ScriptSystem::Instance().SetGlobalString("GuiObjectOver", over);
    DREV::ArgumentCursor args = DREV::ArgumentBuffer::Acquire();
    EXPECT_TRUE(DREV::ScriptSystem::Instance().CallFunction("ToolTipUpdate", args));
    auto* tip = dynamic_cast<DREV::TextBox*>(WidgetOf("HUD", "TrapToolTip"));
    // Its panel shows exactly while it holds a tip.
    DREV::Widget* panel = WidgetOf("HUD", "TrapToolTipWindow");
    EXPECT_TRUE(panel && tip && panel->IsActive() == !tip->Text.empty()) << "the tip's panel over " << over;
    return tip ? tip->Text : "<no tip widget>";
  }
};

TEST_F(ToolTipTest, ATrapButtonGivesItsNameCostAndDescription) {
  const struct {
    const char* over;
    const char* starts;
  } cases[] = {
      {"Pit", "Pit\nCost: 10\nDescription: "},
      {"", ""},
      {"Axe", "Axe\nCost: 20\nDescription: "},
      {"", ""},
      {"NoSuchWidget", ""},
  };
  for (const auto& c : cases) {
    const std::string tip = TipOver(c.over);
    if (*c.starts == 0) {
      EXPECT_EQ(tip, "") << c.over;
    } else {
      EXPECT_EQ(tip.rfind(c.starts, 0), 0u) << c.over << ": " << tip;
    }
  }
  // A trap the level does not offer has no button and so no tip.
  EXPECT_EQ(TipOver("Fan"), "");
}

}  // namespace
}  // namespace gametest
