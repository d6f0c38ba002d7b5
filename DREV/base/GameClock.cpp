/*
 * Turns platform counter readings into scaled game time. Ending a pause takes a fresh mLastCount,
 * which keeps the paused stretch out of the next delta.
 */
#include "DREV/base/GameClock.h"

#include "DREV/base/Timer.h"
#include "platform/sys/Clock.h"

namespace DREV {

GameClock::GameClock()
    : mLastCount(plat::QueryCounter()), mSecondsPerCount(1.0 / static_cast<double>(plat::QueryFrequency())) {}

void GameClock::Update() {
  int64_t now = plat::QueryCounter();
  if (mPaused > 0) return;
  mDeltaCounts = now - mLastCount;
  mLastCount = now;
  // The scale applies to this step alone: 20 ms at scale 0.5 adds 0.01 s.
  mDeltaSeconds = static_cast<double>(mDeltaCounts) * (mSecondsPerCount * mScale);
  mGameSeconds += mDeltaSeconds;
  // Derived from the running total, not summed from millisecond deltas, so truncation does not
  // build up.
  mGameMilliseconds = SecondsToMilliseconds(mGameSeconds);
  mDeltaMilliseconds = SecondsToMilliseconds(mDeltaSeconds);
}

void GameClock::SetPaused(bool paused) {
  mPaused = paused ? 1 : 0;
  if (!paused) mLastCount = plat::QueryCounter();
}

void GameClock::TogglePause() {
  if (mPaused > 0) {
    mPaused = 0;
    mLastCount = plat::QueryCounter();
  } else {
    mPaused = 1;
  }
}

void GameClock::RestartCounter() { mLastCount = plat::QueryCounter(); }

void GameClock::Reset() {
  mLastCount = plat::QueryCounter();
  mGameSeconds = 0.0;
  mDeltaSeconds = 0.0;
  mScale = 1.0;
  mGameMilliseconds = 0;
  mDeltaMilliseconds = 0;
}

}  // namespace DREV
