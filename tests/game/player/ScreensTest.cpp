// The HUD and the menus on the arena: figures that follow the data controller, the minimap and
// its drag, the trap bar under the mouse, the victory window, Esc and the in-game menu, the
// game-over statistics and the Zorblin viewer.
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/script/ScriptSystem.h"
#include "PlayerWorld.h"
#include "game/core/DataController.h"
#include "game/hud/HUDComp.h"
#include "game/hud/MenuComp.h"
#include "graphics/terrain/HeightMap.h"
#include "gui/GuiSystem.h"
#include "gui/WidgetComp.h"
#include "gui/widgets/ImageBox.h"
#include "gui/widgets/MapImageBox.h"
#include "gui/widgets/TextBox.h"
#include "gui/widgets/ToolBase.h"
#include "platform/input/ScriptedInputSystem.h"

namespace gametest {
namespace {

using DREV::Vector3;

// The tests change the game through the data controller, script and cog functions or simulated
// mouse and keys, let turns pass, then read the outcome from widgets, clock and camera. HudTest
// uses the HUD already on the arena, while MenuTest adds the main menu cog and begins with its
// start window open. TextOf gives a marker string for null or a widget of another type, so a
// failed lookup shows up as a failed comparison. Figures reach the HUD's widgets during a turn, so
// a step belongs between a change and its check. Static helpers of HUDComp and MenuComp are
// compared directly, with no turn.
std::string TextOf(DREV::Widget* w) {
  auto* t = dynamic_cast<DREV::TextBox*>(w);
  return t ? t->Text : "<no text box>";
}

// Runs a cog function by its name with an empty argument list; functions that take arguments are
// called with a filled cursor in the tests themselves.
void Call(DREV::Cog* cog, const char* function) {
  DREV::ArgumentCursor args = DREV::ArgumentBuffer::Acquire();
  cog->CallFunction(function, args);
}

class HudTest : public PlayerArena {
 protected:
  DREV::HUDComp* Hud() { return static_cast<DREV::HUDComp*>(Named("HUD")->GetComponent(DREV::COMP_HUDCOMP)); }
};

TEST_F(HudTest, TheFiguresFollowTheDataController) {
  Data()->SetCredits(321);
  // A kill target of 0 stands for no target, so the text is the bare count "0" and not "0 / 0".
  Data()->SetKillTarget(0);
  StepTurns(1);
  EXPECT_EQ(TextOf(WidgetOf("HUD", "CreditsNum")), "321");
  EXPECT_EQ(TextOf(WidgetOf("HUD", "KillsNum")), "0");
  Data()->SetKillTarget(30);
  StepTurns(1);
  EXPECT_EQ(TextOf(WidgetOf("HUD", "KillsNum")), "0 / 30");
  EXPECT_EQ(DREV::HUDComp::KillsText(12, 0), "12");
  EXPECT_EQ(DREV::HUDComp::KillsText(12, 30), "12 / 30");
  // With the two turns stepped above this makes 62 turns, about 1.03 s at sixty turns a second,
  // which the clock shows as one whole second.
  StepTurns(60);
  EXPECT_EQ(TextOf(WidgetOf("HUD", "TimeNum")), "0:00:01");
  // No tower: the bar is empty.
  auto* bar = dynamic_cast<DREV::HealthBar*>(WidgetOf("HUD", "TowerHealth"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetValue(), 0.0f);
}

TEST_F(HudTest, TheTowerBarShowsItsHitPointsAndTheMinimapItsIcon) {
  ASSERT_TRUE(DREV::CogManager::Instance().Create("Data/BaseTower.xml"));
  StepTurns(2);
  auto* bar = dynamic_cast<DREV::HealthBar*>(WidgetOf("HUD", "TowerHealth"));
  // The bar holds a share from 0 to 1 and not the hit points themselves, so an undamaged tower
  // reads 1.
  EXPECT_EQ(bar->GetValue(), 1.0f);
  auto* map = dynamic_cast<DREV::MapImageBox*>(WidgetOf("HUD", "MiniMapImageBox"));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetIcons().count(3), 1u);
}

TEST_F(HudTest, TheViewAngleOfTheMinimap) {
  // The downward part of the view does not count: with x at 0 and z positive the angle is 0
  // however far the camera tilts.
  EXPECT_NEAR(DREV::HUDComp::ViewAngle({0, -1, 1}), 0.0f, 1e-6f);
  // Negative angles are brought round by adding 6.28 and not the exact full circle: the result is
  // 4.7092, where two pi would give 4.7124, which is outside the tolerance.
  EXPECT_NEAR(DREV::HUDComp::ViewAngle({1, 0, 0}), 6.28f - 1.5707964f, 1e-5f);
  EXPECT_NEAR(DREV::HUDComp::ViewAngle({-1, 0, 0}), 1.5707964f, 1e-5f);
}

TEST_F(HudTest, DraggingOnTheMinimapMovesTheCameraUnlessItsMovingIsOff) {
  DREV::Cog* camera = Named("Camera");
  auto* p = static_cast<DREV::Positional*>(camera->GetComponent(DREV::COMP_POSITIONAL));
  const float y = p->Position.y;
  int x = 0, yy = 0;
  ASSERT_TRUE(WidgetCentre("HUD", "MiniMapImageBox", x, yy));
  // Screen y grows downwards, so 40 pixels less is a point above the middle of the box, which on
  // the map means a larger z.
  MouseTo(x, yy - 40, 2);
  Button(0, true, 2);
  Button(0, false);
  const DREV::HeightMap* h = DREV::HeightMap::Active;
  // The world's size is the number of tiles times the width of one tile; the positions expected
  // below are shares of it.
  const float w = float(h->MapWidthSize) * h->TileScale, d = float(h->MapDepthSize) * h->TileScale;
  // The box's upper half: north of the middle.
  EXPECT_NEAR(p->Position.x, w / 2, w * 0.06f);
  EXPECT_GT(p->Position.z, d / 2);
  // The drag moves the camera across the ground and leaves its height about where it was.
  EXPECT_NEAR(p->Position.y, y, 5.0f);
  // The argument is a share of the box counted from its top left corner. x = 0.5 gives w / 2, and
  // y = 0.25 is turned over into 1 - 0.25 = 0.75 of the depth.
  Hud()->MiniMapMove({0.5f, 0.25f, 0});
  EXPECT_NEAR(p->Position.x, w / 2, 1e-3f);
  EXPECT_NEAR(p->Position.z, 0.75f * d, 1e-3f);
  DREV::ArgumentCursor args = DREV::ArgumentBuffer::AcquireWith(true, false, true);
  camera->CallFunction("EnableCamera", args);
  // With camera movement switched off this call must change nothing; otherwise x would go to 0.1
  // of the width instead of staying at the half.
  Hud()->MiniMapMove({0.1f, 0.1f, 0});
  EXPECT_NEAR(p->Position.x, w / 2, 1e-3f);
}

TEST_F(HudTest, TheMiddleButtonShowsTheTrapBarAtTheMouseUntilOneTurnAfterRelease) {
  auto* bar = dynamic_cast<DREV::ToolBase*>(WidgetOf("HUD", "TrapDropToolBar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->IsActive());
  MouseTo(400, 300, 1);
  Button(2, true, 2);
  EXPECT_TRUE(bar->IsActive());
  // The bar's coordinates have their origin at pixel (400, 300), so a bar opened with the mouse
  // there reads (0, 0).
  EXPECT_NEAR(bar->scrPosition.x, 0.0f, 1e-3f);
  EXPECT_NEAR(bar->scrPosition.y, 0.0f, 1e-3f);
  StepTurns(5);
  EXPECT_TRUE(bar->IsActive());
  Button(2, false, 1);
  // The button is already up; this repeat lets the further turn pass after which the bar has to be
  // gone.
  Button(2, false, 1);
  EXPECT_FALSE(bar->IsActive());
  // The left Shift key opens the same bar as the middle button.
  Key(kKeyLShift, true, 2);
  EXPECT_TRUE(bar->IsActive());
  Key(kKeyLShift, false, 2);
}

TEST_F(HudTest, APopUpMessageShowsOnThePopupTextAndFadesOut) {
  DREV::ScriptSystem& lua = DREV::ScriptSystem::Instance();
  DREV::ArgumentCursor timing = DREV::ArgumentBuffer::AcquireWith(0.1, int32_t(1), 0.25);
  ASSERT_TRUE(lua.CallFunction("SetTextPopupTiming", timing));
  DREV::ArgumentCursor popup =
      DREV::ArgumentBuffer::AcquireWith(std::string("Tower Under Attack!"), DREV::Color{1, 0, 0, 1});
  ASSERT_TRUE(lua.CallFunction("ColorTextPopup", popup));
  DREV::Widget* text = WidgetOf("HUD", "PopupText");
  // The text is set by the call itself, so it can be read before a turn has passed; only the
  // fading needs turns.
  EXPECT_EQ(TextOf(text), "Tower Under Attack!");
  StepTurns(30);
  EXPECT_EQ(dynamic_cast<DREV::TextBox*>(text)->FontColor.a, 1.0f);
  StepTurns(72);  // into the fade-out
  EXPECT_LT(dynamic_cast<DREV::TextBox*>(text)->FontColor.a, 1.0f);
  StepTurns(30);  // past 0.1 + 1 + 0.25 s
  // At the end the text itself is emptied, not just left fully transparent.
  EXPECT_EQ(TextOf(text), "");
}

TEST_F(HudTest, LeavingTheLevelHidesTheHud) {
  EXPECT_TRUE(WidgetsOf("HUD")->IsActive);
  Data()->SetGameState(DREV::kVictory);
  StepTurns(1);
  EXPECT_FALSE(WidgetsOf("HUD")->IsActive);
}

TEST_F(HudTest, AMissingWidgetIsSkippedAndLoggedOnce) {
  // A HUD on another widget file: only the bars it lacks are named in the log.
  DREV::Cog* other = DREV::CogManager::Instance().Allocate("Data/HUD.xml");
  auto* w = static_cast<DREV::WidgetComp*>(other->GetComponent(DREV::COMP_WIDGETCOMP));
  // Allocate has not run Init yet, so the widget file can still be exchanged here; Init then
  // builds the widgets from the replacement.
  w->WigetFile = "MenuData\\HUD\\Parts\\CreditsNum.xml";
  other->Init();
  // Several turns pass so that a message repeated every turn would be counted more than once.
  StepTurns(3);
  int count = 0;
  for (const std::string& e : Errors())
    count += e.find("has no widget &quot;TrapDropToolBar&quot;") != std::string::npos;
  EXPECT_EQ(count, 1);
}

TEST_F(HudTest, HidingTheVictoryWindowRunsTheClockAgainButNotInEditMode) {
  // Cursor off and clock paused are set by hand, so the call has both to undo without a victory
  // window having been opened.
  Data()->SetCursorActive(false);
  Engine()->GetGameClock().SetPaused(true);
  Call(Named("HUD"), "HideLevelVictoryWindow");
  EXPECT_TRUE(Data()->IsCursorActive());
  EXPECT_FALSE(Engine()->GetGameClock().IsPaused());
  // In edit mode the same call must leave the clock paused.
  Data()->SetEditMode(true);
  Engine()->GetGameClock().SetPaused(true);
  Call(Named("HUD"), "HideLevelVictoryWindow");
  EXPECT_TRUE(Engine()->GetGameClock().IsPaused());
}

class MenuTest : public PlayerArena {
 protected:
  // The three other windows are hidden so that the start window is the one left open. A fatal
  // failure in here makes GoogleTest skip the test body, so the tests can use the menu pointer
  // without checking it.
  void SetUp() override {
    PlayerArena::SetUp();
    menu = DREV::CogManager::Instance().Create("Data/MainMenu.xml");
    ASSERT_NE(menu, nullptr);
    for (const char* w : {"InGameWindow", "GameOverWindow", "ViewerWindow"})
      WidgetsOf("MainMenu")->Message(w, "Hide", "");
    StepTurns(2);
  }
  DREV::MenuComp* Menu() { return static_cast<DREV::MenuComp*>(menu->GetComponent(DREV::COMP_MENUCOMP)); }
  DREV::Cog* menu = nullptr;
};

TEST_F(MenuTest, EscOpensTheInGameMenuAndEscAgainResumes) {
  WidgetsOf("MainMenu")->CloseWindow("StartWindow");
  DREV::Widget* window = WidgetOf("MainMenu", "InGameWindow");
  ASSERT_NE(window, nullptr);
  // Press and release are both sent, so that the second Esc below arrives as a new key press.
  Key(kKeyEsc, true);
  Key(kKeyEsc, false);
  EXPECT_TRUE(window->IsActive());
  EXPECT_TRUE(Engine()->GetGameClock().IsPaused());
  EXPECT_FALSE(Data()->IsCursorActive());
  Key(kKeyEsc, true);
  Key(kKeyEsc, false);
  EXPECT_FALSE(window->IsActive());
  EXPECT_FALSE(Engine()->GetGameClock().IsPaused());
  EXPECT_TRUE(Data()->IsCursorActive());
}

TEST_F(MenuTest, EscDoesNothingWhileAMenuWindowIsOpenOrOutsidePlay) {
  DREV::Widget* window = WidgetOf("MainMenu", "InGameWindow");
  Key(kKeyEsc, true);  // the start window is open
  Key(kKeyEsc, false);
  EXPECT_FALSE(window->IsActive());
  WidgetsOf("MainMenu")->CloseWindow("StartWindow");
  // The start window is closed by now, so the defeat state alone has to keep Esc from opening the
  // menu.
  Data()->SetGameState(DREV::kDefeat);
  Key(kKeyEsc, true);
  Key(kKeyEsc, false);
  EXPECT_FALSE(window->IsActive());
}

TEST_F(MenuTest, LeavingForTheMenuTakesTheLevelsCogsAndOpensTheStartWindow) {
  WidgetsOf("MainMenu")->CloseWindow("StartWindow");
  DREV::ArgumentCursor none = DREV::ArgumentBuffer::Acquire();
  ASSERT_TRUE(DREV::ScriptSystem::Instance().CallFunction("QuitToMenu", none));
  // The level's cogs are looked up after a turn has passed, by which time they must be gone; the
  // menu cog has to outlive them, as its current window is read below.
  StepTurns(1);
  for (const char* name : {"HUD", "Cursor", "Camera", "Level"}) EXPECT_EQ(Named(name), nullptr) << name;
  EXPECT_EQ(GameState(), DREV::kQuitLevel);
  EXPECT_EQ(WidgetsOf("MainMenu")->GetCurrentWindow(), "StartWindow");
}

TEST_F(MenuTest, TheScriptsReadTheWidgetUnderTheMouse) {
  int x = 0, y = 0;
  ASSERT_TRUE(WidgetCentre("MainMenu", "StartButton", x, y));
  MouseTo(x, y, 3);
  DREV::ScriptSystem::Instance().RunFile("");  // nothing
  EXPECT_EQ(Gui()->GetMouseOverName(), "StartButton");
}

TEST_F(MenuTest, TheGameOverStatisticsCarryTheirLabels) {
  // The second argument is the points: 7 + 3 gives the 10 earned. The two different last arguments
  // book one kill as a trap's and the other as an explosion's, and both kills are of the kind
  // shown as the favorite target.
  Data()->ZorblinKilled(2, 7, 2);
  Data()->ZorblinKilled(2, 3, 4);
  Data()->SpendCredits(4);
  Call(menu, "UpdateGameOver");
  EXPECT_EQ(TextOf(WidgetOf("MainMenu", "TotalKills")), "Total Kills: 2");
  EXPECT_EQ(TextOf(WidgetOf("MainMenu", "TrapKills")), "Kills by Traps: 1");
  EXPECT_EQ(TextOf(WidgetOf("MainMenu", "ExplosionKills")), "Explosion Kills: 1");
  EXPECT_EQ(TextOf(WidgetOf("MainMenu", "PointsEarned")), "Points Earned: 10");
  EXPECT_EQ(TextOf(WidgetOf("MainMenu", "PointsUsed")), "Points Used: 4");
  EXPECT_EQ(TextOf(WidgetOf("MainMenu", "FavoriteTarget")), "Favorite Target: Driller");
  // Comparing the position with 0 tests for a prefix, so the last digit of the seconds is free and
  // any time under ten seconds passes.
  EXPECT_EQ(TextOf(WidgetOf("MainMenu", "TimePlayed")).rfind("Time Played: 0:00:0", 0), 0u);
  EXPECT_EQ(TextOf(WidgetOf("MainMenu", "TrapsPlaced")), "Traps Placed: 0");
}

TEST_F(MenuTest, TheViewerStepsThroughTheKindsInNameOrder) {
  const auto& kinds = Data()->zorblinInfoMap;
  // With three kinds or more the second and the last differ, so a step forward cannot be mistaken
  // for a wrap backwards.
  ASSERT_GE(kinds.size(), 3u);
  EXPECT_EQ(Menu()->GetZorblinName(), "Basic");
  Call(menu, "NextZorblin");
  EXPECT_EQ(Menu()->GetZorblinName(), std::next(kinds.begin(), 1)->first);
  EXPECT_EQ(TextOf(WidgetOf("MainMenu", "ZorblinName")), Menu()->GetZorblinName());
  // From the second kind the first call returns to the first, and the next one wraps round to the
  // last.
  Call(menu, "PreviousZorblin");
  Call(menu, "PreviousZorblin");
  EXPECT_EQ(Menu()->GetZorblinName(), std::prev(kinds.end())->first);
  Call(menu, "NextZorblin");
  EXPECT_EQ(Menu()->GetZorblinName(), kinds.begin()->first);
}

TEST_F(MenuTest, TheViewerWithNoKindsDoesNothing) {
  // This has to be a copy: a reference would be emptied by the clear below and leave nothing to
  // restore.
  auto kinds = Data()->zorblinInfoMap;
  Data()->zorblinInfoMap.clear();
  Call(menu, "NextZorblin");
  Call(menu, "PreviousZorblin");
  EXPECT_EQ(Menu()->GetZorblinName(), "Basic");
  Data()->zorblinInfoMap = kinds;
}

TEST_F(MenuTest, RatingsStatusesAndMaterials) {
  struct Rating {
    int value;
    const char* text;
    float r, g;
  };
  // Ratings outside 0 to 2, on either side, fall into the "Explosive" case, as 3 and -1 show.
  for (const Rating& c : {Rating{0, "Low", 0.1f, 0.9f}, Rating{1, "Medium", 0.9f, 0.9f}, Rating{2, "High", 0.9f, 0.1f},
                          Rating{3, "Explosive", 0.9f, 0.3f}, Rating{-1, "Explosive", 0.9f, 0.3f}}) {
    EXPECT_EQ(DREV::MenuComp::RatingText(c.value), c.text);
    EXPECT_EQ(DREV::MenuComp::RatingColor(c.value).r, c.r);
    EXPECT_EQ(DREV::MenuComp::RatingColor(c.value).g, c.g);
  }
  // Blind and Dumb put the status between the kind and "Mat", Metallic has one material shared by
  // the kinds, and Normal or an unknown status falls back to the kind's plain material.
  EXPECT_EQ(DREV::MenuComp::MaterialFile("Blind", "Ninja"), "Materials/NinjaBlindMat.xml");
  EXPECT_EQ(DREV::MenuComp::MaterialFile("Dumb", "Ninja"), "Materials/NinjaDumbMat.xml");
  EXPECT_EQ(DREV::MenuComp::MaterialFile("Metallic", "Ninja"), "Materials/Metallic.xml");
  EXPECT_EQ(DREV::MenuComp::MaterialFile("Normal", "Ninja"), "Materials/NinjaMat.xml");
  EXPECT_EQ(DREV::MenuComp::MaterialFile("Odd", "Ninja"), "Materials/NinjaMat.xml");
  EXPECT_EQ(DREV::MenuComp::StatusIcon("Odd"), "Textures\\StatusIcons\\AURA.png");
  DREV::ArgumentCursor args = DREV::ArgumentBuffer::AcquireWith(std::string("Metallic"));
  menu->CallFunction("ZorblinTextureSelect", args);
  EXPECT_EQ(Menu()->GetStatus(), "Metallic");
  // The streamed part runs only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace
}  // namespace gametest
