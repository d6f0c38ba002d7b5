#pragma once
// The plane of points p with (a, b, c) . p + d = 0, positive on the side (a, b, c) points to.
#include "DREV/math/Vector3.h"

namespace DREV {

struct Plane {
  float a = 0, b = 0, c = 0, d = 0;

  Vector3 Normal() const { return {a, b, c}; }
  // (a, b, c) . p + d: the signed distance for a unit normal.
  float Distance(const Vector3& p) const { return a * p.x + b * p.y + c * p.z + d; }
  // Scaled to a unit normal; a plane with a zero normal is returned as it is.
  Plane Normalized() const;
  // The plane through point with the given normal.
  static Plane FromPointNormal(const Vector3& point, const Vector3& normal);
};

}  // namespace DREV
