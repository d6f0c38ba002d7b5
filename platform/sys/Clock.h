#pragma once
// Stands in for the performance counter (QueryPerformanceCounter / QueryPerformanceFrequency).
// The real source is std::chrono::steady_clock in nanoseconds; tests install a stepped source so
// clocks built on the counter advance only when told. Waits for threads never use this counter.
#include <atomic>
#include <cstdint>

namespace plat {

// A monotonic counter and its ticks per second.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual int64_t Counter() = 0;
  virtual int64_t Frequency() = 0;
};

// The counter of the installed source (the steady clock when none is installed).
int64_t QueryCounter();
// Ticks per second of the installed source.
int64_t QueryFrequency();

// Installs a source (null restores the steady clock) and returns the one it replaces.
// The caller keeps the source alive while it is installed.
TimeSource* SetTimeSource(TimeSource* source);

// A counter that moves only when stepped; for tests.
class SteppedTimeSource : public TimeSource {
 public:
  explicit SteppedTimeSource(int64_t frequency = 1000000) : mFrequency(frequency) {}
  int64_t Counter() override { return mCounter.load(); }
  int64_t Frequency() override { return mFrequency; }
  // Moves the counter by counts ticks.
  void Step(int64_t counts) { mCounter.fetch_add(counts); }
  // Moves the counter by the ticks nearest to the given seconds.
  void StepSeconds(double seconds);

 private:
  std::atomic<int64_t> mCounter{0};
  int64_t mFrequency;
};

// Installs a source for the life of a scope.
class ScopedTimeSource {
 public:
  explicit ScopedTimeSource(TimeSource* source) : mPrevious(SetTimeSource(source)) {}
  ~ScopedTimeSource() { SetTimeSource(mPrevious); }
  ScopedTimeSource(const ScopedTimeSource&) = delete;
  ScopedTimeSource& operator=(const ScopedTimeSource&) = delete;

 private:
  TimeSource* mPrevious;
};

}  // namespace plat
