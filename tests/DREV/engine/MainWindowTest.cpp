/*
 * Exercises MainWindow on SDL's dummy video driver, so no display is needed. The fixture creates
 * the window before a test and destroys it afterwards, so listeners and sizes do not carry over.
 * The key tests register small listeners that write to one shared list and may remove themselves
 * or each other in the middle of a dispatch; the rest check client sizes, the splash state and the
 * system description.
 */
#include <stdlib.h>
#include <gtest/gtest.h>

#include <vector>

#include "DREV/base/KeyListener.h"
#include "DREV/base/Log.h"
#include "DREV/engine/MainWindow.h"
#include "platform/window/NativeWindows.h"

namespace {

// Windows without a display: SDL's dummy driver.
class WindowObject : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before Create, since SDL picks its video driver when video starts. The 1
    // replaces a value already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    window = DREV::MainWindow::Create();
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override { DREV::MainWindow::Destroy(); }
  DREV::MainWindow* window = nullptr;
};

struct Listener : DREV::KeyListener {
  std::vector<int>* log;
  int id;
  DREV::MainWindow* removeFrom = nullptr;
  DREV::KeyListener* removeOther = nullptr;
  Listener(std::vector<int>* l, int i) : log(l), id(i) {}
  void OnKey(int code) override {
    // One number tells who heard what: listener 2 with key 5 gives 2005. It is written before the
    // removal, so the call in which a listener removes itself is recorded too.
    log->push_back(id * 1000 + code);
    if (removeFrom) removeFrom->RemoveKeyListener(removeOther ? removeOther : this);
  }
};

TEST_F(WindowObject, ListenersGetKeysInRegistrationOrder) {
  std::vector<int> log;
  Listener a(&log, 1), b(&log, 2);
  window->DispatchKey(13);  // nobody listening: dropped
  window->AddKeyListener(&a);
  window->AddKeyListener(&b);
  window->DispatchKey(-45);
  EXPECT_EQ(log, (std::vector<int>{1000 - 45, 2000 - 45}));
}

// a drops out while key 5 is being handed round. A walk by plain index over the shortened list
// would then skip b, which must still get 5; key 6 reaches b and c alone.
TEST_F(WindowObject, ListenerRemovingItselfDoesNotHideTheKeyFromTheNext) {
  std::vector<int> log;
  Listener a(&log, 1), b(&log, 2), c(&log, 3);
  a.removeFrom = window;
  window->AddKeyListener(&a);
  window->AddKeyListener(&b);
  window->AddKeyListener(&c);
  window->DispatchKey(5);
  window->DispatchKey(6);
  EXPECT_EQ(log, (std::vector<int>{1005, 2005, 3005, 2006, 3006}));
}

TEST_F(WindowObject, ListenerRemovedByAnotherIsNotCalledAgain) {
  std::vector<int> log;
  Listener a(&log, 1), b(&log, 2);
  a.removeFrom = window;
  a.removeOther = &b;  // e.g. a text box closed by the GUI
  window->AddKeyListener(&a);
  window->AddKeyListener(&b);
  window->DispatchKey(9);
  EXPECT_EQ(log, (std::vector<int>{1009}));
}

TEST_F(WindowObject, RemovingKeepsTheOrderOfTheRest) {
  std::vector<int> log;
  Listener a(&log, 1), b(&log, 2), c(&log, 3), stranger(&log, 4);
  window->AddKeyListener(&a);
  window->AddKeyListener(&b);
  window->AddKeyListener(&c);
  // Never added, so removing it must leave the list as it is.
  window->RemoveKeyListener(&stranger);
  window->RemoveKeyListener(&b);
  window->DispatchKey(1);
  EXPECT_EQ(log, (std::vector<int>{1001, 3001}));
}

TEST_F(WindowObject, ResizeClientKeepsTheSizeForNonPositiveValues) {
  int w = 0, h = 0;
  ASSERT_TRUE(window->GetClientSize(&w, &h));
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  const struct {
    int x, y, w, h;
  } cases[] = {{0, 0, 800, 600},    {0, 700, 800, 600},     {640, 0, 800, 600},
               {-5, 480, 800, 600}, {1024, 768, 1024, 768}, {320, -1, 1024, 768}};
  // Sizes carry over from row to row. One bad side rejects the whole call, so 640 x 0 leaves 800 x
  // 600 and not 640 x 600, and 320 x -1 leaves the 1024 x 768 set just before.
  for (const auto& c : cases) {
    window->ResizeClient(c.x, c.y);
    ASSERT_TRUE(window->GetClientSize(&w, &h));
    EXPECT_EQ(w, c.w) << c.x << "x" << c.y;
    EXPECT_EQ(h, c.h) << c.x << "x" << c.y;
  }
}

// Sizes beyond the display are cut to it, each side on its own, and the cut is logged.
TEST_F(WindowObject, ResizeClientKeepsTheWindowWithinTheDisplay) {
  int mw = 0, mh = 0;
  ASSERT_TRUE(plat::PrimaryMonitorSize(&mw, &mh));
  struct Sink : DREV::LogSink {
    std::vector<std::string> lines;
    void Write(std::string text, int type) override { lines.push_back(std::to_string(type) + " " + text); }
    void Close() override {}
  } sink;
  DREV::SetLogSink(&sink);
  const struct {
    int x, y, w, h;
    // A size equal to the display fits, so the last row is neither cut nor logged.
    bool logged;
  } cases[] = {{32767, 32767, mw, mh, true},
               {100000, 200, mw, 200, true},
               {300, 100000, 300, mh, true},
               {mw, mh, mw, mh, false}};
  for (const auto& c : cases) {
    sink.lines.clear();
    window->ResizeClient(c.x, c.y);
    int w = 0, h = 0;
    ASSERT_TRUE(window->GetClientSize(&w, &h));
    EXPECT_EQ(w, c.w) << c.x << "x" << c.y;
    EXPECT_EQ(h, c.h) << c.x << "x" << c.y;
    std::vector<std::string> expected;
    if (c.logged) {
      expected.push_back("3 Window size " + std::to_string(c.x) + " x " + std::to_string(c.y) +
                         " does not fit the display; using " + std::to_string(c.w) + " x " + std::to_string(c.h));
    }
    EXPECT_EQ(sink.lines, expected);
  }
  // The sink is a local of this test, so it is taken off before it goes out of scope.
  DREV::SetLogSink(nullptr);
}

TEST_F(WindowObject, SplashUntilTheMainWindowShows) {
  EXPECT_TRUE(window->IsSplashShown());
  EXPECT_EQ(DREV::MainWindow::Create(), window);  // one window object
  window->ShowMain();
  EXPECT_FALSE(window->IsSplashShown());
  window->SetFullscreenStyle(true);
  window->SetFullscreenStyle(false);
  EXPECT_TRUE(window->PumpMessage());
}

TEST_F(WindowObject, MachineDescriptionIsFilled) {
  DREV::SystemInfo info;
  window->GetSystemInfo(info);
  EXPECT_FALSE(info.userName.empty());
  EXPECT_EQ(info.operatingSystem, window->GetOSName());
  EXPECT_NE(info.availableMemory.find(" KBs"), std::string::npos);
  EXPECT_FALSE(info.clockSpeed.empty());
  EXPECT_FALSE(info.startTime.empty());
}

}  // namespace
