#include <SDL.h>
#include <stdlib.h>
#include <gtest/gtest.h>

#include "DREV/base/Log.h"
#include "DREV/engine/MainWindow.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// The X, D-Bus and Mesa libraries keep (or lose on unloading) what they allocate at start; those
// blocks are theirs. Our own window code runs under the leak checker in the dummy-driver tests.
#define DRIVER_ALLOCATIONS_ARE_NOT_LEAKS __lsan::ScopedDisabler driverAllocations
#else
#define DRIVER_ALLOCATIONS_ARE_NOT_LEAKS
#endif

namespace {

class WindowOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    unsetenv("SDL_VIDEODRIVER");
    DRIVER_ALLOCATIONS_ARE_NOT_LEAKS;
    window = DREV::MainWindow::Create();
  }
  void TearDown() override {
    DRIVER_ALLOCATIONS_ARE_NOT_LEAKS;
    DREV::MainWindow::Destroy();
  }
  DREV::MainWindow* window = nullptr;
};

TEST_F(WindowOnDisplay, MainWindowCarriesAnOpenGLContext) {
  SDL_Window* main = DREV::GetMainWindowHandle();
  ASSERT_NE(main, nullptr) << SDL_GetError();
  EXPECT_TRUE(SDL_GetWindowFlags(main) & SDL_WINDOW_OPENGL);
  EXPECT_FALSE(SDL_GetWindowFlags(main) & SDL_WINDOW_SHOWN);
  window->ShowMain();
  DRIVER_ALLOCATIONS_ARE_NOT_LEAKS;
  SDL_GLContext gl = SDL_GL_CreateContext(main);
  ASSERT_NE(gl, nullptr) << SDL_GetError();
  EXPECT_EQ(SDL_GL_MakeCurrent(main, gl), 0);
  SDL_GL_DeleteContext(gl);
}

TEST_F(WindowOnDisplay, SplashIsCentredOnTheMonitor) {
  SDL_Window* main = DREV::GetMainWindowHandle();
  ASSERT_NE(main, nullptr);
  SDL_Rect monitor;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &monitor), 0);
  SDL_Window* splash = nullptr;
  for (Uint32 id = 1; id < 16 && !splash; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (w && w != main && SDL_strcmp(SDL_GetWindowTitle(w), "DREV ENGINE") == 0) splash = w;
  }
  ASSERT_NE(splash, nullptr);
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(splash, &x, &y);
  SDL_GetWindowSize(splash, &w, &h);
  EXPECT_EQ(x, monitor.w / 2 - 128);
  EXPECT_EQ(y, monitor.h / 2 - 132);
  EXPECT_EQ(w, 256);
  EXPECT_EQ(h, 265);
  EXPECT_TRUE(SDL_GetWindowFlags(splash) & SDL_WINDOW_SHOWN);
  window->ShowMain();
  EXPECT_FALSE(SDL_GetWindowFlags(splash) & SDL_WINDOW_SHOWN);
}

}  // namespace

// Xlib ends the process on an X error; the log hears of the error first.
TEST(WindowOnDisplayDeathTest, XErrorIsLoggedBeforeTheProcessEnds) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        struct ToStderr : DREV::LogSink {
          void Write(std::string text, int type) override { std::fprintf(stderr, "%d %s\n", type, text.c_str()); }
          void Close() override { std::fprintf(stderr, "log closed\n"); }
        } sink;
        DREV::SetLogSink(&sink);
        unsetenv("SDL_VIDEODRIVER");
        DREV::MainWindow::Create();
        Display* display = XOpenDisplay(nullptr);
        XFreePixmap(display, 0x1fffffff);  // no such pixmap
        XSync(display, False);
        std::exit(0);  // not reached: Xlib's own handler ends the process
      },
      ::testing::ExitedWithCode(1), "3 X error: BadPixmap.*log closed");
}
