// What each kind of widget does with the mouse, its messages and its clock: check boxes, sliders,
// combo boxes, progress and health bars, buttons and icon buttons, tool bars, boxes and
// bubbles, image boxes' frame animations, the minimap and the model viewer.
#include <cmath>

#include <gmock/gmock.h>

#include "graphics/model/SkinModel.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/ComboBox.h"
#include "gui/widgets/GuiModel.h"
#include "gui/widgets/ImageBox.h"
#include "gui/widgets/MapImageBox.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToolBase.h"
#include "gui/widgets/Window.h"
#include "support/GuiFixture.h"

using namespace drevtest;
using DREV::Vector3;
using ::testing::ElementsAre;

namespace {

// Each test puts widgets into an empty root window, drives them with the fixture's mouse, frames
// and messages, and then reads their state and the events gathered in sPosted. SetUp builds the
// holder cog and its root, and Add places a widget there and starts it. Positions are in units of
// 400 pixels with the origin at pixel (400, 300), which is where the pixel numbers in the tests
// come from. Frame is run before screen rectangles are read, and sPosted is a running list, so a
// test clears it before counting a new step. Time comes from the fixture's times, which some tests
// set by hand.
class KindsTest : public GuiTest {
 protected:
  void SetUp() override {
    // The base comes first, because the holder and the window file below are made with what it
    // prepares.
    GuiTest::SetUp();
    cog = Holder(WindowFile("root.xml", "Root", {}));
    root = static_cast<DREV::Window*>(Comp(cog)->GetRoot());
  }
  // A widget placed in the root window and started.
  template <class T>
  T* Add(T* w, const char* name, float x, float y, float sx, float sy, int align = 0) {
    w->Name = name;
    w->scrPosition = Vector3{x, y, 0};
    w->scrSize = Vector3{sx, sy, 0};
    w->Align = align;
    // Owner and parent are set before Init, together with the name and the placement, so the
    // widget starts complete. Tests that change a field read by Init after this have to call Init
    // again.
    w->SetOwner(cog);
    root->AddChild(w);
    w->Init(gui);
    return w;
  }
  DREV::Cog* cog = nullptr;
  DREV::Window* root = nullptr;
};

// The tick cell of the shipped sheet (cell 1 of 64 pixels, row 0 on top): its foot is low in the
// middle, its long stroke rises to the top right, and it stays off the box's bottom edge.
TEST(CheckBoxSheet, TickStandsTheRightWayUp) {
  plat::DecodedImage image;
  std::string error;
  ASSERT_TRUE(plat::LoadImageFile(std::string(DREV_DATA_DIR) + "/Textures/Gui/Check.png", &image, &error)) << error;
  const plat::Image& img = image.faces.at(0);
  // Two cells of 64 pixels side by side, which the offset of 64 in the loop depends on.
  ASSERT_EQ(img.width, 128u);
  // The starting values lie outside the cell, 64 below its last row and -1 above its first, so the
  // first visible pixel replaces both.
  int topX = -1, topY = 64, footX = -1, footY = -1;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // The fourth byte of a pixel is its alpha. For x = 0, y = 0 in the right-hand cell that is
      // byte (0 + 64) * 4 + 3 = 259. Fully clear pixels are skipped.
      if (img.rgba[(size_t(y) * img.width + size_t(64 + x)) * 4 + 3] == 0) continue;
      // The comma keeps both assignments under the if. As the comparison is strict, the point kept
      // is the leftmost one of the highest row, and on the next line that of the lowest row.
      if (y < topY) topY = y, topX = x;
      if (y > footY) footY = y, footX = x;
    }
  }
  // Still -1 if the cell had no visible pixel at all, in which case the limits below would mean
  // nothing.
  ASSERT_GE(topX, 0);
  EXPECT_LT(topY, 20);
  // The highest point must lie in the right third and the lowest near the middle. A picture turned
  // upside down would swap the two and fail.
  EXPECT_GT(topX, 44);
  EXPECT_GT(footY, 40);
  EXPECT_LT(footY, 56);
  EXPECT_GT(footX, 16);
  EXPECT_LT(footX, 36);
}

TEST_F(KindsTest, CheckBoxFlipsPostsTheNewStateAndHangsFromItsCorner) {
  auto* box = Add(new DREV::CheckBox, "Box", 0, 0, 0.2f, 0.2f, 0);
  box->ToggleCommand = "Toggled";
  // Has no ToggleCommand, so its press flips it without posting.
  auto* quiet = Add(new DREV::CheckBox, "Quiet", -0.8f, 0.5f, 0.2f, 0.2f, 1);
  Frame();
  EXPECT_EQ(box->Align, 1);  // drawn top-left whatever the file said
  // Hung from its top-left corner, the box covers 400 to 480 across and 300 to 380 down, so this
  // is its middle. Centred on the same point it would end at 440.
  Click(440, 340);
  Click(440, 340);
  ASSERT_EQ(sPosted.size(), 2u);
  EXPECT_THAT(sPosted[0].values, ElementsAre("true"));
  EXPECT_THAT(sPosted[1].values, ElementsAre("false"));
  Click(float(quiet->GetScreenRect().left + 2), float(quiet->GetScreenRect().top + 2));
  EXPECT_TRUE(quiet->Checked);
  EXPECT_EQ(sPosted.size(), 2u);
  struct Msg {
    const char* message;
    bool checked;
  };
  // Case does not matter, but the whole word does: "checkbox" arrives while the box is unchecked
  // and must not be taken for "check". "hide" comes last and changes neither the state nor the
  // visibility.
  for (const Msg& m :
       {Msg{"CHECK", true}, Msg{"uncheck", false}, Msg{"checkbox", false}, Msg{"Check", true}, Msg{"hide", true}}) {
    root->Message("Box", m.message, "");
    EXPECT_EQ(box->Checked, m.checked) << m.message;
  }
  EXPECT_TRUE(box->IsActive());
  EXPECT_EQ(sPosted.size(), 2u);  // messages post nothing
}

TEST_F(KindsTest, SliderValueFromPositionAndDrag) {
  auto* s = Add(new DREV::Slider, "S", -0.5f, 0.25f, 1.0f, 0.1f);
  s->ToggleCommand = "Slid";
  Frame();
  const DREV::Rect r = s->GetScreenRect();
  ASSERT_EQ(r.right - r.left, 400);
  struct Case {
    int x;
    float value;
  };
  // The value is the distance from the left edge divided by the width, 100 / 400 = 0.25. The last
  // pixel inside gives 399 / 400, so a plain press stops just short of 1.
  for (const Case& c : {Case{r.left, 0.0f}, Case{r.left + 100, 0.25f}, Case{r.right - 1, 399.0f / 400}}) {
    sPosted.clear();
    Click(float(c.x), float(r.top + 2));
    ASSERT_EQ(sPosted.size(), 1u) << c.x;
    EXPECT_FLOAT_EQ(s->CurPercent, c.value) << c.x;
  }
  sPosted.clear();
  MoveTo(float(r.left + 200), float(r.top + 2));  // button up: nothing
  EXPECT_TRUE(sPosted.empty());
  Press();
  MoveTo(float(r.left + 300), float(r.top + 2));
  MoveTo(float(r.left + 320), float(r.top + 2));
  Release();
  EXPECT_EQ(sPosted.size(), 3u);  // the press and two held moves
  // The last held position counts, 320 / 400. Letting go neither posts nor changes the value.
  EXPECT_FLOAT_EQ(s->CurPercent, 0.8f);
}

TEST_F(KindsTest, ComboBoxOpensHighlightsChoosesAndPosts) {
  auto* c = Add(new DREV::ComboBox, "Combo", -0.5f, 0.5f, 0.5f, 0.1f);
  // Hovered before its first draw: no row height yet, nothing highlighted, no division.
  c->OnHover(nullptr, 10, 500, false);
  EXPECT_EQ(c->GetHighlighted(), 0);
  for (const char* item : {"A", "B", "C"}) root->Message("Combo", "AddData", item);
  c->ToggleCommand = "Chosen";
  Frame();
  // The height of 0.1 is 40 pixels, and each row of the open list is as high as the bar.
  ASSERT_EQ(c->GetRowHeight(), 40);
  const DREV::Rect bar = c->GetScreenRect();
  Click(float(bar.left + 5), float(bar.top + 5));
  EXPECT_TRUE(c->IsOpen());
  Frame();
  // The bar itself takes the first 40 pixels and the items follow below it. At 125 pixels down the
  // row is 125 / 40 = 3, and less the bar this is item 2.
  MoveTo(float(bar.left + 5), float(bar.top + 3 * 40 + 5));
  EXPECT_EQ(c->GetHighlighted(), 2);
  Press();
  Release();
  EXPECT_FALSE(c->IsOpen());
  ASSERT_EQ(sPosted.size(), 1u);
  // Both the text of the item and its index are posted.
  EXPECT_THAT(sPosted[0].values, ElementsAre("C", "2"));
  // Choosing it again only closes.
  Frame();
  Click(float(bar.left + 5), float(bar.top + 5));
  Frame();
  Click(float(bar.left + 5), float(bar.top + 3 * 40 + 5));
  EXPECT_FALSE(c->IsOpen());
  EXPECT_EQ(sPosted.size(), 1u);
  // Cleared and rebuilt, the selection keeps its index; "setindex" takes decimals only.
  root->Message("Combo", "cleardata", "");
  EXPECT_TRUE(c->Items.empty());
  root->Message("Combo", "adddata", "X");
  EXPECT_EQ(c->SelectedItem, 2);
  root->Message("Combo", "SetIndex", "0");
  EXPECT_EQ(c->SelectedItem, 0);
  root->Message("Combo", "setindex", "two");
  // A text that is not a number leaves the selection as it was, rather than failing.
  EXPECT_EQ(c->SelectedItem, 0);
  root->Message("Combo", "hide", "");
  // Unlike a button, a combo box does not react to "hide".
  EXPECT_TRUE(c->IsActive());
}

TEST_F(KindsTest, ProgressBarEasesToItsTargetAndSavesPercent) {
  const std::string file = Widget("bar.xml", "ProgressBar",
                                  Base("Bar", 0, 0, 1, 0.1f) + ColorText("TexColor", 1, 1, 1, 1) +
                                      "<texture name=\"texture\"></texture>\n<bool name=\"MouseSet\">true</bool>\n"
                                      "<real name=\"Percent\">50</real>\n<real name=\"Side\">8</real>\n");
  DREV::Widget* w = DREV::WidgetComp::LoadWidget(file, cog);
  ASSERT_NE(w, nullptr);
  auto* bar = static_cast<DREV::ProgressBar*>(w);
  // Loaded from a file and so not placed by Add, but taken through the same order: first into the
  // root, then Init.
  root->AddChild(bar);
  bar->Init(gui);
  // The file holds a percentage and the widget a fraction, so 50 becomes 0.5, and saving turns it
  // back.
  EXPECT_FLOAT_EQ(bar->GetTarget(), 0.5f);
  // Eight updates add 0.05 each up to 0.40, the ninth closes the remaining 0.10 at once, and the
  // tenth stays at the target.
  const float expect[] = {0.05f, 0.10f, 0.15f, 0.20f, 0.25f, 0.30f, 0.35f, 0.40f, 0.5f, 0.5f};
  for (float e : expect) {
    bar->Update(0.016f);
    EXPECT_NEAR(bar->GetShown(), e, 1e-5f);
  }
  ASSERT_TRUE(DREV::WidgetComp::SaveWidgetFile(bar, files.File("bar-saved.xml")));
  EXPECT_NE(ReadFile(files.File("bar-saved.xml")).find("<real name=\"Percent\">50</real>"), std::string::npos);
  // A press sets the target where it lands.
  Frame();
  const DREV::Rect r = bar->GetScreenRect();
  Click(float(r.left + (r.right - r.left) / 4), float(r.top + 1));
  // A quarter of the width gives 0.25. The target is read and not the shown value, which still has
  // to ease there.
  EXPECT_FLOAT_EQ(bar->GetTarget(), 0.25f);
}

TEST_F(KindsTest, HealthBarColourAndDescription) {
  struct Case {
    float v;
    DREV::Color c;
  };
  const DREV::Color yellow{244.0f / 255, 244.0f / 255, 0, 1}, green{0, 196.0f / 255, 0, 1}, red{244.0f / 255, 0, 0, 1};
  // Three fixed colours with blends between them: 0.75 is halfway from yellow to green, so red is
  // 122 / 255 and green 220 / 255.
  for (const Case& k :
       {Case{0.5f, yellow}, Case{1, green}, Case{0, red}, Case{0.75f, DREV::Color::Lerp(yellow, green, 0.5f)}}) {
    const DREV::Color c = DREV::HealthBar::FillColor(k.v);
    EXPECT_NEAR(c.r, k.c.r, 1e-5f) << k.v;
    EXPECT_NEAR(c.g, k.c.g, 1e-5f) << k.v;
    EXPECT_NEAR(c.b, k.c.b, 1e-5f) << k.v;
  }
  auto* h = Add(new DREV::HealthBar, "Health", 0, 0, 0.2f, 0.5f);
  root->SetGuiFloat("Health", 0.756f);
  // The percentage is cut and not rounded: 75.6 gives 75.
  EXPECT_EQ(root->GetDescription("Health"), "Currently at 75%!");
  root->Message("Health", "hide", "");
  EXPECT_TRUE(h->IsActive());
  Frame();  // draws with the fill picture looked up and let go again
}

TEST_F(KindsTest, ButtonFadesAndPostsItsNumber) {
  auto* b = Add(new DREV::Button, "B", 0, 0, 0.4f, 0.2f);
  b->Command = "Numbered";
  EXPECT_FLOAT_EQ(b->GetForeColor().a, 0);
  EXPECT_FLOAT_EQ(b->GetTextColor().g, 1);
  Frame();
  MoveTo(400, 300);
  // Enough frames under the mouse for the fade to end, with the fore colour opaque and the text at
  // its darker green.
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_NEAR(b->GetForeColor().a, 1, 1e-5f);
  EXPECT_NEAR(b->GetTextColor().r, 0, 1e-5f);
  EXPECT_NEAR(b->GetTextColor().g, 0.8f, 1e-5f);
  // Property names are matched with their case, unlike messages: "command" changes nothing, while
  // "SetText" below could be written in any case.
  b->SetProperty("command", "Clicked");
  EXPECT_EQ(b->Command, "Numbered");
  // Zero is a number like any other and is posted as a value, not taken as "no number".
  b->SetProperty("CommandNumber", "0");
  Press();
  Release();
  ASSERT_EQ(sPosted.size(), 1u);
  EXPECT_THAT(sPosted[0].values, ElementsAre("0"));
  b->SetProperty("CommandNumber", "x");
  EXPECT_EQ(b->CommandNumber, 0);
  root->Message("B", "SetText", "New");
  EXPECT_EQ(b->Text, "New");
  root->Message("B", "hide", "");
  // A button does obey "hide", which the other kinds tested here with that message mostly ignore.
  EXPECT_FALSE(b->IsActive());
}

TEST_F(KindsTest, IconButtonDimsAndTakesOnlySetIndex) {
  auto* i = Add(new DREV::IconButton, "I", 0, 0, 0.2f, 0.2f);
  auto* still = Add(new DREV::IconButton, "Still", 0, 0, 0.2f, 0.2f);
  still->Animate = false;
  // Add has already run Init with Animate still on, so it is run again for the change to take
  // effect.
  still->Init(gui);
  EXPECT_FLOAT_EQ(i->GetIconColor().a, 0.3f);
  Frame();
  MoveTo(400, 300);
  for (int k = 0; k < 12; ++k) Frame();
  // The alpha starts at 0.3 and has come nine tenths of the way to 1 by now, which is 0.93.
  EXPECT_NEAR(i->GetIconColor().a, 0.3f + 0.7f * 0.9f, 1e-4f);
  for (int k = 0; k < 20; ++k) Frame();
  MoveTo(10, 10);
  for (int k = 0; k < 12; ++k) Frame();
  // The button without animation stays opaque, even after the mouse has come and gone.
  EXPECT_FLOAT_EQ(still->GetIconColor().a, 1);
  root->Message("I", "SETINDEX", "5");
  EXPECT_EQ(i->Icon, 5);
  root->Message("I", "hide", "");
  EXPECT_TRUE(i->IsActive());
}

TEST_F(KindsTest, ToolWidgetsLayTheirChildrenOut) {
  struct Case {
    const char* kind;
    int perRow;
    int children;
    // Expected slot of each child, in slots across and boxes down.
    std::vector<std::pair<int, int>> slots;
  };
  // With the same kind of limit, a bar keeps all its children in one row, the fifth and sixth
  // running on past its width, while a box starts a new row after the third.
  const Case cases[] = {{"ToolBar", 4, 6, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
                        {"ToolBox", 3, 5, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
                        {"ToolBar", 0, 3, {{0, 0}, {1, 0}, {2, 0}}}};
  float y = 0.5f;
  for (const Case& c : cases) {
    DREV::ToolBase* t =
        std::string(c.kind) == "ToolBar" ? static_cast<DREV::ToolBase*>(new DREV::ToolBar) : new DREV::ToolBox;
    // Set before Add, because Add runs Init.
    t->NumWidgetX = c.perRow;
    t->BorderScale = 1;
    Add(t, c.kind, -0.8f, y, 0.8f, 0.2f, 1);
    std::vector<DREV::Button*> kids;
    for (int i = 0; i < c.children; ++i) {
      auto* b = new DREV::Button;
      t->AddWidget(b);
      kids.push_back(b);
    }
    Frame();
    const DREV::Rect first = kids[0]->GetScreenRect();
    // The tool is 0.8 wide, 320 pixels, shared by the number per row: 80 for four and about 106.7
    // for three. With a number of zero each child gets the full width, so nothing is divided by
    // it.
    const float slotW = c.perRow > 0 ? 320.0f / float(c.perRow) : 320.0f;
    for (int i = 0; i < c.children; ++i) {
      const DREV::Rect r = kids[size_t(i)]->GetScreenRect();
      // One pixel of slack, since a slot of 106.7 pixels does not fall on whole ones. The rows are
      // exactly one tool height apart, 0.2 or 80 pixels.
      EXPECT_NEAR(r.left - first.left, float(c.slots[size_t(i)].first) * slotW, 1.0f) << c.kind << " " << i;
      EXPECT_EQ(r.top - first.top, c.slots[size_t(i)].second * 80) << c.kind << " " << i;
    }
    // The three tools stand 0.5 apart, more than their height, and so do not overlap.
    y -= 0.5f;
  }
}

TEST_F(KindsTest, ToolBubbleRingAndSafeClearFromAChildsCallback) {
  auto* bubble = Add(new DREV::ToolBubble, "Bubble", 0, 0, 0.6f, 0.6f);
  bubble->NumWidgetX = 4;
  bubble->BorderScale = 1;
  std::vector<DREV::Button*> kids;
  for (int i = 0; i < 4; ++i) {
    auto* b = new DREV::Button;
    b->Command = "RunHook";
    // A child needs an owner for its command to have somewhere to go. The hook below depends on
    // it.
    b->SetOwner(cog);
    bubble->AddWidget(b);
    kids.push_back(b);
  }
  times.gameDelta = 1;
  Frame();  // opens fully after this draw
  // The first frame draws the bubble and only then opens it, so it takes a second one for the
  // children to stand at their final places.
  Frame();
  const int cx = 400, cy = 300;
  auto centre = [](const DREV::Rect& r) { return std::pair<int, int>{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
  // Four children are a quarter turn apart, beginning on the right and going counterclockwise.
  // Screen y grows downwards, so above means a smaller number.
  EXPECT_GT(centre(kids[0]->GetScreenRect()).first, cx);   // right
  EXPECT_LT(centre(kids[1]->GetScreenRect()).second, cy);  // above
  EXPECT_LT(centre(kids[2]->GetScreenRect()).first, cx);   // left
  EXPECT_GT(centre(kids[3]->GetScreenRect()).second, cy);  // below
  // A child's own command clears the bubble: the walk stops and nothing is freed under it.
  sHook = [&] { bubble->ClearWidgets(); };
  // Worked out before the click, which clears the bubble. The pointers in kids must not be used
  // after it.
  const auto at = centre(kids[0]->GetScreenRect());
  Click(float(at.first), float(at.second));
  EXPECT_EQ(bubble->ChildCount(), 0u);
  Frame();
  root->Message("Bubble", "hide", "");
  EXPECT_FLOAT_EQ(bubble->GetProgress(), 0);
}

TEST_F(KindsTest, ImageBoxFrameAnimations) {
  auto* box = Add(new DREV::ImageBox, "Img", 0, 0, 0.2f, 0.2f);
  DREV::FrameAnimation four;
  four.framesPerSec = 15;
  four.frameFiles = {"a", "b", "c", "d"};
  DREV::FrameAnimation ten;
  ten.framesPerSec = 20;
  ten.frameFiles.assign(10, "f");
  DREV::FrameAnimation once;
  once.Looping = false;
  once.framesPerSec = 10;
  once.frameFiles = {"a", "b", "c"};
  box->Animations["Four"] = four;
  box->Animations["Ten"] = ten;
  box->Animations["Once"] = once;
  // No current animation: stopping does nothing.
  root->Message("Img", "stopanimation", "");
  EXPECT_EQ(box->Current(), nullptr);
  root->Message("Img", "SetAnimation", "Four");
  ASSERT_NE(box->Current(), nullptr);
  // Exactly one frame of the 15 per second, so every update moves on by one.
  times.gameDelta = 1.0f / 15;
  std::vector<int> shown;
  for (int i = 0; i < 9; ++i) {
    // The argument plays no part: the animation follows the game time set above. The paused case
    // at the end passes 0.5 and still does not move.
    box->Update(0);
    shown.push_back(box->Current()->frame);
  }
  // Every frame comes round again, the first as well.
  EXPECT_THAT(shown, ElementsAre(1, 2, 3, 0, 1, 2, 3, 0, 1));
  root->SetFrameAnimation("Img", "Ten", 2.0f);
  // Ten frames at 20 per second last half a second, so two seconds make four rounds.
  EXPECT_EQ(box->Current()->budget, 4);
  times.gameDelta = 0.05f;
  int steps = 0;
  // The limit of 100 ends the loop if the animation never stops, and the count below then fails.
  while (box->Current()->playing && steps < 100) {
    box->Update(0);
    ++steps;
  }
  // Four rounds of ten frames. It stops on the last frame and does not go back to the first.
  EXPECT_EQ(steps, 40);
  EXPECT_EQ(box->Current()->frame, 9);
  EXPECT_EQ(box->Shown(), &box->texture);  // a finished animation shows the texture again
  root->Message("Img", "resetanimation", "Once");
  times.gameDelta = 0.1f;
  shown.clear();
  for (int i = 0; i < 4; ++i) {
    box->Update(0);
    // Stands in -1 once playing has ended, so the list shows when it ended as well as which frames
    // came before.
    shown.push_back(box->Current()->playing ? box->Current()->frame : -1);
  }
  EXPECT_THAT(shown, ElementsAre(1, 2, -1, -1));
  // Paused, nothing moves.
  root->Message("Img", "setanimation", "Four");
  times.gameDelta = 0;
  box->Update(0.5f);
  EXPECT_EQ(box->Current()->frame, 0);
  root->Message("Img", "hide", "");
  EXPECT_TRUE(box->IsActive());
}

TEST_F(KindsTest, MinimapPlacesIconsBatchesThemAndPostsPresses) {
  auto* map = Add(new DREV::MapImageBox, "Map", 0, 0, 1, 0.75f);
  map->DragCommand = "MapMove";
  struct Case {
    int kind;
    float x, y;
    bool drawn;
    float px, py;
  };
  // The position runs from 0 to 1 with the middle at 0.5, and the offset is doubled: (0.6 - 0.5) *
  // 2 = 0.2. At 0.8 this would be 0.6, too far out: kind 0 is held at 0.45, while kind 1 is not
  // drawn.
  for (const Case& c :
       {Case{0, 0.6f, 0.5f, true, 0.2f, 0}, Case{1, 0.6f, 0.5f, true, 0.2f, 0}, Case{0, 0.8f, 0.5f, true, 0.45f, 0},
        Case{1, 0.8f, 0.5f, false, 0, 0}, Case{2, 0.5f, 0.5f, true, 0, 0}}) {
    float x = -9, y = -9;
    EXPECT_EQ(map->PlaceIcon(c.kind, Vector3{c.x, c.y, 0}, x, y), c.drawn);
    if (c.drawn) {
      EXPECT_NEAR(x, c.px, 1e-5f);
      EXPECT_NEAR(y, c.py, 1e-5f);
    }
  }
  root->Message("Map", "clearicons", "");
  EXPECT_TRUE(map->GetIcons().empty());
  for (int i = 0; i < 200; ++i) map->AddIcon(1, 0.5f, 0.5f);
  Frame();
  gui->ClearDrawCalls();
  gui->BeginDraw();
  // Drawn directly and not through Frame, so that only the map's own calls are counted. The
  // counter is cleared before BeginDraw and read after EndDraw.
  map->Draw(gui, DREV::Matrix4{});
  gui->EndDraw();
  EXPECT_EQ(gui->DrawCalls(), 2 + 3);  // radar, three icon batches (85, 85, 30), sweep
  map->ClearIcons();
  for (int i = 0; i < 10; ++i) {
    map->AddIcon(0, 0.5f, 0.5f);
    map->AddIcon(3, 0.5f, 0.5f);
  }
  gui->ClearDrawCalls();
  gui->BeginDraw();
  map->Draw(gui, DREV::Matrix4{});
  gui->EndDraw();
  // The two kinds were added in turn, yet need only one batch each, so icons are gathered by kind.
  // Drawn in the order of adding they would take twenty.
  EXPECT_EQ(gui->DrawCalls(), 2 + 2);
  Frame();
  const DREV::Rect r = map->GetScreenRect();
  Click(float(r.left), float(r.top));
  Click(float((r.left + r.right) / 2), float((r.top + r.bottom) / 2));
  MoveTo(float(r.left + 10), float(r.top + 10));  // button up: nothing
  ASSERT_EQ(sPosted.size(), 2u);
  EXPECT_EQ(sPosted[0].values[0], "0.000000 0.000000 0.000000");
  // Each axis is divided by its own size, so the middle of a map 400 by 300 pixels is 0.5 on both.
  EXPECT_EQ(sPosted[1].values[0], "0.500000 0.500000 0.000000");
}

TEST_F(KindsTest, ModelViewerTurnsWithTheDrag) {
  DREV::CogManager& cm = DREV::CogManager::Instance();
  // The manager outlives the test, so the archetype is registered only if its name is not there
  // yet. It has to exist before the widget is added, as the model's cog is asked for right after.
  if (!cm.FindArchetype("ZorblinViewer")) {
    auto* viewer = new DREV::CogComposer;
    viewer->SetName("ZorblinViewer");
    viewer->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    viewer->AddComponent(DREV::COMP_SKINMODEL, &DREV::SkinModelFactory::Instance());
    cm.RegisterArchetype("ZorblinViewer", viewer);
  }
  auto* m = Add(new DREV::GuiModel, "Model", 0, 0, 1, 1);
  ASSERT_NE(m->GetModelCogID(), 0u);
  auto orientation = [&] {
    // Looked up by its ID at each call, so no pointer to the cog is kept between the steps.
    DREV::Cog* c = cm.AccessCog(m->GetModelCogID());
    return static_cast<DREV::Positional*>(c->GetComponent(DREV::COMP_POSITIONAL))->Orientation;
  };
  Frame();
  MoveTo(401, 300);  // one move in, from the screen's corner: the drag measures from here
  Press();
  MoveTo(451, 300);
  Release();
  // 50 pixels make a yaw of 1, or 0.02 radians a pixel. A quaternion holds the cosine of half the
  // angle in w, hence cos(0.5) below.
  EXPECT_NEAR(m->GetYaw(), 1.0f, 1e-5f);
  EXPECT_NEAR(m->GetPitch(), 0.0f, 1e-5f);
  EXPECT_NEAR(orientation().w, std::cos(0.5f), 1e-4f);
  auto* skin = static_cast<DREV::SkinModel*>(cm.AccessCog(m->GetModelCogID())->GetComponent(DREV::COMP_SKINMODEL));
  ASSERT_NE(skin, nullptr);
  EXPECT_NE(skin->GetMesh(), nullptr);  // the walker of the viewer's cog file
  // A message shows the model unturned; the angles stay, so the next drag turns it back.
  root->Message("Model", "SetModel", "Models\\Samples\\Walker.dmf");
  EXPECT_FLOAT_EQ(orientation().w, 1);
  EXPECT_EQ(skin->MeshFileName, "Models\\Samples\\Walker.dmf");
  EXPECT_EQ(skin->SkelFileName, "Models\\Samples\\Walker.dmf");
  EXPECT_NEAR(m->GetYaw(), 1.0f, 1e-5f);
  Press();
  // The mouse is already here, so nothing is added to the yaw. The held button alone applies the
  // angle kept from the first drag.
  MoveTo(451, 300);
  Release();
  EXPECT_NEAR(orientation().w, std::cos(0.5f), 1e-4f);
  // Drawn directly, between the GUI's 2-D states, with the viewer's own projection.
  Device().ClearCalls();
  Frame();
  EXPECT_GT(Device().CountCalls("DrawIndexedPrimitive"), 0);
  // Paused, the viewer moves the animation itself by real time.
  const float before = skin->Animation.CurTime;
  times.paused = true;
  times.realDelta = 0.1f;
  Frame();
  // Game time stands still while paused, so only the real time of 0.1 can have moved the
  // animation.
  EXPECT_GT(skin->Animation.CurTime, before);
  const DREV::Matrix4 p = DREV::GuiModel::Projection(4.0f / 3);
  // The height scale of a perspective is 1 / tan of half the view angle, here about 2.41. The
  // width scale is divided by the aspect, so 4 / 3 turns it into three quarters of that.
  EXPECT_NEAR(p.m[1][1], 1.0f / std::tan(0.3927f), 1e-4f);
  EXPECT_NEAR(p.m[0][0], p.m[1][1] * 0.75f, 1e-4f);
  // These two put the depth into w, which makes the later division shrink what is far away.
  EXPECT_FLOAT_EQ(p.m[2][3], 1);
  EXPECT_FLOAT_EQ(p.m[3][3], 0);
  // The place of the model depends on the name given: this one stands 2 units higher than "Walk".
  EXPECT_FLOAT_EQ(DREV::GuiModel::ModelPosition("Struggle").y, 2.5f);
  EXPECT_FLOAT_EQ(DREV::GuiModel::ModelPosition("Walk").y, 0.5f);
}

}  // namespace
