#include "DREV/math/Ray.h"

#include <cmath>

namespace DREV {

bool IntersectRayPlane(const Ray& ray, const Plane& plane, Vector3* hit) {
  float den = Dot(plane.Normal(), ray.direction);
  float dist = plane.Distance(ray.origin);
  if (std::fabs(den) < 0.00001f && std::fabs(dist) < 0.00001f) {
    if (hit) *hit = ray.origin;
    return true;
  }
  if (den == 0) return false;
  float t = -dist / den;
  // A nearly parallel ray still meets the plane far away, unless that is beyond any float.
  if (!(t >= 0) || !std::isfinite(t)) return false;
  if (hit) *hit = ray.origin + ray.direction * t;
  return true;
}

}  // namespace DREV
