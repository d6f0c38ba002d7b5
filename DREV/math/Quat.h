#pragma once
// A rotation quaternion, stored w first.
#include "DREV/math/Vector3.h"

namespace DREV {

struct Matrix4;

struct Quat {
  float w = 1, x = 0, y = 0, z = 0;

  // The Hamilton product b.a: turning by a * b turns by b first, then by a.
  Quat operator*(const Quat& b) const;
  Quat& operator*=(const Quat& b) { return *this = *this * b; }
  Quat operator*(float s) const { return {w * s, x * s, y * s, z * s}; }
  bool operator==(const Quat&) const = default;

  // Unit length in place; a near-zero quaternion becomes the identity.
  void Normalize();
  // Conjugate over the squared length; all zero for a zero quaternion.
  [[nodiscard]] Quat Inverse() const;
  // Four-component dot product.
  static float Dot(const Quat& a, const Quat& b);

  // v times the rotation matrix of q, returned (v itself is not changed).
  [[nodiscard]] static Vector3 RotateVector(const Quat& q, const Vector3& v);
  // The opposite turn of RotateVector.
  [[nodiscard]] static Vector3 InverseRotateVector(const Quat& q, const Vector3& v);
  // The forward axis turned by q.
  static Vector3 GetDirection(const Quat& q);
  // An orientation whose direction is d: a turn about y, then the pitch about x.
  static Quat FromDirection(const Vector3& d);
  // The rotation of the upper 3x3 part of m.
  static Quat FromMatrix(const Matrix4& m);
  // Spherical interpolation along the shorter arc; not normalized.
  static Quat Slerp(const Quat& from, const Quat& to, float t);
};

inline constexpr Quat IdentityQuat{1, 0, 0, 0};

}  // namespace DREV
