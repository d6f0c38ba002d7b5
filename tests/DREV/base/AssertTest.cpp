#include <gtest/gtest.h>

#include <stdlib.h>
#include "DREV/console/Console.h"

#include <string>

#include "DREV/base/Assert.h"
#include "DREV/base/GameClock.h"
#include "DREV/engine/MainWindow.h"
#include "platform/sys/Clock.h"

namespace {

struct Answer {
  std::string expression, location, message;
  int calls = 0;
};

class AssertTest : public ::testing::Test {
 protected:
  void Install(bool debug) {
    DREV::SetAssertHandler([this, debug](const std::string& e, const std::string& l, const std::string& m) {
      answer.expression = e;
      answer.location = l;
      answer.message = m;
      ++answer.calls;
      return debug;
    });
  }
  void TearDown() override {
    DREV::SetAssertHandler(nullptr);
    DREV::SetAssertClock(nullptr);
  }
  Answer answer;
};

TEST_F(AssertTest, ReportPausesTheGameLogsAndAsks) {
  plat::SteppedTimeSource source;
  plat::ScopedTimeSource installed(&source);
  DREV::GameClock clock;
  DREV::SetAssertClock(&clock);
  Install(true);

  EXPECT_TRUE(DREV::ReportAssert("Refcount==0", "AssetManager", 88, "Resource leak"));
  auto lines = DREV::Console::Instance().DisplayLines(1);
  ASSERT_EQ(lines.size(), 1u);

  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(answer.expression, "Refcount==0");
  EXPECT_EQ(answer.location, "AssetManager Line Number 88");
  EXPECT_EQ(answer.message, "Resource leak");
  // One Error entry (type 3) naming the expression, the place and the message.
  EXPECT_EQ(lines[0].type, DREV::LOG_ERROR);
  EXPECT_EQ(lines[0].message, "Refcount==0 AssetManager Line Number 88 Resource leak");
  // The game stays paused after "Debug".
  EXPECT_TRUE(clock.IsPaused());
  source.StepSeconds(5);
  clock.Update();
  EXPECT_EQ(clock.GameSeconds(), 0.0);
}

TEST_F(AssertTest, MacroReportsOnlyFailedConditionsWithTheirText) {
  Install(false);
  int x = 2;
  DREV_ASSERT(x == 2, "never shown");
  EXPECT_EQ(answer.calls, 0);
  DREV_ASSERT(x == 3, std::string("x is ") + std::to_string(x));
  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(answer.expression, "x == 3");
  EXPECT_EQ(answer.message, "x is 2");
  EXPECT_EQ(answer.location.rfind("AssertTest.cpp Line Number ", 0), 0u) << answer.location;
}

TEST_F(AssertTest, StringMessageFormTakesTheSamePath) {
  Install(false);
  EXPECT_FALSE(DREV::ReportAssertString("a", "Unit", 1, std::string("m")));
  EXPECT_EQ(answer.location, "Unit Line Number 1");
}

using AssertDeathTest = AssertTest;

TEST_F(AssertDeathTest, ExitEndsTheProcessWithAFailureCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("DREV_NONINTERACTIVE", "1", 1);
        DREV::SetAssertHandler(nullptr);
        DREV::ReportAssert("mState != THREAD_RUNNING", "VirtualThread", 92, "The thread task is already spawned");
      },
      ::testing::ExitedWithCode(EXIT_FAILURE),
      "Expression: mState != THREAD_RUNNING\nLocation: VirtualThread Line Number 92");
}

TEST_F(AssertDeathTest, StartUpErrorShowsOnlyItsMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("DREV_NONINTERACTIVE", "1", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        DREV::SetAssertHandler(nullptr);
        DREV::MainWindow* w = DREV::MainWindow::Create();
        // An earlier report's texts do not reappear beside the new message.
        DREV::MainWindow::RunErrorDialog("old expression", "old place", "old message");
        w->ShowError("Device creation failed", "Loading Error");
        DREV::MainWindow::Destroy();
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "Expression: \nLocation: \n\nError Message\nDevice creation failed");
}

}  // namespace
