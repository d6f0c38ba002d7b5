// The HUD's layout on the arena at 800 x 600 and at 1920 x 1080: every widget on the screen and
// none over another, the trap buttons square with their hot key in their own lower right corner,
// the tower's gauge standing upright (it fills from the bottom), and the trap bar shown at the
// mouse kept whole on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <string>
#include <utility>
#include <vector>

#include "../player/PlayerWorld.h"
#include "DREV/cog/Cog.h"
#include "DREV/math/Rect.h"
#include "game/hud/HUDComp.h"
#include "game/player/TrapDropButton.h"
#include "gui/GuiSystem.h"
#include "gui/Widget.h"
#include "gui/WidgetComp.h"
#include "gui/widgets/ToolBase.h"

namespace gametest {
namespace {

using DREV::Rect;

bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Show(const Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

class HudLayoutTest : public PlayerArena {
 protected:
  // The screen at that size, then two turns drawn with it.
  void ScreenOf(int w, int h) {
    Gui()->UpdateScreenSize(w, h);
    StepTurns(2);
  }
  // The screen rectangle of a HUD widget that was drawn.
  bool RectOf(const std::string& name, Rect& r) const {
    DREV::Widget* w = WidgetOf("HUD", name);
    if (!w || !w->HasBeenDrawn()) return false;
    r = w->GetScreenRect();
    return true;
  }
  void CheckLayout(int w, int h) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    ScreenOf(w, h);
    const char* kWidgets[] = {"TowerLabel",       "TowerHealth",     "CreditsLabel",     "CreditsNum",
                              "KillsLabel",       "KillsNum",        "TimeLabel",        "TimeNum",
                              "TrapDropComboBox", "MiniMapImageBox", "OpenInGameButton", "ZoomToTowerButton",
                              "TrapDropToolBar2"};
    std::vector<std::pair<std::string, Rect>> placed;
    for (const char* name : kWidgets) {
      Rect r;
      ASSERT_TRUE(RectOf(name, r)) << name << " was not drawn";
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h) << name << " off the screen: " << Show(r);
      for (const auto& [other, o] : placed)
        EXPECT_FALSE(Overlap(r, o)) << name << " " << Show(r) << " lies over " << other << " " << Show(o);
      placed.emplace_back(name, r);
    }
    // On every shape of screen the parts of the left and right sides keep to its edges, the
    // counters in the middle stay near the middle.
    const int margin = h / 15;
    for (const char* name : {"TowerLabel", "TowerHealth", "TrapDropToolBar2"}) {
      Rect r;
      ASSERT_TRUE(RectOf(name, r));
      EXPECT_LE(r.left, margin) << name << " away from the left edge: " << Show(r);
    }
    for (const char* name : {"MiniMapImageBox", "OpenInGameButton", "ZoomToTowerButton", "KillsNum", "TimeNum"}) {
      Rect r;
      ASSERT_TRUE(RectOf(name, r));
      EXPECT_GE(r.right, w - 2 * margin) << name << " away from the right edge: " << Show(r);
    }
    Rect credits;
    ASSERT_TRUE(RectOf("CreditsLabel", credits));
    EXPECT_LT(std::abs((credits.left + credits.right) / 2 - w / 2), w / 10) << Show(credits);
    // The gauge fills from the bottom: it must stand upright to be read.
    Rect gauge;
    ASSERT_TRUE(RectOf("TowerHealth", gauge));
    EXPECT_GT(gauge.bottom - gauge.top, 3 * (gauge.right - gauge.left)) << Show(gauge);
    auto* bar = dynamic_cast<DREV::ToolBase*>(WidgetOf("HUD", "TrapDropToolBar2"));
    ASSERT_NE(bar, nullptr);
    ASSERT_GE(bar->ChildCount(), 3u);
    Rect barRect = bar->GetScreenRect();
    for (size_t i = 0; i < bar->ChildCount(); ++i) {
      auto* button = dynamic_cast<DREV::TrapDropButton*>(bar->Child(i));
      ASSERT_NE(button, nullptr);
      const Rect b = button->GetScreenRect();
      const int bw = b.right - b.left, bh = b.bottom - b.top;
      SCOPED_TRACE(button->GetTrapName() + " " + Show(b));
      // Square icons are drawn square.
      EXPECT_LE(std::abs(bw - bh), 2);
      EXPECT_TRUE(b.top >= barRect.top - 2 && b.bottom <= barRect.bottom + 2) << "on the bar " << Show(barRect);
      // The key sits in the button's own lower right quarter.
      const Rect k = button->KeyLabelRect();
      const int kx = (k.left + k.right) / 2, ky = (k.top + k.bottom) / 2;
      EXPECT_GT(kx, (b.left + b.right) / 2);
      EXPECT_LT(kx, b.right);
      EXPECT_GT(ky, (b.top + b.bottom) / 2);
      EXPECT_LT(ky, b.bottom);
    }
  }
};

TEST_F(HudLayoutTest, EveryWidgetOnTheScreenAndNoneOverAnotherAtBothSizes) {
  CheckLayout(800, 600);
  CheckLayout(1920, 1080);
  CheckLayout(800, 600);
}

TEST_F(HudLayoutTest, TheTrapBarOpensAtThePointerOnAWideScreen) {
  DREV::HUDComp* hud = static_cast<DREV::HUDComp*>(Named("HUD")->GetComponent(DREV::COMP_HUDCOMP));
  ASSERT_NE(hud, nullptr);
  const struct {
    int w, h, x, y;
  } cases[] = {{800, 600, 300, 200}, {1920, 1080, 1200, 400}, {1920, 1080, 200, 700}, {1280, 720, 700, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " at " + std::to_string(c.x) + ", " +
                 std::to_string(c.y));
    ScreenOf(c.w, c.h);
    DREV::HudInput in;
    in.middle = DREV::KEY_TRIGGERED;
    in.mouseX = c.x;
    in.mouseY = c.y;
    in.screenWidth = c.w;
    in.screenHeight = c.h;
    hud->Step(in);
    StepTurns(1);
    Rect bar;
    ASSERT_TRUE(RectOf("TrapDropToolBar", bar));
    // The bar's top left corner is the pointer's place.
    EXPECT_LE(std::abs(bar.left - c.x), 3) << Show(bar);
    EXPECT_LE(std::abs(bar.top - c.y), 3) << Show(bar);
  }
}

TEST_F(HudLayoutTest, TheObjectiveWindowKeepsItsTextAndButtonInsideItsFrame) {
  DREV::WidgetComp* hud = WidgetsOf("HUD");
  ASSERT_NE(hud, nullptr);
  hud->Message("LevelVictoryConditionWindow", "Show", "");
  for (auto [w, h] : {std::pair{800, 600}, std::pair{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    ScreenOf(w, h);
    Rect window, text, button;
    ASSERT_TRUE(RectOf("LevelVictoryConditionWindow", window));
    ASSERT_TRUE(RectOf("ObjectiveText", text));
    ASSERT_TRUE(RectOf("HideVictoryButton", button));
    // A window's frame is 0.1 units wide all round (a unit is a third of two screen heights).
    const int border = int(0.1f * float(h) / 1.5f);
    for (auto [name, r] : {std::pair{"text", text}, std::pair{"button", button}}) {
      EXPECT_GE(r.left, window.left + border) << name << " " << Show(r) << " in " << Show(window);
      EXPECT_LE(r.right, window.right - border) << name << " " << Show(r) << " in " << Show(window);
      EXPECT_GE(r.top, window.top + border) << name << " " << Show(r) << " in " << Show(window);
      EXPECT_LE(r.bottom, window.bottom - border) << name << " " << Show(r) << " in " << Show(window);
    }
    EXPECT_FALSE(Overlap(text, button)) << Show(text) << " " << Show(button);
  }
}

TEST_F(HudLayoutTest, TheTrapBarAtTheMouseStaysWholeOnTheScreen) {
  auto* box = dynamic_cast<DREV::ToolBase*>(WidgetOf("HUD", "TrapDropToolBar"));
  ASSERT_NE(box, nullptr);
  ASSERT_GE(box->ChildCount(), 1u);
  const float n = float(box->ChildCount()), perRow = float(box->NumWidgetX);
  const float rows = std::ceil(n / perRow);
  const float w = box->RenderBackground ? box->scrSize.x : std::min(n, perRow) * box->CellSize().x;
  const float h = rows * box->scrSize.y;
  struct Case {
    const char* where;
    DREV::Vector3 mouse;
  } cases[] = {{"middle", {-0.2f, 0.1f, 0}},
               {"right edge", {0.99f, 0.0f, 0}},
               {"bottom edge", {0.0f, -0.74f, 0}},
               {"bottom right", {1.0f, -0.75f, 0}},
               {"top left", {-1.0f, 0.75f, 0}}};
  // A 4:3 screen spans -1..1 across; a 16:9 one -4/3..4/3.
  for (const float half : {1.0f, 4.0f / 3.0f}) {
    for (const Case& c : cases) {
      const DREV::Vector3 mouse{c.mouse.x * half, c.mouse.y, 0};
      const DREV::Vector3 at = DREV::HUDComp::KeepOnScreen(*box, mouse, half);
      EXPECT_GE(at.x, -half - 1e-5f) << c.where << " " << half;
      EXPECT_LE(at.x + w, half + 1e-5f) << c.where << " " << half;
      EXPECT_LE(at.y, 0.75f + 1e-5f) << c.where << " " << half;
      EXPECT_GE(at.y - h, -0.75f - 1e-5f) << c.where << " " << half;
    }
  }
  EXPECT_FLOAT_EQ(DREV::HUDComp::HalfWidth(600.0f / 800.0f), 1.0f);
  EXPECT_FLOAT_EQ(DREV::HUDComp::HalfWidth(1080.0f / 1920.0f), 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(DREV::HUDComp::HalfWidth(0), 1.0f);
  // Where it fits it stays at the mouse.
  const DREV::Vector3 middle = DREV::HUDComp::KeepOnScreen(*box, {-0.2f, 0.1f, 0});
  EXPECT_FLOAT_EQ(middle.x, -0.2f);
  EXPECT_FLOAT_EQ(middle.y, 0.1f);
}

}  // namespace
}  // namespace gametest
