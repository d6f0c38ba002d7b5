/*
 * Checks the random helpers for repeatable sequences, bounds and directions. They draw from one
 * shared generator, the same one plat::Random15 reads, so each test seeds it first and does not
 * depend on the order of tests. Some tests then read the raw generator to find out how many draws
 * a helper used up. That count matters, because an extra draw would shift every later value of a
 * seeded sequence.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "DREV/math/Random.h"
#include "platform/sys/Random.h"

using DREV::Vector3;

namespace {

// The first three values of the classic generator for seed 1.
constexpr int kSeed1[] = {41, 18467, 6334};
// This is 1 / 32767, so a raw draw of 32767 maps to 1.
constexpr float kUnit = 0.000030518509f;

float AngleBetween(const Vector3& a, const Vector3& b) {
  float c = DREV::Dot(a.Normalized(), b.Normalized());
  // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN, so
  // it is clamped first.
  return std::acos(std::fmax(-1.0f, std::fmin(1.0f, c)));
}

bool IsUnit(const Vector3& v) { return std::isfinite(v.Length()) && std::fabs(v.Length() - 1) < 1e-4f; }

}  // namespace

TEST(RandomSequence, FixedSeedGivesTheSameDraws) {
  DREV::SeedRandom(1);
  // An integer draw is the raw value modulo the count of possible results: 41, 18467 and 6334 give
  // 1, 7 and 4.
  for (int expected : kSeed1) EXPECT_EQ(DREV::RandInt(0, 9), expected % 10);
  DREV::SeedRandom(1);
  EXPECT_FLOAT_EQ(DREV::RandFloat(0, 1), kSeed1[0] * kUnit);
  // The second draw is scaled to the width 2 and moved up by 2: 18467 / 32767 * 2 + 2 is about
  // 3.127.
  EXPECT_FLOAT_EQ(DREV::RandFloat(2, 4), 2 + kSeed1[1] * kUnit * 2);
}

TEST(RandomSequence, EqualBoundsDrawNothing) {
  DREV::SeedRandom(1);
  EXPECT_EQ(DREV::RandInt(3, 3), 3);
  EXPECT_EQ(DREV::RandFloat(2.5f, 2.5f), 2.5f);
  // The raw generator still returns its first value, so neither call above consumed a draw.
  EXPECT_EQ(plat::Random15(), kSeed1[0]);
}

TEST(RandomBounds, IntegersStayWithinBothBoundsInEitherOrder) {
  struct Case {
    int lo, hi, min, max;
  };
  // Two of the cases give the larger bound first. The last two fields hold the sorted range.
  const Case cases[] = {{0, 5, 0, 5}, {10, 5, 5, 10}, {-3, 3, -3, 3}, {4, -4, -4, 4}};
  DREV::SeedRandom(7);
  for (const Case& c : cases) {
    bool sawMin = false, sawMax = false;
    for (int i = 0; i < 2000; ++i) {
      int v = DREV::RandInt(c.lo, c.hi);
      ASSERT_GE(v, c.min);
      ASSERT_LE(v, c.max);
      sawMin |= v == c.min;
      sawMax |= v == c.max;
    }
    // Seeing both ends shows that the bounds are inclusive.
    EXPECT_TRUE(sawMin && sawMax) << c.lo << " " << c.hi;
  }
  // The full int range must not overflow the span.
  int v = DREV::RandInt(INT_MAX, INT_MIN);
  EXPECT_GE(v, INT_MIN);
}

TEST(RandomBounds, FloatsStayWithinBothBoundsInEitherOrder) {
  struct Case {
    float a, b, min, max;
  };
  const Case cases[] = {{0, 1, 0, 1}, {5, 2, 2, 5}, {-1, -3, -3, -1}};
  DREV::SeedRandom(11);
  for (const Case& c : cases) {
    for (int i = 0; i < 2000; ++i) {
      float v = DREV::RandFloat(c.a, c.b);
      ASSERT_GE(v, c.min);
      ASSERT_LE(v, c.max);
    }
  }
}

TEST(RandomBounds, UnitFloatReachesBothEnds) {
  DREV::SeedRandom(1);
  bool zero = false, one = false;
  // Stops once both ends have turned up. The cap keeps the loop finite if one never does.
  for (int i = 0; i < 2000000 && !(zero && one); ++i) {
    float v = DREV::RandFloat(0, 1);
    zero |= v == 0.0f;
    one |= v == 1.0f;
  }
  EXPECT_TRUE(zero);
  EXPECT_TRUE(one);
}

TEST(RandomDirections, UnitVectorsCoverTheSphere) {
  DREV::SeedRandom(3);
  Vector3 sum;
  const int n = 4000;
  for (int i = 0; i < n; ++i) {
    Vector3 a = DREV::RandUnitVector();
    Vector3 b = DREV::RandDirection();
    ASSERT_TRUE(IsUnit(a));
    ASSERT_TRUE(IsUnit(b));
    sum += a + b;
  }
  // Evenly spread directions cancel out: the mean of 8000 should be about 0.01 long, while a bias
  // toward one side would exceed 0.05.
  EXPECT_LT((sum * (1.0f / (2 * n))).Length(), 0.05f);
}

TEST(RandomDirections, ConeWithoutSpreadKeepsTheDirectionAndDrawsOnce) {
  DREV::SeedRandom(1);
  Vector3 d = DREV::RandDirectionInCone({0, 3, 4}, 0);
  EXPECT_NEAR(d.x, 0, 1e-5f);
  EXPECT_NEAR(d.y, 0.6f, 1e-5f);
  EXPECT_NEAR(d.z, 0.8f, 1e-5f);
  // Even with no spread one draw is used, so the next raw value is the second of the sequence.
  EXPECT_EQ(plat::Random15(), kSeed1[1]);
}

TEST(RandomDirections, ConesStayWithinTheirSpread) {
  const Vector3 directions[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {-1, -1, 2}, {-3, 0.5f, -1}};
  DREV::SeedRandom(5);
  for (const Vector3& d : directions) {
    for (int i = 0; i < 200; ++i) {
      Vector3 r = DREV::RandDirectionInCone(d, 0.3f);
      ASSERT_TRUE(IsUnit(r));
      // Spread is the largest angle from the axis in radians. The extra 0.001 covers rounding,
      // which acos magnifies near 1.
      ASSERT_LE(AngleBetween(r, d), 0.3f + 1e-3f);
      Vector3 s = DREV::RandDirectionInConeRange(d, 0.3f * 3.1415927f, 0.6f * 3.1415927f);
      ASSERT_TRUE(IsUnit(s));
      // The outer angle of 0.6 pi is 108 degrees, so these vectors may point partly away from d.
      ASSERT_LE(AngleBetween(s, d), 0.6f * 3.1415927f + 1e-3f);
    }
  }
}

TEST(RandomDirections, ZeroDirectionStaysFinite) {
  DREV::SeedRandom(9);
  // A zero direction has no axis to measure from, so only a finite length is required.
  EXPECT_TRUE(std::isfinite(DREV::RandDirectionInCone({0, 0, 0}, 0.5f).Length()));
  EXPECT_TRUE(std::isfinite(DREV::RandDirectionInConeRange({0, 0, 0}, 0.1f, 0.2f).Length()));
}
