/*
 * Measures real time as the distance from a start count. Update stores a snapshot and takes its
 * deltas against the previous one, while Seconds and Milliseconds read the counter directly and
 * leave the snapshot alone.
 */
#include "DREV/base/Timer.h"

#include <climits>

#include "platform/sys/Clock.h"

namespace DREV {

int SecondsToMilliseconds(double seconds) {
  double ms = seconds * 1000.0;
  // A run of more than 24 days must not overflow the conversion.
  if (ms >= static_cast<double>(INT_MAX)) return INT_MAX;
  // Converting a double outside the range of int is undefined in C++, so both ends are held before
  // the cast.
  if (ms <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(ms);
}

Timer::Timer()
    : mStartCount(plat::QueryCounter()), mSecondsPerCount(1.0 / static_cast<double>(plat::QueryFrequency())) {}

int Timer::Update() {
  double previousSeconds = mSecondsSinceStart;
  int previousMilliseconds = mMilliseconds;
  mCountsSinceStart = plat::QueryCounter() - mStartCount;
  mSecondsSinceStart = static_cast<double>(mCountsSinceStart) * mSecondsPerCount;
  mMilliseconds = SecondsToMilliseconds(mSecondsSinceStart);
  mDeltaSeconds = mSecondsSinceStart - previousSeconds;
  // The difference of truncated totals, so the deltas add up to the total: 1.6 ms then 3.2 ms
  // gives 1 and 2, together 3.
  mDeltaMilliseconds = mMilliseconds - previousMilliseconds;
  return mDeltaMilliseconds;
}

double Timer::Seconds() const { return static_cast<double>(plat::QueryCounter() - mStartCount) * mSecondsPerCount; }

int Timer::Milliseconds() const { return SecondsToMilliseconds(Seconds()); }

void Timer::Reset() {
  mStartCount = plat::QueryCounter();
  mSecondsSinceStart = 0.0;
  mDeltaSeconds = 0.0;
  mMilliseconds = 0;
  mDeltaMilliseconds = 0;
}

double Timer::UpdateAndSeconds() {
  Update();
  return mSecondsSinceStart;
}

}  // namespace DREV
