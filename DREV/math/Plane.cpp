/*
 * Builds planes and rescales them; d is scaled with the normal, so the plane keeps the same
 * points.
 */
#include "DREV/math/Plane.h"

namespace DREV {

Plane Plane::Normalized() const {
  float len = Normal().Length();
  if (!(len > 0)) return *this;
  float inv = 1 / len;
  return {a * inv, b * inv, c * inv, d * inv};
}

Plane Plane::FromPointNormal(const Vector3& point, const Vector3& normal) {
  return {normal.x, normal.y, normal.z, -Dot(point, normal)};
}

}  // namespace DREV
