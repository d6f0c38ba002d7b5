/*
 * Checks Quat's rotation of vectors, composition, inverse, conversion from matrices, interpolation
 * and construction from a direction. Components are in the order w, x, y, z, and the unturned
 * direction is -z. Since q and -q describe the same rotation, comparisons either fix the sign
 * first or expect a particular one. Several tests feed degenerate input, where the main demand is
 * that no NaN comes out.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DREV/math/Matrix4.h"
#include "DREV/math/Quat.h"

using DREV::Matrix4;
using DREV::Quat;
using DREV::Vector3;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

void ExpectNear(const Quat& a, const Quat& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.w, b.w, eps);
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// The same rotation, up to the sign of the quaternion.
void ExpectSameRotation(const Quat& a, const Quat& b, float eps = 1e-5f) {
  // A negative dot product means the two lie on opposite sides of the sphere, so b is negated
  // before the components are compared.
  ExpectNear(a, Quat::Dot(a, b) < 0 ? b * -1.0f : b, eps);
}

Quat AxisAngle(Vector3 axis, float angle) {
  axis.Normalize();
  float s = std::sin(angle / 2);
  return {std::cos(angle / 2), axis.x * s, axis.y * s, axis.z * s};
}

// NaN and infinity in any component count as failure.
bool IsFinite(const Quat& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

}  // namespace

TEST(Quat, QuarterTurnAboutYTurnsXIntoZ) {
  ExpectNear(Quat::RotateVector({0.7071f, 0, 0.7071f, 0}, {1, 0, 0}), {0, 0, 1}, 1e-4f);
  ExpectNear(Quat::GetDirection(DREV::IdentityQuat), {0, 0, -1});
}

TEST(Quat, ProductTurnsByTheRightOperandFirst) {
  struct Case {
    Quat a, b;
    Vector3 v;
  };
  const Case cases[] = {
      {AxisAngle({0, 1, 0}, 1.5708f), AxisAngle({1, 0, 0}, 1.5708f), {0, 0, -1}},
      {AxisAngle({1, 2, 3}, 0.7f), AxisAngle({-1, 0, 2}, 2.1f), {1, -2, 0.5f}},
      {AxisAngle({0, 0, 1}, 3.0f), AxisAngle({0, 1, 1}, -1.2f), {0.3f, 0.3f, 4}},
  };
  for (const Case& c : cases) {
    Vector3 composed = Quat::RotateVector(c.a * c.b, c.v);
    // The right operand turns first, the reverse of the order in a Matrix4 product. Swapping the
    // operands when moving between the two types keeps the same motion.
    ExpectNear(composed, Quat::RotateVector(c.a, Quat::RotateVector(c.b, c.v)), 1e-4f);
    Quat q = c.a;
    q *= c.b;
    EXPECT_EQ(q, c.a * c.b);
  }
}

TEST(Quat, InverseRotateVectorUndoesRotateVector) {
  Quat q = AxisAngle({1, -1, 2}, 2.5f);
  Vector3 v{0.5f, 2, -1};
  // Undoing the turn directly and turning by the inverse must agree, which ties the two methods to
  // one convention.
  ExpectNear(Quat::InverseRotateVector(q, Quat::RotateVector(q, v)), v, 1e-5f);
  ExpectNear(Quat::RotateVector(q.Inverse(), v), Quat::InverseRotateVector(q, v), 1e-5f);
}

TEST(Quat, NormalizeAndInverse) {
  Quat tiny{0, 0, 0, 0.001f};
  tiny.Normalize();
  // A length of 0.001 counts as zero, so the result is the identity and not the half turn {0, 0,
  // 0, 1}.
  EXPECT_EQ(tiny, DREV::IdentityQuat);

  Quat q{2, 0, 0, 0};
  q.Normalize();
  ExpectNear(q, {1, 0, 0, 0});

  Quat r{1, 2, 3, 4};
  // The squared length is 1 + 4 + 9 + 16 = 30, so the inverse must divide by it. The conjugate
  // alone would give a product of 30.
  ExpectNear(r * r.Inverse(), DREV::IdentityQuat);
  // A zero quaternion has no inverse and comes back as zero, with no division by its length.
  EXPECT_EQ((Quat{0, 0, 0, 0}.Inverse()), (Quat{0, 0, 0, 0}));
  // Comparison is exact, so even a difference of 1e-7 makes two quaternions unequal.
  EXPECT_TRUE((Quat{1, 0, 0, 0} != Quat{1, 0, 0, 1e-7f}));
}

// Each case is chosen to take one branch: positive trace, or the largest diagonal entry x, y, z.
TEST(Quat, MatrixRoundTripThroughEveryBranch) {
  struct Case {
    Quat q;
    int branch;
  };  // -1 positive trace, else index of largest diagonal
  const Case cases[] = {
      {AxisAngle({1, 2, 3}, 0.8f), -1},
      {AxisAngle({1, 0.2f, 0.1f}, 3.0f), 0},
      {AxisAngle({0.1f, 1, -0.2f}, 2.9f), 1},
      {AxisAngle({-0.2f, 0.1f, 1}, 3.1f), 2},
      {{0, 1, 0, 0}, 0},  // half turns exactly
      {{0, 0, 1, 0}, 1},
      {{0, 0, 0, 1}, 2},
  };
  for (const Case& c : cases) {
    Matrix4 m = Matrix4::FromRotation(c.q);
    // For a unit quaternion the trace is 4w² - 1. An angle of 0.8 gives about 2.4, while 3.0 gives
    // about -0.98 and so needs a branch by diagonal entry.
    float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
    int largest = 0;
    if (m.m[1][1] > m.m[largest][largest]) largest = 1;
    if (m.m[2][2] > m.m[largest][largest]) largest = 2;
    // Stops the test if a case no longer reaches the branch it was picked for, so edited angles
    // cannot quietly lose coverage.
    ASSERT_EQ(trace > 0 ? -1 : largest, c.branch);
    ExpectSameRotation(Quat::FromMatrix(m), c.q, 1e-4f);
  }
}

TEST(Quat, FromMatrixOfNoRotationStaysFinite) {
  Matrix4 m;
  m.m[0][0] = -1;
  m.m[1][1] = -1;
  m.m[2][2] = -1;
  // This matrix is a mirroring, not a rotation, with trace -3. A square root of trace + 1 = -2
  // would be NaN, so a diagonal branch has to take it.
  EXPECT_TRUE(IsFinite(Quat::FromMatrix(m)));
}

TEST(Quat, SlerpTakesTheShorterArc) {
  Quat q = AxisAngle({0, 1, 0}, 1.0f);
  Quat negated = q * -1.0f;
  // Blending the two without a sign flip would meet at zero halfway. With the flip the path has no
  // length, and even t = 1 yields q, not its negative.
  ExpectNear(Quat::Slerp(q, negated, 0.5f), q);
  ExpectNear(Quat::Slerp(q, negated, 1.0f), q);

  Quat to = AxisAngle({0, 1, 0}, 1.5708f);
  ExpectNear(Quat::Slerp(DREV::IdentityQuat, to, 0.0f), DREV::IdentityQuat);
  ExpectNear(Quat::Slerp(DREV::IdentityQuat, to, 1.0f), to);
  ExpectNear(Quat::Slerp(DREV::IdentityQuat, to, 0.5f), AxisAngle({0, 1, 0}, 0.7854f));
}

TEST(Quat, SlerpOfOppositeJustPastMinusOneIsFinite) {
  // The dot product rounds below -1; after the sign flip it must not reach acos above 1.
  Quat q{0.6f, 0.8f, 0, 0};
  Quat opposite = q * -1.0000001f;
  // Makes sure rounding really puts the dot product beyond -1, or the case would prove nothing.
  ASSERT_LT(Quat::Dot(q, opposite), -1.0f);
  Quat r = Quat::Slerp(q, opposite, 0.3f);
  EXPECT_TRUE(IsFinite(r));
  ExpectNear(r, q);
}

TEST(Quat, FromDirectionPointsAlongTheDirection) {
  ExpectNear(Quat::FromDirection({0, 0, -1}), DREV::IdentityQuat);
  const Vector3 directions[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 1, -1}, {-2, -1, 3}, {0.1f, -5, 0.2f}};
  // Inputs need not be unit length. Only the resulting direction is compared, so the roll about it
  // stays open.
  for (const Vector3& d : directions) { ExpectNear(Quat::GetDirection(Quat::FromDirection(d)), d.Normalized(), 1e-4f); }
}

TEST(Quat, FromDirectionOfVerticalAndZeroIsFinite) {
  // A vertical direction has no heading: step one gives it a quarter turn about y.
  Quat up = Quat::FromDirection({0, 1, 0});
  ExpectNear(Quat::GetDirection(up), {0, 1, 0}, 1e-4f);
  // Zero has no direction to compare with, so the test asks for finite components alone.
  EXPECT_TRUE(IsFinite(Quat::FromDirection({0, 0, 0})));
}
