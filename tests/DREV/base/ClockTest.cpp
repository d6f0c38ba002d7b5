#include <gtest/gtest.h>

#include <cmath>

#include "DREV/base/GameClock.h"
#include "DREV/base/RunningAverage.h"
#include "DREV/base/Timer.h"
#include "platform/sys/Clock.h"

namespace {

// Clocks on a counter that moves only when the test steps it (10 000 ticks a second).
class FakeCounter : public ::testing::Test {
 protected:
  plat::SteppedTimeSource source{10000};
  plat::ScopedTimeSource installed{&source};
};

using TimerTest = FakeCounter;
using GameClockTest = FakeCounter;

TEST_F(TimerTest, UpdatesMeasureTheStepsBetweenThem) {
  DREV::Timer t;
  source.StepSeconds(0.25);
  EXPECT_EQ(t.Update(), 250);
  EXPECT_DOUBLE_EQ(t.DeltaSeconds(), 0.25);
  source.StepSeconds(1.5);
  EXPECT_EQ(t.Update(), 1500);
  EXPECT_DOUBLE_EQ(t.SecondsSinceStart(), 1.75);
  EXPECT_EQ(t.MillisecondsSinceStart(), 1750);
  EXPECT_DOUBLE_EQ(t.UpdateAndSeconds(), 1.75);
  EXPECT_EQ(t.DeltaMilliseconds(), 0);
}

TEST_F(TimerTest, LiveReadsTruncateAndChangeNothing) {
  DREV::Timer t;
  source.Step(9999);  // 0.9999 s
  EXPECT_EQ(t.Milliseconds(), 999);
  EXPECT_DOUBLE_EQ(t.Seconds(), 0.9999);
  EXPECT_EQ(t.MillisecondsSinceStart(), 0);
  EXPECT_EQ(t.DeltaSeconds(), 0.0);
}

TEST_F(TimerTest, ResetCountsFromNow) {
  DREV::Timer t;
  source.StepSeconds(3);
  t.Update();
  t.Reset();
  EXPECT_EQ(t.SecondsSinceStart(), 0.0);
  source.StepSeconds(0.5);
  EXPECT_EQ(t.Update(), 500);
}

TEST_F(TimerTest, LongRunsDoNotOverflowMilliseconds) {
  DREV::Timer t;
  source.StepSeconds(30.0 * 24 * 3600);
  t.Update();
  EXPECT_EQ(t.MillisecondsSinceStart(), INT32_MAX);
}

TEST_F(GameClockTest, PausedTimeNeverReachesGameTime) {
  DREV::GameClock c;
  source.StepSeconds(1);
  c.Update();
  EXPECT_DOUBLE_EQ(c.GameSeconds(), 1.0);
  c.TogglePause();
  EXPECT_TRUE(c.IsPaused());
  source.StepSeconds(10);
  c.Update();
  EXPECT_DOUBLE_EQ(c.GameSeconds(), 1.0);
  EXPECT_EQ(c.DeltaSeconds(), 0.0);
  EXPECT_DOUBLE_EQ(c.mDeltaSeconds, 1.0);  // the field keeps the last delta
  c.TogglePause();
  source.StepSeconds(0.5);
  c.Update();
  EXPECT_DOUBLE_EQ(c.GameSeconds(), 1.5);
  EXPECT_DOUBLE_EQ(c.DeltaSeconds(), 0.5);
  EXPECT_EQ(c.GameMilliseconds(), 1500);
  EXPECT_EQ(c.DeltaMilliseconds(), 500);
}

TEST_F(GameClockTest, SetPausedFalseDropsTimeSinceLastUpdate) {
  DREV::GameClock c;
  source.StepSeconds(2);
  c.SetPaused(false);
  source.StepSeconds(0.25);
  c.Update();
  EXPECT_DOUBLE_EQ(c.GameSeconds(), 0.25);
  c.SetPaused(true);
  source.StepSeconds(5);
  c.Update();
  c.SetPaused(false);
  c.Update();
  EXPECT_DOUBLE_EQ(c.GameSeconds(), 0.25);
}

TEST_F(GameClockTest, RestartedCounterDropsStartUpTimeAndKeepsThePause) {
  DREV::GameClock c;
  source.StepSeconds(7);  // start-up
  c.RestartCounter();
  source.StepSeconds(0.125);
  c.Update();
  EXPECT_DOUBLE_EQ(c.GameSeconds(), 0.125);
  c.SetPaused(true);
  c.RestartCounter();
  EXPECT_TRUE(c.IsPaused());
}

TEST_F(GameClockTest, ScaleAppliesToGameTimeOnly) {
  DREV::GameClock c;
  DREV::Timer real;
  c.SetScale(2.0);
  source.StepSeconds(1);
  c.Update();
  real.Update();
  EXPECT_DOUBLE_EQ(c.GameSeconds(), 2.0);
  EXPECT_EQ(c.GameMilliseconds(), 2000);
  EXPECT_DOUBLE_EQ(real.SecondsSinceStart(), 1.0);
}

TEST_F(GameClockTest, ResetKeepsThePause) {
  DREV::GameClock c;
  c.SetScale(3.0);
  source.StepSeconds(1);
  c.Update();
  c.SetPaused(true);
  c.Reset();
  EXPECT_TRUE(c.IsPaused());
  EXPECT_EQ(c.GameSeconds(), 0.0);
  EXPECT_EQ(c.GetScale(), 1.0);
  c.SetPaused(false);
  source.StepSeconds(1);
  c.Update();
  EXPECT_DOUBLE_EQ(c.GameSeconds(), 1.0);
}

TEST(TimerRunningAverage, CoversTheLastFortySamples) {
  DREV::RunningAverage avg;
  avg.AddSample(7.0f);
  EXPECT_FLOAT_EQ(avg.Average(), 7.0f);
  DREV::RunningAverage seq;
  for (int i = 1; i <= 41; ++i) seq.AddSample(static_cast<float>(i));
  EXPECT_EQ(seq.samples.size(), 40u);
  EXPECT_FLOAT_EQ(seq.Average(), 21.5f);  // mean of 2..41
}

TEST(TimerRunningAverage, ZeroFrameTimeDoesNotSpoilTheAverage) {
  DREV::RunningAverage avg;
  avg.AddSample(60.0f);
  avg.AddSample(1.0f / 0.0f);
  avg.AddSample(std::nanf(""));
  EXPECT_FLOAT_EQ(avg.Average(), 60.0f);
  EXPECT_EQ(avg.samples.size(), 1u);
}

}  // namespace
