#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "DREV/base/NamedMutex.h"
#include "platform/sys/NamedLock.h"

namespace {

using namespace std::chrono_literals;

// True when another thread can take name now (it waits for it otherwise, so only ask when free
// or with a holder that lets go).
bool OtherThreadCanLock(const char* name) {
  std::atomic<bool> got{false};
  std::thread t([&] {
    DREV::NamedMutex m(name);
    got = m.IsLocked();
  });
  t.join();
  return got;
}

TEST(NamedMutexTest, SameThreadTakesItsLockAgain) {
  DREV::NamedMutex outer("NetMessageSendMutex test");
  DREV::NamedMutex inner("NetMessageSendMutex test");  // would hang if not re-entrant
  EXPECT_TRUE(outer.IsLocked());
  EXPECT_TRUE(inner.IsLocked());
}

TEST(NamedMutexTest, HoldersInOtherThreadsWait) {
  std::atomic<bool> secondHas{false};
  DREV::NamedMutex first("Adding Recv Message test");
  std::thread t([&] {
    DREV::NamedMutex second("Adding Recv Message test");
    secondHas = true;
  });
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(secondHas);
  first.Unlock();
  EXPECT_FALSE(first.IsLocked());
  t.join();
  EXPECT_TRUE(secondHas);
}

TEST(NamedMutexTest, DifferentNamesDoNotExclude) {
  DREV::NamedMutex a("lock A");
  EXPECT_TRUE(OtherThreadCanLock("lock B"));
}

TEST(NamedMutexTest, LockIsGivenBackWhenTheHolderEnds) {
  { DREV::NamedMutex m("scoped lock"); }
  EXPECT_TRUE(OtherThreadCanLock("scoped lock"));
}

TEST(NamedMutexTest, LockAndRelockSwitchNames) {
  DREV::NamedMutex m("switch one");
  m.Lock("switch two");
  EXPECT_TRUE(OtherThreadCanLock("switch one"));
  m.Relock("switch one");
  EXPECT_TRUE(OtherThreadCanLock("switch two"));
  m.Unlock();
  m.Unlock();  // nothing held: nothing happens
  m.Relock("switch two");
  EXPECT_TRUE(m.IsLocked());
}

TEST(NamedMutexTest, TakeOverMovesTheLock) {
  DREV::NamedMutex a("take x");
  DREV::NamedMutex b("take y");
  b.TakeOver(a);
  EXPECT_TRUE(b.IsLocked());
  EXPECT_FALSE(a.IsLocked());
  EXPECT_TRUE(OtherThreadCanLock("take y"));
  b.Unlock();
  EXPECT_TRUE(OtherThreadCanLock("take x"));

  // Two takes of one lock: after the take-over one holder still needs to give it back.
  DREV::NamedMutex c("take z");
  DREV::NamedMutex d("take z");
  d.TakeOver(c);
  d.Unlock();
  EXPECT_TRUE(OtherThreadCanLock("take z"));
}

TEST(NamedMutexTest, ForgetKeepsTheLockTaken) {
  DREV::NamedMutex m("forgotten");
  m.Forget();
  EXPECT_FALSE(m.IsLocked());
  m.Unlock();  // holds nothing: the take stays out
  plat::NamedLock* lock = plat::OpenNamedLock("forgotten");
  EXPECT_TRUE(plat::ReleaseNamedLock(lock));
  EXPECT_FALSE(plat::ReleaseNamedLock(lock));
}

}  // namespace
