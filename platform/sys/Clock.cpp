// Performance counter on std::chrono::steady_clock, or on an installed test source.
#include "platform/sys/Clock.h"

#include <chrono>
#include <cmath>

namespace plat {

namespace {
std::atomic<TimeSource*> gSource{nullptr};
}

int64_t QueryCounter() {
  if (TimeSource* s = gSource.load()) return s->Counter();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t QueryFrequency() {
  if (TimeSource* s = gSource.load()) return s->Frequency();
  return 1000000000;
}

TimeSource* SetTimeSource(TimeSource* source) { return gSource.exchange(source); }

void SteppedTimeSource::StepSeconds(double seconds) {
  Step(static_cast<int64_t>(std::llround(seconds * static_cast<double>(mFrequency))));
}

}  // namespace plat
