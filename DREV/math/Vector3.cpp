/*
 * Measures, normalizes and blends vectors and builds a basis around a normal. Lengths are tested
 * before a division, so zero vectors stay zero instead of becoming NaN. MakeOrthonormalBasis
 * normalizes n first, because v is a unit vector only for a unit n.
 */
#include "DREV/math/Vector3.h"

#include <cmath>
#include <sstream>

namespace DREV {

// Packed into argument buffers and streams as three floats.
static_assert(sizeof(Vector3) == 12);

float Vector3::Length() const { return std::sqrt(x * x + y * y + z * z); }

void Vector3::Normalize() {
  float len = Length();
  if (len > 0) {
    float inv = 1.0f / len;
    x *= inv;
    y *= inv;
    z *= inv;
  }
}

Vector3 Vector3::Normalized() const {
  Vector3 v = *this;
  v.Normalize();
  return v;
}

Vector3 Vector3::NormalizedOrZero() const {
  if (Length() > 0) return Normalized();
  return {0, 0, 0};
}

bool Vector3::IsNearZero() const {
  const float eps = 0.00001f;
  return std::fabs(x) < eps && std::fabs(y) < eps && std::fabs(z) < eps;
}

Vector3 Vector3::Lerp(const Vector3& from, const Vector3& to, float t) {
  return {from.x * (1 - t) + to.x * t, from.y * (1 - t) + to.y * t, from.z * (1 - t) + to.z * t};
}

bool IsNotParallel(const Vector3& u, const Vector3& v) {
  Vector3 c = Cross(u, v);
  // For unit vectors this is the squared sine of their angle, so they count as parallel within
  // about 1.8 degrees of a common line.
  return Dot(c, c) > 0.001f;
}

void MakeOrthonormalBasis(Vector3& n, Vector3& u, Vector3& v) {
  n.Normalize();
  // Leaving out the smaller of x and y keeps len at about 0.7 or more for a unit n. (0, 1, 0)
  // gives u = (0, 0, -1) and v = (-1, 0, 0).
  if (std::fabs(n.y) <= std::fabs(n.x)) {
    float len = std::sqrt(n.x * n.x + n.z * n.z);
    u = len > 0 ? Vector3{-n.z / len, 0, n.x / len} : Vector3{0, 0, 0};
  } else {
    float len = std::sqrt(n.y * n.y + n.z * n.z);
    u = len > 0 ? Vector3{0, n.z / len, -n.y / len} : Vector3{0, 0, 0};
  }
  v = Cross(n, u);
}

std::string ToString(const Vector3& v) {
  std::ostringstream out;
  out << v.x << ' ' << v.y << ' ' << v.z;
  return out.str();
}

}  // namespace DREV
