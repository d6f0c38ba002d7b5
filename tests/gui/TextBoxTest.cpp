// Typing into a text box: focus by press (one box at a time), cursor moves, insertions and
// deletions with the posted text, Return, read-only boxes, keys kept from the console, and texts
// set from outside.
#include <gmock/gmock.h>

#include <stdlib.h>

#include "DREV/console/Console.h"
#include "DREV/engine/MainWindow.h"
#include "gui/widgets/TextBox.h"
#include "gui/widgets/Window.h"
#include "support/GuiFixture.h"

using namespace drevtest;
using ::testing::ElementsAre;

namespace {

class TextBoxTest : public GuiTest {
 protected:
  DREV::TextBox* Box(const char* name, float y, bool readOnly = false) {
    if (!root) {
      cog = Holder(WindowFile("root.xml", "Root", {}));
      root = static_cast<DREV::Window*>(Comp(cog)->GetRoot());
    }
    auto* b = new DREV::TextBox;
    b->Name = name;
    b->scrPosition = DREV::Vector3{0, y, 0};
    b->scrSize = DREV::Vector3{1, 0.2f, 0};
    b->ReadOnly = readOnly;
    b->KeyEnterCommand = "Typed";
    b->ReturnCommand = "Typed";
    b->SetOwner(cog);
    root->AddChild(b);
    b->Init(gui);
    return b;
  }
  void Keys(DREV::TextBox* b, const std::vector<int>& codes) {
    for (int c : codes) b->OnKey(c);
  }
  void PressOn(DREV::TextBox* b, int dx) {
    const DREV::Rect r = b->GetScreenRect();
    Click(float(r.left + dx), float(r.top + 2));
  }
  DREV::Cog* cog = nullptr;
  DREV::Window* root = nullptr;
};

struct KeyCase {
  const char* name;
  const char* start;
  int cursor;  // where the second press puts it (in characters)
  std::vector<int> keys;
  const char* text;
  int cursorAfter;
  int posts;
};

TEST_F(TextBoxTest, KeysEditAtTheCursor) {
  const KeyCase cases[] = {
      {"type_at_end", "ab", -1, {'c', 'd'}, "abcd", 4, 2},
      {"insert_in_middle", "abcd", 2, {'X'}, "abXcd", 3, 1},
      {"backspace", "abcd", 2, {8}, "acd", 1, 1},
      {"backspace_at_start_posts_nothing", "abcd", 0, {8}, "abcd", 0, 0},
      {"delete_at_end_still_posts", "abcd", -1, {5}, "abcd", 4, 1},
      {"delete_under_cursor", "abcd", 1, {5}, "acd", 1, 1},
      {"arrows", "abcd", -1, {4, 4, 'Z', 3, 3, 3}, "abZcd", 5, 1},
      {"unprintable_ignored", "ab", -1, {1, 2, 6, 7, 9, 27, 211, 0x7F, -60}, "ab", 2, 0},
  };
  for (const KeyCase& c : cases) {
    sPosted.clear();
    DREV::TextBox* b = Box(c.name, 0.5f);
    b->Text = c.start;
    Frame();
    PressOn(b, 2);  // the first press takes the focus and puts the cursor at the end
    ASSERT_TRUE(b->HasFocus()) << c.name;
    EXPECT_EQ(b->GetCursor(), int(std::string(c.start).size())) << c.name;
    if (c.cursor >= 0) {
      PressOn(b, 8 * c.cursor + 1);
      EXPECT_EQ(b->GetCursor(), c.cursor) << c.name;
    }
    Keys(b, c.keys);
    EXPECT_EQ(b->Text, c.text) << c.name;
    EXPECT_EQ(b->GetCursor(), c.cursorAfter) << c.name;
    EXPECT_EQ(int(sPosted.size()), c.posts) << c.name;
    if (!sPosted.empty()) { EXPECT_THAT(sPosted.back().values, ElementsAre(c.text)) << c.name; }
    root->SetActive(true);
    b->SetActive(false);  // out of the way of the next case
  }
}

TEST_F(TextBoxTest, ReturnPostsAndDropsTheFocusWhichBelongsToOneBox) {
  DREV::TextBox* a = Box("A", 0.5f);
  DREV::TextBox* b = Box("B", -0.5f);
  Frame();
  PressOn(a, 2);
  EXPECT_TRUE(a->HasFocus());
  PressOn(b, 2);
  EXPECT_FALSE(a->HasFocus());
  EXPECT_TRUE(b->HasFocus());
  Keys(a, {'x'});
  Keys(b, {'h', 'i'});
  EXPECT_EQ(a->Text, "");
  EXPECT_EQ(b->Text, "hi");
  sPosted.clear();
  Keys(b, {13});
  EXPECT_FALSE(b->HasFocus());
  ASSERT_EQ(sPosted.size(), 1u);
  EXPECT_THAT(sPosted[0].values, ElementsAre("hi"));
  Keys(b, {'!'});
  EXPECT_EQ(b->Text, "hi");
  // A press outside also drops it.
  PressOn(a, 2);
  Click(5, 5);
  EXPECT_EQ(DREV::TextBox::Focused(), nullptr);
}

// Keys go through the main window as in the program, the console listening first.
TEST_F(TextBoxTest, KeysAFocusedBoxTakesNeverReachTheConsole) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  DREV::MainWindow* window = DREV::MainWindow::Create();
  ASSERT_NE(window, nullptr);
  DREV::Console& console = DREV::Console::Instance();
  if (console.InputActive()) console.OnKey(13);
  window->AddKeyListener(&console);
  DREV::TextBox* b = Box("B", 0);
  DREV::TextBox* shown = Box("Shown", -0.5f, true);
  Frame();
  auto send = [&](const std::string& keys) {
    for (char c : keys) window->DispatchKey(c == '\n' ? 13 : c);
  };
  sPosted.clear();
  for (const char* entry : {"abc", "def", "ghi"}) {
    PressOn(b, 2);
    ASSERT_TRUE(b->HasFocus()) << entry;
    send(std::string(entry) + "\n");
    EXPECT_FALSE(console.InputActive()) << entry;
    EXPECT_EQ(console.GetInputLine(), "") << entry;
    EXPECT_FALSE(LoggedText(std::string("Invalid Command: ") + entry)) << entry;
    b->Text.clear();
  }
  ASSERT_EQ(sPosted.size(), 12u);  // three letters and Return each
  EXPECT_THAT(sPosted[7].values, ElementsAre("def"));
  // Unfocused, or focused but read-only, the box takes nothing: Return opens the console line.
  PressOn(shown, 2);
  ASSERT_TRUE(shown->HasFocus());
  send("\nls");
  EXPECT_TRUE(console.InputActive());
  EXPECT_EQ(console.GetInputLine(), "ls");
  // While the line is open it has every key, even with a box focused.
  PressOn(b, 2);
  ASSERT_TRUE(b->HasFocus());
  send("x");
  EXPECT_EQ(b->Text, "");
  EXPECT_EQ(console.GetInputLine(), "lsx");
  window->DispatchKey(8);
  window->DispatchKey(8);
  window->DispatchKey(8);
  window->DispatchKey(13);
  EXPECT_FALSE(console.InputActive());
  EXPECT_TRUE(b->HasFocus()) << "the Return was the console's";
  // The back-quote reaches the console past a focused box and opens the line; closed again,
  // the box types once more.
  window->DispatchKey(96);
  EXPECT_TRUE(console.Visible());
  EXPECT_TRUE(console.InputActive());
  send("y");
  EXPECT_EQ(console.GetInputLine(), "y");
  EXPECT_EQ(b->Text, "");
  window->DispatchKey(96);
  EXPECT_FALSE(console.Visible());
  EXPECT_FALSE(console.InputActive());
  send("z");
  EXPECT_EQ(b->Text, "z");
  EXPECT_EQ(console.GetInputLine(), "y");
  window->DispatchKey(8);
  Click(5, 5);
  window->DispatchKey(8);
  EXPECT_EQ(console.GetInputLine(), "y");
  // The line is left empty for the tests after this one.
  window->DispatchKey(13);
  window->DispatchKey(8);
  window->DispatchKey(13);
  EXPECT_FALSE(console.InputActive());
  window->RemoveKeyListener(&console);
  DREV::MainWindow::Destroy();
}

TEST_F(TextBoxTest, ReadOnlyBoxIgnoresKeysButTakesSetText) {
  DREV::TextBox* b = Box("B", 0, true);
  Frame();
  PressOn(b, 2);
  EXPECT_TRUE(b->HasFocus());
  Keys(b, {'a'});
  EXPECT_EQ(b->Text, "");
  root->Message("B", "SETTEXT", "set");
  EXPECT_EQ(b->Text, "set");
  root->SetGuiText("B", " more", -1);
  EXPECT_EQ(b->Text, "set more");
  root->SetGuiText("B", "fresh", 5);
  EXPECT_EQ(b->Text, "fresh");
  EXPECT_EQ(b->GetEffectKind(), 5);
  root->SetGuiText("B", "plain", 0);
  EXPECT_EQ(b->GetEffectKind(), 0);
  root->Message("B", "hide", "");
  EXPECT_TRUE(b->IsActive());
}

TEST_F(TextBoxTest, SetTextKeepsTheCursorInsideTheText) {
  DREV::TextBox* b = Box("B", 0);
  b->Text = "a long line";
  Frame();
  PressOn(b, 2);
  EXPECT_EQ(b->GetCursor(), 11);
  root->Message("B", "settext", "ab");
  EXPECT_EQ(b->GetCursor(), 2);
  Keys(b, {8, 8, 8});
  EXPECT_EQ(b->Text, "");
  // Over-long texts are kept whole; what is posted is cut to its slot.
  std::string longText(300, 'x');
  root->Message("B", "settext", longText);
  sPosted.clear();
  PressOn(b, 2);
  Keys(b, {'y'});
  ASSERT_EQ(sPosted.size(), 1u);
  EXPECT_EQ(sPosted[0].values[0].size(), size_t(DREV::kMaxStringChars));
  Frame();  // drawing a text longer than a batch draws its start, nothing overruns
}

}  // namespace
