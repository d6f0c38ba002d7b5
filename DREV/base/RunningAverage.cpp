/*
 * Keeps a sliding window of samples and sums it afresh for each one taken, so no rounding error
 * carries over between calls.
 */
#include "DREV/base/RunningAverage.h"

#include <cmath>

namespace DREV {

void RunningAverage::AddSample(float sample) {
  if (!std::isfinite(sample)) return;
  samples.push_back(sample);
  if (samples.size() > kMaxSamples) samples.pop_front();
  long double sum = 0.0L;
  for (float s : samples) sum += s;
  average = static_cast<float>(sum / static_cast<long double>(samples.size()));
}

}  // namespace DREV
