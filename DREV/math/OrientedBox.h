#pragma once
// A box with its own axes and half-extents along them.
#include "DREV/math/Plane.h"
#include "DREV/math/Vector3.h"

namespace DREV {

struct OrientedBox {
  Vector3 center;
  Vector3 axis[3];
  float extent[3] = {0, 0, 0};

  // The box touches or crosses the plane.
  static bool StraddlesPlane(const OrientedBox& box, const Plane& plane);
  // The whole box lies on the negative side of the plane.
  static bool IsBehindPlane(const OrientedBox& box, const Plane& plane);
};

}  // namespace DREV
