// Widget files and the widget component: kinds by exact type name, missing, unknown and
// truncated files reported by name while the rest of a tree loads, folders in name order, a
// folder that would include itself, saving and reading back, the named functions that open and
// close windows, and edit mode moving a widget and saving its file.
#include <gmock/gmock.h>

#include "DREV/console/Console.h"
#include "DREV/script/ScriptSystem.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/TextBox.h"
#include "gui/widgets/Window.h"
#include "support/GuiFixture.h"

using namespace drevtest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// These tests write small XML files with the fixture's helpers and load them either as a whole
// tree through Holder, whose component gives the root window, or singly through
// WidgetComp::LoadWidget. What loaded is then judged by the names of the children, by the fields
// of the widgets and by what was logged or reported. Casts to the concrete class are made without
// a check, so they hold only because each file names its own type. Widgets loaded singly with a
// null cog are deleted by the test, while those under a Holder are left to it.
std::vector<std::string> ChildNames(DREV::Window* w) {
  std::vector<std::string> n;
  for (size_t i = 0; i < w->ChildCount(); ++i) n.push_back(w->Child(i)->Name);
  return n;
}

TEST_F(GuiTest, EveryKindLoadsByItsExactTypeName) {
  for (const char* type : {"Button", "IconButton", "ImageBox", "TextBox", "CheckBox", "ProgressBar", "Slider",
                           "ComboBox", "Window", "ToolBar", "ToolBox", "ToolBubble", "MapImageBox", "HealthBar"}) {
    DREV::Widget* w = DREV::WidgetComp::CreateWidget(type);
    ASSERT_NE(w, nullptr) << type;
    // The type name has to come back unchanged, not just a widget of some sort, so two names
    // mapped to the wrong classes would show here.
    EXPECT_STREQ(w->GetTypeName(), type);
    delete w;
  }
  // Names are matched with their case, so "window" is as unknown as an empty name. The "Lower"
  // file of the next test relies on this.
  EXPECT_EQ(DREV::WidgetComp::CreateWidget("window"), nullptr);
  EXPECT_EQ(DREV::WidgetComp::CreateWidget(""), nullptr);
}

TEST_F(GuiTest, BadChildFilesAreReportedByNameAndTheRestLoads) {
  // Set before the tree loads, since three of its five children are meant to fail.
  expectReports = true;
  const std::string good = ButtonFile("good.xml", "Good", 0, 0, 0.2f, 0.2f, "Clicked");
  const std::string other = ButtonFile("other.xml", "Other", 0, 0, 0.2f, 0.2f, "Clicked");
  const std::string unknown = Widget("unknown.xml", "window", Base("Lower", 0, 0, 1, 1));
  const std::string full = ReadFile(good);
  const std::string cut = files.File("cut.xml");
  // Half of a good file exists and starts correctly, so it gets past the "not found" check and
  // fails only while being read.
  WriteText(cut, full.substr(0, full.size() / 2));
  const std::string missing = files.File("missing.xml");
  // The bad files stand between two good ones. "Other" comes last, so it appears only if loading
  // goes on after each of the three failures.
  DREV::Cog* cog = Holder(WindowFile("win.xml", "Win", {good, missing, unknown, cut, other}));
  auto* win = static_cast<DREV::Window*>(Comp(cog)->GetRoot());
  ASSERT_NE(win, nullptr);
  EXPECT_THAT(ChildNames(win), ElementsAre("Good", "Other"));
  // Looks for a part of a report, so a report may hold more text around the path than is given
  // here.
  auto reported = [&](const std::string& text) {
    for (const std::string& r : reports)
      if (r.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(reported("Widget File Not Found: " + missing));
  EXPECT_TRUE(reported("Wacky Widget Failure: " + unknown));
  EXPECT_TRUE(reported(cut));
  EXPECT_TRUE(LoggedText("Widget File Not Loaded: " + cut));
  // A component whose file is missing just has no tree, and says nothing.
  reports.clear();
  DREV::Cog* none = Holder(files.File("nothing.xml"));
  EXPECT_EQ(Comp(none)->GetRoot(), nullptr);
  EXPECT_TRUE(reports.empty());
  Frame();
}

TEST_F(GuiTest, FolderChildrenLoadInNameOrderWithoutTheWindowItself) {
  const std::string dir = files.File("Menu");
  std::filesystem::create_directories(dir);
  // Written as c, a, B and expected as a, B, c. Neither the order of writing nor a plain byte
  // order, which puts "B" before "a", would pass, so the sorting has to ignore case.
  for (const char* n : {"c", "a", "B"}) ButtonFile(std::string("Menu/") + n + ".xml", n, 0, 0, 0.1f, 0.1f, "Clicked");
  std::string root = WindowFile("Menu/Root.xml", "Root", {});
  // The same window, taking its children from its own folder.
  std::string text = ReadFile(root);
  const std::string empty = "<string name=\"FileFolder\"></string>";
  // This needs the exact empty element in the written file. If WindowFile wrote it differently,
  // find would give npos and replace would throw, so the test cannot go on with an unchanged file.
  text.replace(text.find(empty), empty.size(), "<string name=\"FileFolder\">" + dir + "</string>");
  WriteText(root, text);
  DREV::Cog* cog = Holder(root);
  auto* win = static_cast<DREV::Window*>(Comp(cog)->GetRoot());
  ASSERT_NE(win, nullptr);
  // Root.xml lies in the folder it reads, yet it is not among its own children.
  EXPECT_THAT(ChildNames(win), ElementsAre("a", "B", "c"));
}

TEST_F(GuiTest, AFolderThatIncludesItselfIsReportedNotFollowed) {
  const std::string one = files.File("One"), two = files.File("Two");
  std::filesystem::create_directories(one);
  std::filesystem::create_directories(two);
  // Writes a window with no children and then points its FileFolder at the given folder, returning
  // the path so that the outermost window can be loaded.
  auto folderWindow = [&](const std::string& file, const std::string& name, const std::string& folder) {
    std::string path = WindowFile(file, name, {});
    std::string text = ReadFile(path);
    const std::string empty = "<string name=\"FileFolder\"></string>";
    text.replace(text.find(empty), empty.size(), "<string name=\"FileFolder\">" + folder + "</string>");
    WriteText(path, text);
    return path;
  };
  // The loop is One/Root.xml, which reads Two, whose Sub.xml reads One again. There the loader
  // meets Leaf.xml, which it takes, and Root.xml, which is already being loaded and is skipped
  // with a log line.
  const std::string root = folderWindow("One/Root.xml", "Root", two);
  folderWindow("Two/Sub.xml", "Sub", one);
  ButtonFile("One/Leaf.xml", "Leaf", 0, 0, 0.1f, 0.1f, "Clicked");
  DREV::Cog* cog = Holder(root);
  auto* win = static_cast<DREV::Window*>(Comp(cog)->GetRoot());
  ASSERT_NE(win, nullptr);
  ASSERT_THAT(ChildNames(win), ElementsAre("Sub"));
  auto* sub = static_cast<DREV::Window*>(win->Child(0));
  // Only the repeated file is left out. Its neighbour in the same folder still loads, so the loop
  // costs Sub nothing else.
  EXPECT_THAT(ChildNames(sub), ElementsAre("Leaf"));
  EXPECT_TRUE(LoggedText("Widget file includes itself, not loaded again: "));
}

TEST_F(GuiTest, WidgetFilesReadBackAsWritten) {
  // Neighbouring fields mostly get different numbers, so that two of them swapped in reading or
  // saving would show. The text holds an escaped ampersand, which must be decoded on reading and
  // escaped again on saving.
  const std::string file =
      Widget("box.xml", "TextBox",
             Base("Box", 0.25f, -0.5f, 0.75f, 0.125f, 1, 4) + Rect("TextureRect", 1, 2, 3, 4) +
                 "<texture name=\"Background\"></texture>\n" + ColorText("FontColor", 1, 0, 0, 1) +
                 "<int name=\"FontAlign\">3</int>\n<int name=\"Font\">0</int>\n"
                 "<real name=\"FontScale\">0.75</real>\n<bool name=\"ReadOnly\">false</bool>\n"
                 "<bool name=\"SlicedBack\">true</bool>\n<string name=\"Text\">a &amp; b</string>\n"
                 "<string name=\"ReturnCommand\">Typed</string>\n"
                 "<string name=\"KeyEnterCommand\"></string>\n"
                 "<vector name=\"startOffset\">\n<real name=\"x\">1</real>\n<real name=\"y\">2</real>\n"
                 "<real name=\"z\">3</real>\n</vector>\n<bool name=\"DropShadow\">false</bool>\n");
  DREV::Widget* w = DREV::WidgetComp::LoadWidget(file, nullptr);
  ASSERT_NE(w, nullptr);
  auto* box = static_cast<DREV::TextBox*>(w);
  EXPECT_EQ(box->Text, "a & b");
  // The rectangle was written as 1, 2, 3, 4 and right is 3, so the order is left, top, right,
  // bottom.
  EXPECT_EQ(box->TextureRect.right, 3);
  EXPECT_FLOAT_EQ(box->FontScale, 0.75f);
  EXPECT_EQ(box->DrawOrder, 4);
  ASSERT_TRUE(DREV::WidgetComp::SaveWidgetFile(w, files.File("box2.xml")));
  // The second widget comes from the saved file alone. It is compared with the literal values and
  // not with the first widget, so an error made alike in both would still be seen.
  DREV::Widget* back = DREV::WidgetComp::LoadWidget(files.File("box2.xml"), nullptr);
  ASSERT_NE(back, nullptr);
  auto* b2 = static_cast<DREV::TextBox*>(back);
  EXPECT_EQ(b2->Text, "a & b");
  EXPECT_EQ(b2->Name, "Box");
  EXPECT_EQ(b2->Align, 1);
  EXPECT_FLOAT_EQ(b2->scrPosition.x, 0.25f);
  EXPECT_FLOAT_EQ(b2->scrSize.y, 0.125f);
  EXPECT_EQ(b2->TextureRect.top, 2);
  EXPECT_FALSE(b2->ReadOnly);
  EXPECT_TRUE(b2->SlicedBack);
  EXPECT_FLOAT_EQ(b2->startOffset.z, 3);
  EXPECT_FLOAT_EQ(b2->FontColor.g, 0);
  EXPECT_EQ(ReadFile(file).size() > 0, true);
  delete w;
  delete back;
}

TEST_F(GuiTest, NamedFunctionsOpenCloseAndDescribeWindows) {
  const std::string a = WindowFile("a.xml", "A", {});
  const std::string b = WindowFile("b.xml", "B", {});
  DREV::Cog* cog = Holder(WindowFile("root.xml", "Root", {a, b}));
  auto* root = static_cast<DREV::Window*>(Comp(cog)->GetRoot());
  // The answer comes back in the same arguments that carried the parameters, so they are rewound
  // before the first one is read. For functions without an answer the returned string means
  // nothing and is ignored.
  auto call = [&](const std::string& fn, DREV::ArgumentCursor args) {
    cog->CallFunction(fn, args);
    args.SeekStart();
    return args.Count() ? args.PopString() : std::string();
  };
  // Values go in with their C++ types, which is why names are wrapped in std::string and why
  // int32_t(0) further down counts as a wrong type where false is right.
  auto args = [](auto... v) { return DREV::ArgumentBuffer::AcquireWith(v...); };
  call("OpenWindow", args(std::string("B"), false));
  EXPECT_EQ(call("GetCurrentWindow", DREV::ArgumentBuffer::Acquire()), "B");
  // The second argument decides what becomes of the window open so far: with true, B is hidden and
  // remembered as the previous one.
  call("OpenWindow", args(std::string("A"), true));
  EXPECT_FALSE(root->Child(1)->IsActive());  // B hidden
  EXPECT_TRUE(root->Child(0)->IsActive());
  EXPECT_EQ(call("GetCurrentWindow", DREV::ArgumentBuffer::Acquire()), "A");
  EXPECT_EQ(Comp(cog)->GetPreviousWindow(), "B");
  // Closing a window that is not the current one leaves the current one alone.
  call("CloseWindow", args(std::string("B")));
  EXPECT_EQ(call("GetCurrentWindow", DREV::ArgumentBuffer::Acquire()), "A");
  call("CloseWindow", args(std::string("A")));
  // Closing the current window leaves none. The previous one, B, does not step in.
  EXPECT_EQ(call("GetCurrentWindow", DREV::ArgumentBuffer::Acquire()), "");
  EXPECT_EQ(call("GetDescription", args(std::string("B"))), "tip of B");
  EXPECT_EQ(call("GetDescription", args(std::string("nobody"))), "");
  // A message to a child of a hidden window still reaches it; "show" in capitals shows.
  call("Message", args(std::string("A"), std::string("SHOW"), std::string("")));
  EXPECT_TRUE(root->Child(0)->IsActive());
  call("SetActive", args(false));
  EXPECT_FALSE(Comp(cog)->IsActive);
  call("Activate", DREV::ArgumentBuffer::Acquire());
  EXPECT_TRUE(Comp(cog)->IsActive);
  // Wrong argument types do nothing.
  call("SetActive", args(int32_t(0)));
  EXPECT_TRUE(Comp(cog)->IsActive);
}

TEST_F(GuiTest, EditModeMovesAWidgetAndSavesItsFile) {
  const std::string b = ButtonFile("edit-button.xml", "Edit", 0, 0, 0.5f, 0.5f, "Clicked");
  const std::string rootFile = WindowFile("edit-root.xml", "Root", {b});
  DREV::Cog* cog = Holder(rootFile);
  auto* root = static_cast<DREV::Window*>(Comp(cog)->GetRoot());
  auto* button = static_cast<DREV::Button*>(root->Child(0));
  Frame();
  DREV::Console::Instance().Execute("EditMode 1");
  EXPECT_TRUE(LoggedText("Edit Mode: Move"));
  MoveTo(400, 300);
  Press();
  EXPECT_EQ(gui->GetGrabbedWidget(), button);
  MoveTo(480, 300);
  // One unit is 400 pixels on this 800 by 600 screen, so the 80 pixels from 400 to 480 are 0.2.
  EXPECT_NEAR(button->scrPosition.x, 0.2f, 1e-5f);
  gui->OnKey(1);  // Up by one pixel
  // The height of 600 pixels spans 1.5 units, so a pixel is 0.0025, the same as across. The key
  // works while the button is still held.
  EXPECT_NEAR(button->scrPosition.y, 1.5f / 600, 1e-6f);
  Release();
  EXPECT_EQ(gui->GetGrabbedWidget(), nullptr);
  EXPECT_TRUE(sPosted.empty());  // edit mode presses grab, they do not post
  DREV::Console::Instance().Execute("SaveWidgets");
  EXPECT_TRUE(LoggedText("Saving Widgets.."));
  // Read afresh from the button's own file, which shows that saving went back to the path it was
  // loaded from.
  DREV::Widget* saved = DREV::WidgetComp::LoadWidget(b, nullptr);
  ASSERT_NE(saved, nullptr);
  EXPECT_NEAR(saved->scrPosition.x, 0.2f, 1e-5f);
  delete saved;
  // Mode 5 cycles the alignment once per update with movement.
  gui->SetEditMode(5);
  MoveTo(480, 300);
  Press();
  // Starts at 481, one pixel past the press, so the first of the three moves is a real movement as
  // well.
  for (int i = 0; i < 3; ++i) MoveTo(481.0f + float(i), 300);
  EXPECT_EQ(button->Align, 1);
  Release();
  gui->SetEditMode(0);
  Click(481, 300);
  // The list was not cleared during the test, so a single entry also shows that neither of the two
  // edit mode presses posted.
  EXPECT_THAT(PostedNames(), ElementsAre("Clicked"));
}

TEST_F(GuiTest, ScriptFileRunsWhenAttached) {
  const std::string script = files.File("hello.lua");
  WriteText(script, "D.Mes(\"widget script ran\")\n");
  // The script system has to be running before the cog's Init, because the script has already run
  // when Init returns. ScriptFile is likewise set between Allocate and Init.
  DREV::ScriptSystem::Instance().Init();
  DREV::Cog* cog = DREV::CogManager::Instance().Allocate(kArchetype);
  Comp(cog)->ScriptFile = script;
  cog->Init();
  EXPECT_TRUE(LoggedText("widget script ran"));
  // The script system is one shared instance, so it is closed again before other tests run.
  DREV::ScriptSystem::Instance().Close();
}

}  // namespace
