/*
 * Checks Vector3's arithmetic, normalization, text form and the helpers that build axes from a
 * normal. Much of it concerns short or zero vectors, where dividing by the length would bring in
 * NaN or infinity. Exact comparison is used where floats give exact results, and a small tolerance
 * elsewhere.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DREV/math/Vector3.h"

using DREV::Vector3;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

TEST(Vector3, NormalizeGivesUnitLengthAndLeavesZeroAlone) {
  struct Case {
    Vector3 in, unit, unitOrZero;
  };
  const Case cases[] = {
      {{3, 4, 0}, {0.6f, 0.8f, 0}, {0.6f, 0.8f, 0}},
      {{0, 0, -5}, {0, 0, -1}, {0, 0, -1}},
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {{1e-30f, 0, 0}, {1e-30f, 0, 0}, {0, 0, 0}},  // length underflows to 0
  };
  for (const Case& c : cases) {
    Vector3 v = c.in;
    v.Normalize();
    ExpectNear(v, c.unit);
    // Squaring 1e-30 underflows a float to 0, so dividing by that length would give infinity. Such
    // a vector has to be treated like zero.
    EXPECT_TRUE(IsFinite(v));
    ExpectNear(c.in.Normalized(), c.unit);
    ExpectNear(c.in.NormalizedOrZero(), c.unitOrZero);
  }
}

TEST(Vector3, IsNearZeroLooksAtEveryComponent) {
  // The limit applies to each component's size without its sign and lies between 0.000009 and
  // 0.00002.
  EXPECT_TRUE((Vector3{0.000009f, -0.000009f, 0}.IsNearZero()));
  EXPECT_FALSE((Vector3{0, 0, 0.00002f}.IsNearZero()));
  EXPECT_FALSE((Vector3{-0.00002f, 0, 0}.IsNearZero()));
}

TEST(Vector3, ArithmeticAndLerp) {
  Vector3 a{1, 2, 3}, b{-2, 0, 5};
  EXPECT_EQ(a + b, (Vector3{-1, 2, 8}));
  EXPECT_EQ(a - b, (Vector3{3, 2, -2}));
  EXPECT_EQ(-a, (Vector3{-1, -2, -3}));
  EXPECT_EQ(2.0f * a, a * 2.0f);
  EXPECT_FLOAT_EQ(Vector3({0, 3, 4}).Length(), 5);
  // Each component is a + (b - a) * 0.25: for x, 1 - 3 * 0.25 = 0.25.
  ExpectNear(Vector3::Lerp(a, b, 0.25f), {0.25f, 1.5f, 3.5f});
  EXPECT_EQ(DREV::Cross({1, 0, 0}, {0, 1, 0}), (Vector3{0, 0, 1}));
}

TEST(Vector3, ToStringJoinsDefaultFloatTexts) {
  EXPECT_EQ(DREV::ToString(Vector3{1, 0.5f, -2}), "1 0.5 -2");
  // Default formatting keeps six significant digits, so 1234567 loses its last digit and switches
  // to exponent form.
  EXPECT_EQ(DREV::ToString(Vector3{1234567.0f, 0.1f, 0}), "1.23457e+06 0.1 0");
}

TEST(Vector3, IsNotParallelThreshold) {
  // Length and sign do not matter: a longer vector or a nearly opposite one still counts as
  // parallel.
  EXPECT_FALSE(DREV::IsNotParallel({1, 0, 0}, {2, 0, 0}));
  EXPECT_FALSE(DREV::IsNotParallel({1, 0, 0}, {-1, 0.01f, 0}));  // |u x v|^2 = 0.0001
  EXPECT_TRUE(DREV::IsNotParallel({1, 0, 0}, {0, 1, 0}));
}

TEST(Vector3, OrthonormalBasisForEachBranch) {
  const Vector3 normals[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 3}, {1, 1, 1}, {-2, 5, 0.5f}, {0.3f, -0.1f, -4}};
  // The loop takes a copy because the call normalizes n in place, as with (0, 0, 3), and the array
  // is const.
  for (Vector3 n : normals) {
    Vector3 u, v;
    DREV::MakeOrthonormalBasis(n, u, v);
    EXPECT_NEAR(n.Length(), 1, 1e-5f);
    EXPECT_NEAR(u.Length(), 1, 1e-5f);
    EXPECT_NEAR(v.Length(), 1, 1e-5f);
    EXPECT_NEAR(DREV::Dot(n, u), 0, 1e-5f);
    EXPECT_NEAR(DREV::Dot(n, v), 0, 1e-5f);
    EXPECT_NEAR(DREV::Dot(u, v), 0, 1e-5f);
  }
}

TEST(Vector3, OrthonormalBasisOfZeroHasNoNaN) {
  // The nines show that both outputs are written even for a zero normal, and not left at their old
  // values.
  Vector3 n{0, 0, 0}, u{9, 9, 9}, v{9, 9, 9};
  DREV::MakeOrthonormalBasis(n, u, v);
  EXPECT_EQ(n, (Vector3{0, 0, 0}));
  EXPECT_EQ(u, (Vector3{0, 0, 0}));
  EXPECT_EQ(v, (Vector3{0, 0, 0}));
}
