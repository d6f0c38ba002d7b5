#pragma once
// Visibility tests against six culling planes (inside is n.p + d > 0); true means entirely
// outside, so the object is skipped. A plane with a zero normal has nothing outside it.
#include "DREV/math/Plane.h"
#include "DREV/math/Vector3.h"

namespace DREV {

bool SphereOutsideFrustum(const Plane planes[6], const Vector3& center, float radius);
bool BoxOutsidePlane(const Plane& plane, const Vector3& center, const Vector3& halfExtents);
bool BoxOutsideFrustum(const Vector3& center, const Vector3& halfExtents, const Plane planes[6]);

}  // namespace DREV
