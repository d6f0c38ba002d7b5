#pragma once
// The mean of the last 40 samples of a per-turn measurement, for the statistics display.
#include <cstddef>
#include <deque>

namespace DREV {

class RunningAverage {
 public:
  static constexpr size_t kMaxSamples = 40;
  // Adds a sample (dropping the oldest beyond 40) and recomputes the average. A sample that is
  // not a finite number (1 / a zero frame time) is not taken, so one cannot spoil 40 turns.
  void AddSample(float sample);
  float Average() const { return average; }

  std::deque<float> samples;
  float average = 0.0f;
};

}  // namespace DREV
