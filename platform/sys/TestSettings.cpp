#include "platform/sys/TestSettings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace plat {

bool TestRandomSeed(uint32_t* seed) {
  const char* text = std::getenv("DREV_RANDOM_SEED");
  if (!text || !*text || *text == '-') return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(text, &end, 10);
  if (*end || errno || v > UINT32_MAX) return false;
  if (seed) *seed = static_cast<uint32_t>(v);
  return true;
}

bool TestFixedStep(double* seconds) {
  const char* text = std::getenv("DREV_FIXED_STEP_MS");
  if (!text || !*text) return false;
  char* end = nullptr;
  double ms = std::strtod(text, &end);
  // At most a minute a turn: anything longer is a mistyped value.
  if (*end || !std::isfinite(ms) || ms <= 0 || ms > 60000) return false;
  if (seconds) *seconds = ms / 1000.0;
  return true;
}

}  // namespace plat
