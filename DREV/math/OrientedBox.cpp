/*
 * Compares the plane's value at the box centre with the box's reach along the plane normal.
 */
#include "DREV/math/OrientedBox.h"

#include <cmath>

namespace DREV {

namespace {

// The box's reach along the plane normal.
float ProjectedRadius(const OrientedBox& box, const Vector3& n) {
  float r = 0;
  for (int i = 0; i < 3; ++i) r += std::fabs(Dot(n, box.axis[i]) * box.extent[i]);
  return r;
}

}  // namespace

bool OrientedBox::StraddlesPlane(const OrientedBox& box, const Plane& plane) {
  Vector3 n = plane.Normal();
  // Both sides grow with the normal's length, so the plane need not be normalized.
  return std::fabs(Dot(n, box.center) + plane.d) <= ProjectedRadius(box, n);
}

bool OrientedBox::IsBehindPlane(const OrientedBox& box, const Plane& plane) {
  Vector3 n = plane.Normal();
  return Dot(n, box.center) + plane.d <= -ProjectedRadius(box, n);
}

}  // namespace DREV
