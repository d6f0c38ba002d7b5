/*
 * Culls a sphere or box as soon as one plane has it entirely on the outer side. An object beyond a
 * corner that no single plane excludes is kept, so false does not prove it visible.
 */
#include "graphics/scene/Frustum.h"

#include <cmath>

namespace DREV {

bool SphereOutsideFrustum(const Plane planes[6], const Vector3& c, float radius) {
  for (int i = 0; i < 6; ++i) {
    const Plane& p = planes[i];
    float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    if (len <= 0) continue;
    // Dividing by the length allows planes that are not normalised. Touching counts as outside:
    // radius 2 at distance -2 is culled.
    if ((p.a * c.x + p.b * c.y + p.c * c.z + p.d) / len <= -radius) return true;
  }
  return false;
}

bool BoxOutsidePlane(const Plane& p, const Vector3& c, const Vector3& e) {
  // A plane without a normal (a camera that has never had a view) divides nothing.
  if (p.a == 0 && p.b == 0 && p.c == 0) return false;
  // The box's half size along the normal: extents (1, 2, 3) against normal (0, 1, 0) reach 2. Both
  // sides of the test scale with the normal, so no division is needed.
  float reach = std::fabs(p.a * e.x) + std::fabs(p.b * e.y) + std::fabs(p.c * e.z);
  return p.a * c.x + p.b * c.y + p.c * c.z + p.d <= -reach;
}

bool BoxOutsideFrustum(const Vector3& c, const Vector3& e, const Plane planes[6]) {
  for (int i = 0; i < 6; ++i)
    if (BoxOutsidePlane(planes[i], c, e)) return true;
  return false;
}

}  // namespace DREV
