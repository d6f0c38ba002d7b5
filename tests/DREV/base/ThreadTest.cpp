#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "DREV/base/Assert.h"
#include "DREV/base/Log.h"
#include "DREV/base/VirtualThread.h"

namespace {

using namespace std::chrono_literals;

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Polls the run flag like the socket threads do.
class PollingTask : public DREV::VirtualThread {
 public:
  std::atomic<int> runs{0};
  std::atomic<bool> inside{false};

 protected:
  void Run() override {
    inside = true;
    ++runs;
    while (mRun) std::this_thread::sleep_for(1ms);
    inside = false;
  }
};

// Ignores the run flag until released.
class StuckTask : public DREV::VirtualThread {
 public:
  static std::atomic<int> destroyed;
  explicit StuckTask(std::atomic<bool>* release) : mRelease(release) { mStopTimeout = 0.05f; }
  ~StuckTask() override { ++destroyed; }
  std::atomic<bool> inside{false};
  std::atomic<int> turns{0};

 protected:
  void Run() override {
    inside = true;
    while (!*mRelease) {
      ++turns;  // touches the task all along: it must stay alive
      std::this_thread::sleep_for(1ms);
    }
    inside = false;
  }

 private:
  std::atomic<bool>* mRelease;
};
std::atomic<int> StuckTask::destroyed{0};

TEST(ThreadTest, StopEndsACooperativeTask) {
  PollingTask t;
  EXPECT_EQ(t.GetState(), DREV::THREAD_IDLE);
  ASSERT_TRUE(t.Spawn());
  EXPECT_TRUE(t.IsRunFlagSet());
  ASSERT_TRUE(WaitUntil([&] { return t.GetState() == DREV::THREAD_RUNNING; }));
  EXPECT_EQ(t.Describe().rfind("Thread ID ", 0), 0u);
  EXPECT_NE(t.Describe(), "Thread ID 0");
  t.Stop();
  EXPECT_EQ(t.GetState(), DREV::THREAD_IDLE);
  EXPECT_FALSE(t.inside);
  EXPECT_FALSE(t.IsRunFlagSet());
  // Once idle the same task can run again.
  ASSERT_TRUE(t.Spawn());
  t.Stop();
  EXPECT_EQ(t.runs, 2);
}

TEST(ThreadTest, StopRightAfterSpawnStillRunsTheTask) {
  PollingTask t;
  ASSERT_TRUE(t.Spawn());
  EXPECT_TRUE(t.WaitForStop());
  EXPECT_EQ(t.runs, 1);
  EXPECT_EQ(t.GetState(), DREV::THREAD_IDLE);
}

TEST(ThreadTest, StoppingANeverSpawnedTaskReturnsAtOnce) {
  PollingTask t;
  auto start = std::chrono::steady_clock::now();
  t.Stop();
  EXPECT_TRUE(t.WaitForStop());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(t.runs, 0);
  EXPECT_EQ(t.GetPriority(), 3);
  EXPECT_FALSE(t.SetPriority(1));
}

TEST(ThreadTest, TimeOutLeavesTheThreadRunningAndTheTaskIdle) {
  std::atomic<bool> release{false};
  StuckTask t(&release);
  ASSERT_TRUE(t.Spawn());
  ASSERT_TRUE(WaitUntil([&] { return t.inside.load(); }));
  EXPECT_FALSE(t.WaitForStop());
  t.Stop();
  EXPECT_EQ(t.GetState(), DREV::THREAD_IDLE);
  EXPECT_TRUE(t.inside);

  // A new thread on the idle task keeps its state when the old one finally ends.
  ASSERT_TRUE(t.Spawn());
  ASSERT_TRUE(WaitUntil([&] { return t.GetState() == DREV::THREAD_RUNNING; }));
  release = true;
  ASSERT_TRUE(WaitUntil([&] { return !t.inside.load(); }));
  std::this_thread::sleep_for(5ms);
  t.Stop();
  EXPECT_EQ(t.GetState(), DREV::THREAD_IDLE);
}

TEST(ThreadTest, DeletingAStuckTaskLeavesItToItsThread) {
  std::atomic<bool> release{false};
  int before = StuckTask::destroyed;
  StuckTask* t = new StuckTask(&release);
  ASSERT_TRUE(t->Spawn());
  ASSERT_TRUE(WaitUntil([&] { return t->inside.load(); }));
  delete t;  // returns after the time-out; the thread goes on using the task
  EXPECT_EQ(StuckTask::destroyed, before);
  std::this_thread::sleep_for(10ms);
  release = true;
  EXPECT_TRUE(WaitUntil([&] { return StuckTask::destroyed == before + 1; }));
}

TEST(ThreadTest, DeletingAFinishedTaskFreesItAtOnce) {
  std::atomic<bool> release{true};
  int before = StuckTask::destroyed;
  StuckTask* t = new StuckTask(&release);
  ASSERT_TRUE(t->Spawn());
  ASSERT_TRUE(WaitUntil([&] { return t->GetState() == DREV::THREAD_IDLE; }));
  delete t;
  EXPECT_EQ(StuckTask::destroyed, before + 1);
}

TEST(ThreadTest, SpawningARunningTaskIsReported) {
  std::string expression, message;
  DREV::SetAssertHandler([&](const std::string& e, const std::string&, const std::string& m) {
    expression = e;
    message = m;
    return true;  // "Debug": the spawn goes on
  });
  PollingTask t;
  ASSERT_TRUE(t.Spawn());
  ASSERT_TRUE(WaitUntil([&] { return t.GetState() == DREV::THREAD_RUNNING; }));
  EXPECT_TRUE(t.Spawn());
  DREV::SetAssertHandler(nullptr);
  EXPECT_EQ(expression, "mState != THREAD_RUNNING");
  EXPECT_EQ(message, "The thread task is already spawned");
  t.Stop();
  EXPECT_TRUE(WaitUntil([&] { return t.runs == 2 && !t.inside; }));
}

TEST(ThreadTest, PriorityOfARunningThread) {
  PollingTask t;
  ASSERT_TRUE(t.Spawn());
  ASSERT_TRUE(WaitUntil([&] { return t.GetState() == DREV::THREAD_RUNNING; }));
  EXPECT_EQ(t.GetPriority(), 3);
  EXPECT_TRUE(t.SetPriority(2));  // lowering needs no privilege
  EXPECT_EQ(t.GetPriority(), 2);
  t.Stop();
  EXPECT_EQ(t.GetPriority(), 3);
}

TEST(ThreadTest, StopAllEndsEveryCooperativeThreadAndReportsAStuckOne) {
  ASSERT_EQ(DREV::VirtualThread::LiveThreads(), 0u);
  PollingTask a, b;
  ASSERT_TRUE(a.Spawn());
  ASSERT_TRUE(b.Spawn());
  ASSERT_TRUE(WaitUntil([&] { return a.inside && b.inside; }));
  EXPECT_EQ(DREV::VirtualThread::LiveThreads(), 2u);
  EXPECT_TRUE(DREV::VirtualThread::StopAll());
  EXPECT_EQ(DREV::VirtualThread::LiveThreads(), 0u);
  EXPECT_FALSE(a.inside);
  EXPECT_FALSE(b.inside);

  std::atomic<bool> release{false};
  StuckTask stuck(&release);
  ASSERT_TRUE(stuck.Spawn());
  ASSERT_TRUE(WaitUntil([&] { return stuck.inside.load(); }));
  EXPECT_FALSE(DREV::VirtualThread::StopAll());
  EXPECT_EQ(DREV::VirtualThread::LiveThreads(), 1u);
  release = true;
  EXPECT_TRUE(WaitUntil([] { return DREV::VirtualThread::StopAll(); }));
}

// Blocks for ever on something outside itself (a device, a socket), touching no member.
std::atomic<bool> gNeverReleased{false};
class BlockedTask : public DREV::VirtualThread {
 public:
  BlockedTask() { mStopTimeout = 0.05f; }

 protected:
  void Run() override {
    while (!gNeverReleased) std::this_thread::sleep_for(1ms);
  }
};

// A local or member task cannot be left to its thread: rather than wait for ever, its
// destructor ends the process once the time-out has passed twice, saying why.
TEST(ThreadDeathTest, LocalTaskThatWillNotStopEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        struct ToStderr : DREV::LogSink {
          void Write(std::string text, int type) override { std::fprintf(stderr, "%d %s\n", type, text.c_str()); }
          void Close() override {}
        } sink;
        DREV::SetLogSink(&sink);
        {
          BlockedTask t;
          t.Spawn();
          WaitUntil([&] { return t.GetState() == DREV::THREAD_RUNNING; });
        }
        std::exit(0);  // not reached
      },
      ::testing::ExitedWithCode(1), "3 Thread ID [0-9]+ did not stop within its time-out; ending the process");
}

}  // namespace
