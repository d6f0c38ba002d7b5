#include "graphics/scene/PathEase.h"

#include <cmath>

namespace DREV {

namespace {

constexpr float kPi = 3.14159265358979f;

float Clamp01(float v) {
  if (!(v >= 0.0f)) return 0.0f;  // also NaN
  return v > 1.0f ? 1.0f : v;
}

}  // namespace

// An ease-in ending at 0 or an ease-out starting at 1 is a phase of no time: it is skipped
// rather than divided by.
float EaseSpeed(float t, float a, float b) {
  t = Clamp01(t);
  if (t < a) return std::sin(kPi / 2 * t / a);
  if (t < b || b >= 1.0f) return 1.0f;
  return std::cos(kPi / 2 * (t - b) / (1 - b));
}

float EaseDistance(float t, float a, float b) {
  t = Clamp01(t);
  const float in = 2 * a / kPi;
  const float out = b < 1.0f ? 2 * (1 - b) / kPi : 0.0f;
  const float total = in + (b - a) + out;
  if (!(total > 0.0f)) return t;
  if (t < a) return in * (1 - std::cos(kPi * t / (2 * a))) / total;
  if (t < b || b >= 1.0f) return (t + in - a) / total;
  return (in + b - a + out * std::sin(kPi * (t - b) / (2 * (1 - b)))) / total;
}

}  // namespace DREV
