#pragma once
// The real-time clock on the platform counter: frame deltas, statistics, log time stamps.
#include <cstdint>

namespace DREV {

class Timer {
 public:
  // Starts counting now.
  Timer();
  // Takes the time since start; returns the milliseconds since the previous update.
  int Update();
  // Seconds since start, read now, without updating.
  double Seconds() const;
  // Milliseconds since start, read now (truncated), without updating.
  int Milliseconds() const;
  // Starts counting again from now.
  void Reset();
  // Update, then the seconds since start.
  double UpdateAndSeconds();

  // Values of the last update.
  double DeltaSeconds() const { return mDeltaSeconds; }
  double SecondsSinceStart() const { return mSecondsSinceStart; }
  int DeltaMilliseconds() const { return mDeltaMilliseconds; }
  int MillisecondsSinceStart() const { return mMilliseconds; }

 private:
  int64_t mStartCount;
  int64_t mCountsSinceStart = 0;
  int mMilliseconds = 0;
  int mDeltaMilliseconds = 0;
  double mSecondsPerCount;
  double mDeltaSeconds = 0.0;
  double mSecondsSinceStart = 0.0;
};

// Seconds as whole milliseconds, truncated toward zero and held within int.
int SecondsToMilliseconds(double seconds);

}  // namespace DREV
