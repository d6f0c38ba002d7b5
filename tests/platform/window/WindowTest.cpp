/*
 * Pushes hand-made SDL events into the queue and checks what one pump makes of them. NativeWindows
 * turns them into a list of WindowEvent values, while MainWindow hands key codes to its listeners,
 * remembers the mouse buttons and returns false from PumpMessage once a close or quit has come.
 * Observers stand beside both and receive the raw SDL events. The queue, the observers and the
 * main window are shared by the process, so the tests drain, remove or destroy what they used.
 */
#include <SDL.h>
#include <stdlib.h>
#include <gtest/gtest.h>

#include <vector>

#include "DREV/base/KeyListener.h"
#include "DREV/engine/MainWindow.h"
#include "platform/window/EventObservers.h"
#include "platform/window/NativeWindows.h"

namespace {

// Windows without a display: SDL's dummy driver (no OpenGL there).
class WindowTest : public ::testing::Test {
 protected:
  // SDL reads this variable when its video part starts, so it must be set before a test creates a
  // window. The 1 replaces a value set outside.
  void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
};

void PushText(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  // SDL_PushEvent returns 1 for a queued event, 0 for one that a filter dropped and a negative
  // value on error. A failed ASSERT leaves this helper but not the test that called it.
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void PushKey(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void PushButton(Uint8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void PushClose(SDL_Window* w) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  // SDL gives no window the id 0, so a null window makes a close event that belongs to none.
  e.window.windowID = w ? SDL_GetWindowID(w) : 0;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST_F(WindowTest, CreatesHiddenMainWindowAndShownSplash) {
  plat::NativeWindows w;
  w.Create({"Main", 50, 50, 800, 600}, {"Splash", 10, 10, 256, 265}, DREV_DATA_DIR "/ZorblinLoading.bmp");
  ASSERT_NE(w.Main(), nullptr);
  ASSERT_NE(w.Splash(), nullptr);
  EXPECT_TRUE(w.SplashPictureLoaded());
  EXPECT_STREQ(SDL_GetWindowTitle(w.Main()), "Main");
  // The main window stays hidden while the splash is up; ShowMain swaps the two.
  EXPECT_FALSE(SDL_GetWindowFlags(w.Main()) & SDL_WINDOW_SHOWN);
  EXPECT_TRUE(SDL_GetWindowFlags(w.Splash()) & SDL_WINDOW_SHOWN);
  EXPECT_TRUE(SDL_GetWindowFlags(w.Splash()) & SDL_WINDOW_BORDERLESS);
  int cw = 0, ch = 0;
  ASSERT_TRUE(w.GetClientSize(&cw, &ch));
  EXPECT_EQ(cw, 800);
  EXPECT_EQ(ch, 600);

  w.ShowMain();
  EXPECT_TRUE(SDL_GetWindowFlags(w.Main()) & SDL_WINDOW_SHOWN);
  EXPECT_FALSE(SDL_GetWindowFlags(w.Splash()) & SDL_WINDOW_SHOWN);
  w.ResizeClient(640, 480);
  ASSERT_TRUE(w.GetClientSize(&cw, &ch));
  EXPECT_EQ(cw, 640);
  EXPECT_EQ(ch, 480);
}

// A picture that cannot be loaded does not stop the splash window from being made, and Create
// still goes through.
TEST_F(WindowTest, MissingSplashPictureLeavesSplashBlank) {
  plat::NativeWindows w;
  w.Create({"Main", 50, 50, 800, 600}, {"Splash", 10, 10, 256, 265}, "NoSuchPicture.bmp");
  EXPECT_NE(w.Splash(), nullptr);
  EXPECT_FALSE(w.SplashPictureLoaded());
}

TEST_F(WindowTest, OnePumpDrainsEveryPendingEvent) {
  plat::NativeWindows w;
  w.Create({"Main", 50, 50, 800, 600}, {"Splash", 10, 10, 256, 265}, "none.bmp");
  std::vector<plat::WindowEvent> out;
  w.Pump(out);  // whatever creating the windows queued
  out.clear();

  std::vector<Uint32> seen;
  // Added after the first pump, so seen holds none of the events that came from creating the
  // windows.
  int id = plat::AddEventObserver([&](const SDL_Event& e) { seen.push_back(e.type); });
  // The literal is split because an "a" right after \xA9 would be read as one more hex digit. This
  // single text event gives two keys, -23 for é and 97 for a.
  PushText(
      "\xC3\xA9"
      "a");
  PushKey(SDLK_F11);
  PushKey(SDLK_a);
  PushButton(SDL_BUTTON_LEFT, true);
  PushButton(SDL_BUTTON_MIDDLE, true);
  PushButton(SDL_BUTTON_RIGHT, false);
  PushClose(w.Main());
  w.Pump(out);
  // The observer writes into seen by reference, so it must be gone before seen is.
  plat::RemoveEventObserver(id);

  // Seven events went in and six come out: two from the text, then one each from F11, left down,
  // right up and the close. The "a" key press gives nothing because its character arrives as text,
  // and the middle button is ignored.
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0].type, plat::WindowEvent::KEY);
  EXPECT_EQ(out[0].code, -23);
  EXPECT_EQ(out[1].code, 97);
  EXPECT_EQ(out[2].type, plat::WindowEvent::KEY);
  EXPECT_EQ(out[2].code, 211);
  EXPECT_EQ(out[3].type, plat::WindowEvent::BUTTON_DOWN);
  EXPECT_EQ(out[3].code, plat::WindowEvent::LEFT);
  EXPECT_EQ(out[4].type, plat::WindowEvent::BUTTON_UP);
  EXPECT_EQ(out[4].code, plat::WindowEvent::RIGHT);
  EXPECT_EQ(out[5].type, plat::WindowEvent::CLOSE);
  // Observers see every raw event, also those the window ignores.
  std::vector<Uint32> expected = {SDL_TEXTINPUT,       SDL_KEYDOWN,       SDL_KEYDOWN,    SDL_MOUSEBUTTONDOWN,
                                  SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_WINDOWEVENT};
  EXPECT_EQ(seen, expected);

  out.clear();
  w.Pump(out);
  EXPECT_TRUE(out.empty());
}

// The first observer leaves the list in the middle of a notification. The second must still get
// that same event, and then gets the next one alone, which gives 1, 2, 2.
TEST_F(WindowTest, ObserverRemovingItselfLeavesTheNextOneItsEvent) {
  std::vector<int> calls;
  // Declared ahead and captured by reference, because the id is not known until AddEventObserver
  // returns.
  int first = 0;
  first = plat::AddEventObserver([&](const SDL_Event&) {
    calls.push_back(1);
    plat::RemoveEventObserver(first);
  });
  int second = plat::AddEventObserver([&](const SDL_Event&) { calls.push_back(2); });
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  // Called directly, so the event does not pass through SDL's queue and no window is needed.
  plat::NotifyEventObservers(e);
  plat::NotifyEventObservers(e);
  plat::RemoveEventObserver(second);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

struct Recorder : DREV::KeyListener {
  std::vector<int> codes;
  void OnKey(int code) override { codes.push_back(code); }
};

TEST_F(WindowTest, MainWindowPumpDeliversKeysButtonsAndClose) {
  DREV::MainWindow* window = DREV::MainWindow::Create();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(DREV::GetMainWindowHandle(), nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(DREV::GetMainWindowHandle()), "Base Zorblins");
  // Takes out whatever creating the window queued, and shows that a pump without a close returns
  // true.
  EXPECT_TRUE(window->PumpMessage());

  Recorder r;
  window->AddKeyListener(&r);
  PushKey(SDLK_UP);
  PushText("\xE2\x82\xAC!");
  PushButton(SDL_BUTTON_LEFT, true);
  PushButton(SDL_BUTTON_RIGHT, true);
  EXPECT_TRUE(window->PumpMessage());
  // The Up key gives 1, the euro sign is byte 0x80 and so -128 as a signed value, and "!" is 33.
  // Mouse buttons do not reach key listeners.
  EXPECT_EQ(r.codes, (std::vector<int>{1, -128, 33}));
  EXPECT_TRUE(window->IsLeftButtonDown());
  EXPECT_TRUE(window->IsRightButtonDown());
  // Just the left button is released; the right one must still count as down, so button state
  // lasts from one pump to the next.
  PushButton(SDL_BUTTON_LEFT, false);
  EXPECT_TRUE(window->PumpMessage());
  EXPECT_FALSE(window->IsLeftButtonDown());
  EXPECT_TRUE(window->IsRightButtonDown());

  // The close is seen by this pump, and the window keeps reporting it.
  PushClose(DREV::GetMainWindowHandle());
  EXPECT_FALSE(window->PumpMessage());
  EXPECT_FALSE(window->PumpMessage());
  // The listener lives on this test's stack, so the window must let go of it before the test
  // returns.
  window->RemoveKeyListener(&r);
  DREV::MainWindow::Destroy();
  EXPECT_EQ(DREV::GetMainWindowHandle(), nullptr);
  EXPECT_EQ(DREV::MainWindow::Instance(), nullptr);
}

// SDL_QUIT names no window, yet PumpMessage answers it with false just as it does a close of the
// main window.
TEST_F(WindowTest, QuitRequestEndsTheLoop) {
  DREV::MainWindow* window = DREV::MainWindow::Create();
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  EXPECT_FALSE(window->PumpMessage());
  DREV::MainWindow::Destroy();
}

}  // namespace
