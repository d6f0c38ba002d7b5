#pragma once
// A half-line from origin along direction.
#include "DREV/math/Plane.h"
#include "DREV/math/Vector3.h"

namespace DREV {

struct Ray {
  Vector3 origin;
  Vector3 direction;
};

// Where the ray meets the plane. A ray lying in the plane meets it at its origin; a ray parallel
// to the plane and off it, or pointing away from it, misses. hit may be null.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, Vector3* hit);

}  // namespace DREV
