#pragma once
// A 4x4 transform of row vectors (v x M), stored row by row, translation in the last row.
#include "DREV/math/Quat.h"
#include "DREV/math/Vector3.h"
#include "DREV/math/Vector4.h"

namespace DREV {

struct Plane;

struct Matrix4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  // a x b through a temporary, so the result may alias an operand.
  Matrix4 operator*(const Matrix4& b) const;
  Matrix4& operator*=(const Matrix4& b) { return *this = *this * b; }
  bool operator==(const Matrix4&) const = default;

  [[nodiscard]] Matrix4 Transpose() const;
  // a x b for affine matrices: 3x3 parts and translations only, last column 0 0 0 1.
  static Matrix4 MultiplyAffine(const Matrix4& a, const Matrix4& b);
  // this = this x b, affine.
  Matrix4& MultiplyAffine(const Matrix4& b) { return *this = MultiplyAffine(*this, b); }
  // General inverse into out; false (out untouched) when the matrix is singular.
  bool Inverse(Matrix4& out) const;

  // The rotation of q for any length of q (no translation).
  static Matrix4 FromRotation(const Quat& q);
  // Rotation of a unit q, then translation t.
  static Matrix4 FromRotationTranslation(const Vector3& t, const Quat& q);
  // Rotation of a unit q scaled uniformly by s, then translation t.
  static Matrix4 FromRotationScaleTranslation(const Vector3& t, const Quat& q, float s);
  // Rotation of a unit q with its rows scaled by s.x, s.y, s.z, then translation t.
  static Matrix4 FromRotationScale3Translation(const Quat& q, const Vector3& s, const Vector3& t);
  // Turn by angle radians about a unit axis.
  static Matrix4 FromAxisAngle(const Vector3& axis, float angle);
  // Turn about the y axis.
  static Matrix4 FromRotationY(float angle);
  // Rz(roll) x Rx(pitch) x Ry(yaw): roll applies first.
  static Matrix4 FromYawPitchRoll(float yaw, float pitch, float roll);
  // Per-axis scale s with translation t.
  static Matrix4 FromScaleTranslation(const Vector3& s, const Vector3& t);
  // The first three rows of m scaled by s.x, s.y, s.z; translation kept.
  static Matrix4 ScaleRows(const Vector3& s, const Matrix4& m);

  // Left-handed perspective, depth 0 at near and 1 at far; y scale cot(fov/2).
  static Matrix4 PerspectiveFovLH(float fov, float aspect, float zNear, float zFar);
  // Left-handed perspective that scales the narrower screen axis: for aspect > 1 the x scale
  // is cot(fov/2)/aspect, otherwise the y scale is aspect * cot(fov/2).
  static Matrix4 Perspective(float fov, float aspect, float zNear, float zFar);
  // View matrix from a camera basis and eye point: basis as columns, translation -(basis . eye).
  static Matrix4 ViewFromBasis(const Vector3& right, const Vector3& up, const Vector3& look, const Vector3& eye);
  // Mirror through a plane (normalized first; a plane with a zero normal mirrors nothing).
  static Matrix4 Reflect(const Plane& plane);

  Vector3 GetTranslation() const { return {m[3][0], m[3][1], m[3][2]}; }
  // Moves the origin along the matrix's own axes by v, in place.
  void Translate(const Vector3& v);
  // A copy moved along its own axes by v.
  [[nodiscard]] Matrix4 Translated(const Vector3& v) const;
};

// v x m with the translation row, no division.
Vector3 TransformPoint(const Vector3& v, const Matrix4& m);
// v x the 3x3 part.
Vector3 TransformNormal(const Vector3& v, const Matrix4& m);
// v x m divided by the resulting w (left undivided when w is 0).
Vector3 TransformCoord(const Vector3& v, const Matrix4& m);
// The full 4-vector product v x m.
Vector4 TransformVector4(const Vector4& v, const Matrix4& m);

}  // namespace DREV
