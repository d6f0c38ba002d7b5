// The GUI system's walk over its components: the registry by zOrder, presses reaching every
// shown tree, the top-most child of a window taking a press, the mouse-over name, hover and
// release outside, widgets not drawn yet, components registered during an update, fades, the
// cursor, and the console commands across GUI systems.
#include <gmock/gmock.h>

#include "DREV/console/Console.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Window.h"
#include "support/GuiFixture.h"

using namespace drevtest;
using ::testing::ElementsAre;

namespace {

// A widget that counts its mouse events.
class Probe : public DREV::Widget {
 public:
  const char* GetTypeName() const override { return "Probe"; }
  void Draw(DREV::GuiSystem* g, DREV::Matrix4 m) override { UpdateTransform(m, g); }
  void OnClick(DREV::Cog*, int, int, bool) override { events.push_back("click"); }
  void OnEnter(DREV::Cog*, int, int, bool) override { events.push_back("enter"); }
  void OnLeave(DREV::Cog*, int, int, bool) override { events.push_back("leave"); }
  void OnHover(DREV::Cog*, int, int, bool) override { events.push_back("hover"); }
  void OnPress(DREV::Cog*, int, int, bool) override { events.push_back("press"); }
  void OnPressOutside(DREV::Cog*, int, int, bool) override { events.push_back("outside"); }
  std::vector<std::string> events;
};

TEST_F(GuiTest, RegistryIsOrderedByZOrderLaterEqualsFirst) {
  const std::string f = ButtonFile("b.xml", "B", 0, 0, 0.2f, 0.2f, "Clicked");
  auto* a = Comp(Holder(f, 5));
  auto* b = Comp(Holder(f, 1));
  auto* c = Comp(Holder(f, 5));
  EXPECT_THAT(gui->GetRegistry(), ElementsAre(c, a, b));
}

TEST_F(GuiTest, PressReachesEveryShownTreeAndOnlyTheTopChildOfAWindow) {
  // Two overlapping components: both receive the press.
  Holder(ButtonFile("one.xml", "One", 0, 0, 1, 1, "Clicked"), 2);
  Holder(ButtonFile("two.xml", "Two", 0, 0, 1, 1, "Clicked"), 1);
  Holder(files.File("two.xml"), 0);
  Frame();
  Click(400, 300);
  EXPECT_THAT(PostedNames(), ElementsAre("Clicked", "Clicked", "Clicked"));
  // A window of two overlapping buttons: DrawOrder 3 loads first, sorts last and takes the press.
  sPosted.clear();
  const std::string top = ButtonFile("top.xml", "Top", -0.75f, 0, 0.4f, 0.4f, "Clicked", 3);
  const std::string low = ButtonFile("low.xml", "Low", -0.75f, 0, 0.4f, 0.4f, "RunHook", 1);
  bool lowPressed = false;
  sHook = [&] { lowPressed = true; };
  DREV::Cog* w = Holder(WindowFile("win.xml", "Win", {top, low}), 9);
  auto* win = static_cast<DREV::Window*>(Comp(w)->GetRoot());
  ASSERT_EQ(win->ChildCount(), 2u);
  EXPECT_EQ(win->Child(0)->Name, "Low");
  EXPECT_EQ(win->Child(0)->DrawOrder, 0);
  EXPECT_EQ(win->Child(1)->DrawOrder, 1);
  Frame();
  MoveTo(100, 300);
  EXPECT_EQ(gui->GetMouseOverName(), "Low");  // the first child in list order under the mouse
  Press();
  Release();
  EXPECT_THAT(PostedNames(), ElementsAre("Clicked"));
  EXPECT_FALSE(lowPressed);
}

TEST_F(GuiTest, MouseStateMachineAndReleaseOutside) {
  DREV::Cog* cog = Holder(WindowFile("w2.xml", "W2", {}), 0);
  auto* win = static_cast<DREV::Window*>(Comp(cog)->GetRoot());
  auto* probe = new Probe;
  probe->scrSize = DREV::Vector3{0.5f, 0.5f, 0};
  win->AddChild(probe);
  // Before it is drawn the probe has no rectangle and is never hit.
  EXPECT_FALSE(probe->MouseDown(nullptr, 400, 300, true));
  EXPECT_THAT(probe->events, ElementsAre("outside"));
  probe->events.clear();
  Frame();
  MoveTo(401, 300);
  EXPECT_THAT(probe->events, ElementsAre("enter"));  // on the first move, not the next
  MoveTo(402, 301);
  MoveTo(10, 10);
  EXPECT_THAT(probe->events, ElementsAre("enter", "hover", "leave"));
  probe->events.clear();
  MoveTo(400, 300);
  Press();
  MoveTo(10, 10);
  Release();  // the release is outside: still a click
  EXPECT_THAT(probe->events, ElementsAre("enter", "press", "leave", "click"));
}

TEST_F(GuiTest, EdgeOfTheScreenFindsNothingAndOverGuiFollowsWidgets) {
  Holder(ButtonFile("full.xml", "Full", 0, 0, 2, 1.5f, "Clicked"), 0);
  Frame();
  MoveTo(0, 100);
  EXPECT_FALSE(gui->IsMouseOverGui());
  MoveTo(100, 100);
  EXPECT_TRUE(gui->IsMouseOverGui());
  EXPECT_EQ(gui->GetMouseOverName(), "Full");
}

TEST_F(GuiTest, ComponentAttachedDuringAnUpdateWaitsForTheNext) {
  const std::string full = ButtonFile("hook.xml", "Hook", 0, 0, 2, 1.5f, "RunHook");
  const std::string later = ButtonFile("later.xml", "Later", 0, 0, 2, 1.5f, "Clicked");
  Holder(full, 0);
  Frame();
  DREV::WidgetComp* made = nullptr;
  sHook = [&] {
    made = Comp(Holder(later, 0));
    EXPECT_EQ(gui->PendingCount(), 1u);
  };
  MoveTo(400, 300);
  Press();
  sHook = nullptr;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(gui->PendingCount(), 0u);
  EXPECT_EQ(gui->GetRegistry().size(), 2u);
  // It got no press and no fade step in that update, and was drawn in that frame.
  EXPECT_TRUE(PostedNames().empty());
  EXPECT_FLOAT_EQ(made->GetFade(), 0.0f);
  EXPECT_TRUE(made->GetRoot()->HasBeenDrawn());
}

TEST_F(GuiTest, FadeOutStopsDrawingAtOnceAndInputWhenRunDown) {
  DREV::Cog* cog = Holder(ButtonFile("f.xml", "F", 0, 0, 2, 1.5f, "Clicked"), 0, 0.1f);
  DREV::WidgetComp* w = Comp(cog);
  times.realDelta = 1.0f;
  for (int i = 0; i < 11; ++i) Frame();
  EXPECT_FLOAT_EQ(w->GetFade(), 1.0f);
  w->SetActive(false);
  Device().ClearCalls();
  Frame();
  EXPECT_EQ(Device().CountCalls("DrawPrimitive TriangleStrip"), 1);  // the cursor only
  // Still taking clicks while the fade runs down (10 seconds at 0.1 a second).
  Click(400, 300);
  EXPECT_THAT(PostedNames(), ElementsAre("Clicked"));
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_FALSE(w->IsShown());
  Click(400, 300);
  EXPECT_THAT(PostedNames(), ElementsAre("Clicked"));
  // Switched on again: drawn at once, input once the fade passes 1.
  w->SetActive(true);
  Device().ClearCalls();
  Frame();
  EXPECT_GT(Device().CountCalls("DrawPrimitive TriangleStrip"), 1);
}

TEST_F(GuiTest, CursorOnlyOverGuiWhenAsked) {
  Holder(ButtonFile("c.xml", "C", 0.5f, 0, 0.2f, 0.2f, "Clicked"), 0);
  Frame();
  gui->SetOnlyShowMouseOnGui(true);
  MoveTo(100, 100);
  gui->ClearDrawCalls();
  gui->Draw();
  const int without = gui->DrawCalls();
  MoveTo(600, 300);
  gui->ClearDrawCalls();
  gui->Draw();
  EXPECT_EQ(gui->DrawCalls(), without + 1);
  gui->SetMouseVis(false);
  gui->ClearDrawCalls();
  gui->Draw();
  EXPECT_EQ(gui->DrawCalls(), without);
}

TEST_F(GuiTest, ConsoleCommandsAreAddedOnceAndReachTheCurrentSystem) {
  DREV::Console& c = DREV::Console::Instance();
  c.Execute("SetMouseIcon 3");
  EXPECT_EQ(gui->GetMouseIcon(), 3);
  c.Execute("ActivateBackground 0");
  EXPECT_EQ(gui->GetBackgroundIndex(), 0);
  c.Execute("ActivateBackground -1");
  EXPECT_EQ(gui->GetBackgroundIndex(), -1);
  c.Execute("HUD");
  EXPECT_FALSE(gui->IsActive());
  c.Execute("HUD");
  EXPECT_TRUE(gui->IsActive());
  {
    // A second GUI system (as after a hard restart) adds no commands and gets them.
    DREV::GuiSystem second;
    EXPECT_TRUE(reports.empty()) << ::testing::PrintToString(reports);
    c.Execute("SetMouseIcon 7");
    EXPECT_EQ(second.GetMouseIcon(), 7);
    EXPECT_EQ(gui->GetMouseIcon(), 3);
  }
}

}  // namespace

namespace {

// A command whose packed values differ from the cog function's signature is refused and logged.
TEST_F(GuiTest, PostedCommandsHaveTheirSignatureChecked) {
  Holder(ButtonFile("n.xml", "N", 0, 0, 2, 1.5f, "Numbered"), 0);
  Frame();
  Click(400, 300);
  EXPECT_TRUE(sPosted.empty());
  EXPECT_TRUE(LoggedText("Simulated Virtual Function Paramater Hash Failure"));
}

}  // namespace

namespace {

// A configuration with one background picture.
class BackgroundTest : public GuiTest {
 protected:
  std::string GuiConfigText() const override {
    std::string t = GuiTest::GuiConfigText();
    const std::string none = "<list name=\"Backgrounds\" size=\"0\" type=\"file\">\n</list>";
    t.replace(
        t.find(none), none.size(),
        "<list name=\"Backgrounds\" size=\"1\" type=\"file\">\n<file>Textures\\Gui\\MenuBack.png</file>\n</list>");
    return t;
  }
};

TEST_F(BackgroundTest, ActivateBackgroundDrawsTheScreenBehindTheWidgets) {
  ASSERT_EQ(gui->BackgroundCount(), 1);
  EXPECT_TRUE(LoggedText("Loading Compressed Background Textures/Gui/MenuBack.png"));
  gui->SetMouseVis(false);
  gui->ClearDrawCalls();
  gui->Draw();
  const int without = gui->DrawCalls();
  DREV::Console::Instance().Execute("ActivateBackground 0");
  gui->ClearDrawCalls();
  gui->Draw();
  EXPECT_EQ(gui->DrawCalls(), without + 1);
  DREV::Console::Instance().Execute("ActivateBackground 3");  // names no background: none drawn
  gui->ClearDrawCalls();
  gui->Draw();
  EXPECT_EQ(gui->DrawCalls(), without);
  // Switched off, the GUI draws neither background nor widgets, and handles no input.
  DREV::Console::Instance().Execute("ActivateBackground 0");
  gui->SetActive(false);
  gui->ClearDrawCalls();
  gui->Draw();
  EXPECT_EQ(gui->DrawCalls(), 0);
}

TEST_F(GuiTest, MissingSettingsFileKeepsTheDefaults) {
  gui->SetMouseVis(false);
  gui->SetMouseIcon(3);
  std::filesystem::remove(config.File("GuiConfig.xml"));
  gui->Shutdown();
  gui->Init(*drev->GetDevice());
  EXPECT_TRUE(LoggedText("GUI settings file missing: "));
  EXPECT_TRUE(gui->IsActive());
  EXPECT_TRUE(gui->IsMouseShown());
  EXPECT_EQ(gui->GetMouseIcon(), 0);
  EXPECT_EQ(gui->FontCount(), 0);
  // The GUI still runs: a widget is routed and drawn.
  Holder(ButtonFile("b.xml", "B", 0, 0, 1, 1, "Clicked"), 0);
  Frame();
  Click(400, 300);
  EXPECT_THAT(PostedNames(), ElementsAre("Clicked"));
}

TEST_F(GuiTest, TheOverlayDrawsWithTheGuisToolkitAndFonts) {
  EXPECT_EQ(drev->GetGuiDrawing(), static_cast<DREV::GuiDrawing*>(gui));
  ASSERT_EQ(gui->FontCount(), 1);
  EXPECT_TRUE(gui->GetFont(0)->HasTexture());
  gui->SetMouseVis(false);
  drev->SetConsolePosition(0);  // the console overlay shown: its backdrop is a GUI quad
  DREV::Console::Instance().SetVisible(true);
  gui->ClearDrawCalls();
  drev->Update();
  DREV::Console::Instance().SetVisible(false);
  EXPECT_GT(gui->DrawCalls(), 0);
}

}  // namespace
