/*
 * Hashes integers into repeatable pseudo-random values and builds smooth noise from them in
 * layers. Lattice values are averaged with their neighbours, the averages are blended linearly
 * between lattice points, and the sums add that blend at several frequencies. One
 * InterpolatedNoise2D call reads 36 lattice values, so FractalSum2D reads 288.
 */
#include "DREV/math/ValueNoise.h"

#include <cmath>
#include <cstdint>

namespace DREV {

namespace {

// Truncation toward zero that stays defined for inputs beyond int and for NaN.
int TruncToInt(float f) {
  // 2147483520 is the largest float below 2^31; the negated test also catches NaN, which fails
  // every ordered comparison.
  if (!(std::fabs(f) < 2147483520.0f)) return 0;
  return static_cast<int>(f);
}

// base^n for n >= 0 by squaring and multiplying.
float Power(float base, unsigned n) {
  float result = 1;
  while (n) {
    if (n & 1) result *= base;
    base *= base;
    n >>= 1;
  }
  return result;
}

}  // namespace

float ValueNoise::Noise1D(int n) {
  // Unsigned arithmetic wraps exactly as 32-bit two's complement does.
  uint32_t u = static_cast<uint32_t>(n);
  u = u ^ (u << 13);
  // The mask keeps 31 bits, so h / 2^30 lies in [0, 2). For n = 0, h is 1376312589 and the result
  // about -0.2818.
  uint32_t h = (u * (u * u * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
  return static_cast<float>(1.0 - h / 1073741824.0);
}

float ValueNoise::Noise2D(int x, int y) {
  return Noise1D(static_cast<int>(static_cast<uint32_t>(x) + 57u * static_cast<uint32_t>(y)));
}

float ValueNoise::SmoothNoise1D(int x) { return Noise1D(x) / 2 + Noise1D(x - 1) / 4 + Noise1D(x + 1) / 4; }

float ValueNoise::SmoothNoise2D(int x, int y) {
  // The weights 4/16, 4/8 and 1/4 add up to 1, so smoothing does not widen the range.
  float corners = (Noise2D(x - 1, y - 1) + Noise2D(x + 1, y - 1) + Noise2D(x - 1, y + 1) + Noise2D(x + 1, y + 1)) / 16;
  float sides = (Noise2D(x - 1, y) + Noise2D(x + 1, y) + Noise2D(x, y - 1) + Noise2D(x, y + 1)) / 8;
  return corners + sides + Noise2D(x, y) / 4;
}

float ValueNoise::InterpolatedNoise1D(float fx) {
  int i = TruncToInt(fx);
  float t = fx - static_cast<float>(i);
  return (1 - t) * SmoothNoise1D(i) + t * SmoothNoise1D(i + 1);
}

float ValueNoise::InterpolatedNoise2D(float fx, float fy) {
  int ix = TruncToInt(fx);
  int iy = TruncToInt(fy);
  float tx = fx - static_cast<float>(ix);
  float ty = fy - static_cast<float>(iy);
  float bottom = (1 - tx) * SmoothNoise2D(ix, iy) + tx * SmoothNoise2D(ix + 1, iy);
  float top = (1 - tx) * SmoothNoise2D(ix, iy + 1) + tx * SmoothNoise2D(ix + 1, iy + 1);
  return (1 - ty) * bottom + ty * top;
}

float ValueNoise::PersistenceTotal(float p) {
  float total = 0;
  for (unsigned i = 0; i < 8; ++i) total += Power(p, i);
  return total;
}

float ValueNoise::FractalSum2D(float p, float frequency, float offset, float x, float y) {
  float total = 0;
  for (unsigned i = 0; i < 8; ++i) {
    float f = Power(2, i) * frequency;
    // With a zero offset, all octaves would sample lattice point (0, 0) at x = y = 0.
    float shift = static_cast<float>(i) * offset;
    total += Power(p, i) * InterpolatedNoise2D(shift + f * x, shift + f * y);
  }
  return total;
}

float ValueNoise::BeamSum1D(float x) {
  float total = 0;
  // k = 0 has weight 0, so seven terms count, at frequencies 0.1 to 0.7 with weights adding up to
  // 18.2.
  for (int k = 0; k < 8; ++k) { total += 0.65f * static_cast<float>(k) * InterpolatedNoise1D(2.0f * k * 0.05f * x); }
  return total;
}

float ValueNoise::BeamSum2D(float x, float y) {
  float total = 0;
  for (int k = 0; k < 8; ++k) {
    float f = 2.0f * k * 0.05f;
    total += 0.65f * static_cast<float>(k) * InterpolatedNoise2D(f * x, f * y);
  }
  return total;
}

}  // namespace DREV
