/*
 * Checks Matrix4's builders, products, inverse and projections, mostly by sending points through a
 * matrix and comparing the result with hand-worked values. Vectors act as rows: the left factor of
 * a product applies first, and translation sits in the last row. Rotations come in as quaternions
 * from a local axis-angle helper, so Matrix4 and Quat must agree on the direction of a turn.
 * Comparisons mostly allow a small tolerance, and exact equality is kept for results that should
 * carry no rounding.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DREV/math/Matrix4.h"
#include "DREV/math/Plane.h"

using DREV::Matrix4;
using DREV::Quat;
using DREV::Vector3;
using DREV::Vector4;

namespace {

constexpr float kHalfPi = 1.5707964f;

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

void ExpectNear(const Matrix4& a, const Matrix4& b, float eps = 1e-5f) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], eps) << "entry " << i << j;
  }
}

// Builds the quaternion from half the angle, since a quaternion acts twice on a vector. The axis
// is a copy, so normalizing it does not touch the caller's value.
Quat AxisAngle(Vector3 axis, float angle) {
  axis.Normalize();
  float s = std::sin(angle / 2);
  return {std::cos(angle / 2), axis.x * s, axis.y * s, axis.z * s};
}

// Fills a matrix row by row: value 7 lands in row 1, column 3. More than 16 values would write
// past the array, and a shorter list leaves the remaining entries as the default constructor set
// them.
Matrix4 Rows(std::initializer_list<float> values) {
  Matrix4 m;
  int k = 0;
  for (float v : values) {
    m.m[k / 4][k % 4] = v;
    ++k;
  }
  return m;
}

}  // namespace

TEST(Matrix4, ProductAppliesTheLeftMatrixFirst) {
  Matrix4 a = Matrix4::FromRotationTranslation({1, 2, 3}, AxisAngle({0, 1, 0}, 0.6f));
  Matrix4 b = Matrix4::FromScaleTranslation({2, 3, 4}, {-1, 0, 5});
  Vector3 v{0.5f, -1, 2};
  ExpectNear(DREV::TransformPoint(v, a * b), DREV::TransformPoint(DREV::TransformPoint(v, a), b));

  Matrix4 aliased = a;
  // Target and right operand are the same object here, so the product must not overwrite entries
  // it still has to read.
  aliased *= aliased;
  ExpectNear(aliased, a * a);
}

TEST(Matrix4, InverseTimesMatrixIsIdentity) {
  const Matrix4 cases[] = {
      Matrix4::FromRotationScaleTranslation({4, -2, 7}, AxisAngle({1, 2, -1}, 1.1f), 2.5f),
      Matrix4::FromRotationScale3Translation(AxisAngle({0, 1, 1}, -0.4f), {1, 3, 0.5f}, {1, 1, 1}),
      Matrix4::PerspectiveFovLH(0.8f, 1.333f, 0.5f, 300),
      Rows({2, 1, 0, 3, 0, 1, 4, 1, 5, 0, 1, 2, 1, 1, 1, 1}),
  };
  // Both orders are checked. The cases go from rotation with uniform and per-axis scale to a
  // projection and a general matrix whose last column is not 0, 0, 0, 1, so a shortcut for affine
  // matrices alone would fail.
  for (const Matrix4& m : cases) {
    Matrix4 inv;
    ASSERT_TRUE(m.Inverse(inv));
    ExpectNear(inv * m, Matrix4(), 1e-4f);
    ExpectNear(m * inv, Matrix4(), 1e-4f);
  }
}

TEST(Matrix4, SingularMatrixHasNoInverse) {
  // A zero y scale flattens space, so the determinant is 0.
  Matrix4 singular = Matrix4::FromScaleTranslation({1, 0, 1}, {3, 3, 3});
  Matrix4 out = Rows({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
  // The nines make any write to the output visible: a failed inverse must leave the caller's
  // matrix as it was.
  Matrix4 before = out;
  EXPECT_FALSE(singular.Inverse(out));
  EXPECT_EQ(out, before);
}

TEST(Matrix4, QuaternionRotationMatchesAxisAngle) {
  struct Case {
    Vector3 axis;
    float angle;
  };
  const Case cases[] = {{{0, 1, 0}, 0.9f}, {{1, 0, 0}, -2.0f}, {{0.6f, 0, 0.8f}, 3.0f}};
  for (const Case& c : cases) {
    Quat q = AxisAngle(c.axis, c.angle);
    ExpectNear(Matrix4::FromRotation(q), Matrix4::FromAxisAngle(c.axis.Normalized(), c.angle));
    ExpectNear(Matrix4::FromRotationTranslation({0, 0, 0}, q), Matrix4::FromRotation(q));
  }
  ExpectNear(Matrix4::FromRotationY(0.9f), Matrix4::FromAxisAngle({0, 1, 0}, 0.9f));
}

TEST(Matrix4, YawPitchRollAppliesRollFirst) {
  // Roll a quarter turn takes x to -y... then yaw about y leaves -y alone.
  Matrix4 m = Matrix4::FromYawPitchRoll(kHalfPi, 0, kHalfPi);
  // The opposite order would give another result: yaw first takes x to z, and a roll about z then
  // leaves it at (0, 0, 1).
  ExpectNear(DREV::TransformNormal({1, 0, 0}, m), {0, -1, 0});
  // Yaw alone: x to z.
  ExpectNear(DREV::TransformNormal({1, 0, 0}, Matrix4::FromYawPitchRoll(kHalfPi, 0, 0)), {0, 0, 1});
  // Pitch alone: y to -z.
  ExpectNear(DREV::TransformNormal({0, 1, 0}, Matrix4::FromYawPitchRoll(0, kHalfPi, 0)), {0, 0, -1});
}

TEST(Matrix4, ScaleRotationTranslationBuilders) {
  Matrix4 m = Matrix4::FromRotationScale3Translation(DREV::IdentityQuat, {2, 3, 4}, {1, 1, 1});
  // Scale comes before translation: 1 * 2 + 1 = 3, 1 * 3 + 1 = 4, 1 * 4 + 1 = 5. Translating first
  // would give 4, 6, 8.
  ExpectNear(DREV::TransformPoint({1, 1, 1}, m), {3, 4, 5});
  Matrix4 u = Matrix4::FromRotationScaleTranslation({0, 1, 0}, AxisAngle({0, 1, 0}, kHalfPi), 2);
  // The quarter turn takes x to z, the scale makes it 2 long, and the offset then adds 1 to y.
  ExpectNear(DREV::TransformPoint({1, 0, 0}, u), {0, 1, 2});
  Matrix4 scaled = Matrix4::ScaleRows({2, 3, 4}, Matrix4::FromScaleTranslation({1, 1, 1}, {5, 6, 7}));
  // Only the three upper rows are scaled. The translation 5, 6, 7 in the last row stays as it is.
  ExpectNear(scaled, Matrix4::FromScaleTranslation({2, 3, 4}, {5, 6, 7}));
}

TEST(Matrix4, AffineProductMatchesFullProduct) {
  Matrix4 a = Matrix4::FromRotationTranslation({1, 2, 3}, AxisAngle({1, 1, 0}, 0.5f));
  Matrix4 b = Matrix4::FromRotationScaleTranslation({-3, 0, 2}, AxisAngle({0, 0, 1}, 1.2f), 1.5f);
  // The affine form may stand in for the full product because both inputs have the last column 0,
  // 0, 0, 1.
  ExpectNear(Matrix4::MultiplyAffine(a, b), a * b);
  Matrix4 inPlace = a;
  inPlace.MultiplyAffine(b);
  ExpectNear(inPlace, a * b);
}

TEST(Matrix4, TranslateMovesAlongOwnAxes) {
  Matrix4 m = Matrix4::FromRotationTranslation({1, 2, 3}, AxisAngle({0, 1, 0}, kHalfPi));
  // After the quarter turn the matrix's own x axis points along world z, so a step of 1 along it
  // raises z from 3 to 4.
  ExpectNear(m.Translated({1, 0, 0}).GetTranslation(), {1, 2, 4});
  m.Translate({0, 2, 0});
  // z is still 3, which shows that Translated worked on a copy while Translate changes the matrix
  // itself.
  ExpectNear(m.GetTranslation(), {1, 4, 3});
}

TEST(Matrix4, TransformsOfPointsNormalsAndCoords) {
  Matrix4 m = Matrix4::FromScaleTranslation({2, 2, 2}, {1, 0, 0});
  ExpectNear(DREV::TransformPoint({1, 1, 1}, m), {3, 2, 2});
  ExpectNear(DREV::TransformNormal({1, 1, 1}, m), {2, 2, 2});
  m.m[3][3] = 2;
  // With a corner entry of 2, w becomes 2 and the point (3, 2, 2) is divided by it.
  // TransformVector4 returns the undivided values together with w.
  ExpectNear(DREV::TransformCoord({1, 1, 1}, m), {1.5f, 1, 1});
  EXPECT_EQ(DREV::TransformVector4({1, 1, 1, 1}, m), (Vector4{3, 2, 2, 2}));
  EXPECT_EQ(m.Transpose().m[0][3], 1);
}

TEST(Matrix4, PerspectiveMapsNearAndFarToZeroAndOne) {
  const float zNear = 0.5f, zFar = 200;
  const Matrix4 projections[] = {
      Matrix4::PerspectiveFovLH(0.785f, 1.333f, zNear, zFar),
      Matrix4::Perspective(0.785f, 1.333f, zNear, zFar),
      Matrix4::Perspective(0.785f, 0.75f, zNear, zFar),
  };
  for (const Matrix4& p : projections) {
    EXPECT_NEAR(DREV::TransformCoord({0, 0, zNear}, p).z, 0, 1e-5f);
    EXPECT_NEAR(DREV::TransformCoord({0, 0, zFar}, p).z, 1, 1e-5f);
    // Depth is not linear in distance: at 10 of 200 it is already 200 / 199.5 * 0.95, about 0.952.
    EXPECT_NEAR(DREV::TransformCoord({0, 0, 10}, p).z, zFar / (zFar - zNear) * (1 - zNear / 10), 1e-5f);
  }
  float cot = 1 / std::tan(0.785f / 2);
  EXPECT_NEAR(projections[0].m[0][0], cot / 1.333f, 1e-5f);
  EXPECT_NEAR(projections[0].m[1][1], cot, 1e-5f);
  EXPECT_NEAR(projections[1].m[0][0], cot / 1.333f, 1e-5f);
  // For an aspect below 1 Perspective applies the angle to x and multiplies the y scale by the
  // aspect. With the wider aspect of 1.333 it is x that gets divided.
  EXPECT_NEAR(projections[2].m[0][0], cot, 1e-5f);
  EXPECT_NEAR(projections[2].m[1][1], 0.75f * cot, 1e-5f);
}

TEST(Matrix4, ViewFromBasisPutsTheEyeAtTheOrigin) {
  Vector3 eye{3, 4, 5};
  Matrix4 view = Matrix4::ViewFromBasis({-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, eye);
  ExpectNear(DREV::TransformPoint(eye, view), {0, 0, 0});
  // The third basis vector is the viewing direction. Here it is -z, so a point two units that way
  // has view depth +2.
  ExpectNear(DREV::TransformPoint(eye + Vector3{0, 0, -2}, view), {0, 0, 2});
  ExpectNear(DREV::TransformPoint(eye + Vector3{-1, 0, 0}, view), {1, 0, 0});
}

TEST(Matrix4, ReflectMirrorsThroughThePlane) {
  DREV::Plane water = DREV::Plane::FromPointNormal({0, 7.1f, 0}, {0, 1, 0});
  // The point is 10 - 7.1 = 2.9 above the plane and ends 2.9 below it, at 4.2.
  ExpectNear(DREV::TransformPoint({1, 10, 2}, Matrix4::Reflect(water)), {1, 4.2f, 2}, 1e-4f);
  DREV::Plane scaled{0, 2, 0, -14.2f};
  // The normal has length 2, but -14.2 / 2 = -7.1 describes the same plane, so Reflect has to
  // allow for the normal's length.
  ExpectNear(Matrix4::Reflect(scaled), Matrix4::Reflect(water), 1e-5f);
  DREV::Plane tilted = DREV::Plane::FromPointNormal({1, 1, 1}, Vector3{1, 1, 0}.Normalized());
  Vector3 p{4, -2, 3};
  Vector3 mirrored = DREV::TransformPoint(p, Matrix4::Reflect(tilted));
  EXPECT_NEAR(tilted.Distance(mirrored), -tilted.Distance(p), 1e-4f);
  // A plane without a normal has nothing to mirror through.
  EXPECT_EQ(Matrix4::Reflect(DREV::Plane{0, 0, 0, 1}), Matrix4());
}
