/*
 * Checks noise that is built in layers: a hash of integers gives lattice values, neighbours are
 * averaged, the averages are blended between lattice points, and octaves of the blend are summed.
 * The tests follow the same order, so the first failure points to the lowest broken layer. Nothing
 * is seeded, and equal inputs must give equal outputs.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "DREV/math/ValueNoise.h"

using DREV::ValueNoise;

TEST(NoiseLattice, KnownValues) {
  struct Case {
    int n;
    float value;
  };
  const Case cases[] = {{0, -0.28179f}, {1, -0.22637f}, {57, 0.20434f}};
  for (const Case& c : cases) EXPECT_NEAR(ValueNoise::Noise1D(c.n), c.value, 1e-5f) << c.n;
  // The quotient is about 1.28179, which gives -0.28179. A 31-bit value divided by 2^30 lies from
  // 0 to just under 2, so results stay above -1 and can reach 1.
  EXPECT_FLOAT_EQ(ValueNoise::Noise1D(0), static_cast<float>(1 - 1376312589.0 / 1073741824.0));
  EXPECT_EQ(ValueNoise::Noise2D(1, 0), ValueNoise::Noise1D(1));
  // Two coordinates fold into one as x + 57 * y, so (0, 1) reads the same value as 57.
  EXPECT_EQ(ValueNoise::Noise2D(0, 1), ValueNoise::Noise1D(57));
}

TEST(NoiseLattice, StaysInRangeAcrossTheIntegers) {
  // The extremes matter because the hash must take any int, negative ones included.
  const int samples[] = {INT_MIN, INT_MIN + 1, -1000003, -57, -1, 2, 12345, 99999989, INT_MAX};
  for (int n : samples) {
    float v = ValueNoise::Noise1D(n);
    EXPECT_GT(v, -1.0f) << n;
    EXPECT_LE(v, 1.0f) << n;
  }
  for (int n = -5000; n < 5000; ++n) {
    float v = ValueNoise::Noise1D(n * 7919);
    ASSERT_GT(v, -1.0f);
    ASSERT_LE(v, 1.0f);
  }
}

TEST(NoiseInterpolated, EqualsTheSmoothedValueAtLatticePoints) {
  for (int x = -3; x <= 3; ++x) {
    // A whole number has no fraction, so the neighbouring cell gets weight 0.
    EXPECT_FLOAT_EQ(ValueNoise::InterpolatedNoise1D(static_cast<float>(x)), ValueNoise::SmoothNoise1D(x));
    for (int y = -3; y <= 3; ++y) {
      EXPECT_FLOAT_EQ(ValueNoise::InterpolatedNoise2D(static_cast<float>(x), static_cast<float>(y)),
                      ValueNoise::SmoothNoise2D(x, y));
    }
  }
}

TEST(NoiseInterpolated, BlendsLinearlyAndExtrapolatesBelowZero) {
  float s0 = ValueNoise::SmoothNoise1D(0), s1 = ValueNoise::SmoothNoise1D(1);
  EXPECT_NEAR(ValueNoise::InterpolatedNoise1D(0.25f), 0.75f * s0 + 0.25f * s1, 1e-6f);
  // Truncation toward zero: -0.5 blends cells 0 and 1 with a negative fraction.
  EXPECT_NEAR(ValueNoise::InterpolatedNoise1D(-0.5f), 1.5f * s0 - 0.5f * s1, 1e-6f);
  // Smoothing weighs the point itself by 1/2 and each neighbour by 1/4. The weights add up to 1,
  // so the range does not grow.
  EXPECT_NEAR(ValueNoise::SmoothNoise1D(0),
              ValueNoise::Noise1D(0) / 2 + ValueNoise::Noise1D(-1) / 4 + ValueNoise::Noise1D(1) / 4, 1e-6f);
}

TEST(NoiseSums, PersistenceTotalsAndBeamAtZero) {
  // Eight octaves with amplitudes 1, 1/2, 1/4 and so on down to 1/128 add up to 2 - 1/128.
  EXPECT_FLOAT_EQ(ValueNoise::PersistenceTotal(0.5f), 1.9921875f);
  EXPECT_FLOAT_EQ(ValueNoise::PersistenceTotal(1.0f), 8.0f);
  // The first octave has amplitude 1 even at persistence 0.
  EXPECT_FLOAT_EQ(ValueNoise::PersistenceTotal(0.0f), 1.0f);
  // At the origin any frequency still reads lattice point 0, so the sum is that value times the
  // total of the amplitudes, 18.2.
  EXPECT_NEAR(ValueNoise::BeamSum1D(0), 18.2f * ValueNoise::SmoothNoise1D(0), 1e-5f);
  EXPECT_NEAR(ValueNoise::BeamSum2D(0, 0), 18.2f * ValueNoise::SmoothNoise2D(0, 0), 1e-5f);
}

TEST(NoiseSums, FractalSumIsDeterministicAndBounded) {
  const float p = 0.6f;
  // Smoothing and blending are averages and cannot pass 1 in size, so the amplitudes alone bound
  // the sum, here about 2.458. This relies on coordinates that are not negative, since below zero
  // the blend extrapolates.
  float limit = ValueNoise::PersistenceTotal(p);
  float first = ValueNoise::FractalSum2D(p, 0.01f, 3.5f, 17, 42);
  EXPECT_EQ(first, ValueNoise::FractalSum2D(p, 0.01f, 3.5f, 17, 42));
  EXPECT_NE(first, ValueNoise::FractalSum2D(p, 0.01f, 3.5f, 18, 42));
  // The first octave alone at frequency 0 offset 0 is the smoothed value at the origin.
  EXPECT_NEAR(ValueNoise::FractalSum2D(0, 0, 0, 5, 5), ValueNoise::SmoothNoise2D(0, 0), 1e-6f);
  for (int y = 0; y < 64; y += 3) {
    for (int x = 0; x < 64; x += 3) {
      float v = ValueNoise::FractalSum2D(p, 0.05f, 1.7f, static_cast<float>(x), static_cast<float>(y));
      ASSERT_LE(std::fabs(v), limit);
    }
  }
}
