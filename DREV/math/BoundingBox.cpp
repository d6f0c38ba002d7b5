/*
 * Measures a box and re-fits it around its turned corners; repeated turns can grow it, since each
 * bounds the previous bounds.
 */
#include "DREV/math/BoundingBox.h"

#include <algorithm>

namespace DREV {

Vector3 BoundingBox::GetSize() const { return ((max + min) * 0.5f - min) * 2.0f; }

void BoundingBox::Rotate(const Quat& q) {
  Vector3 lo, hi;
  for (int i = 0; i < 8; ++i) {
    // Bits of i pick the sides: 5 gives max.x, min.y, max.z.
    Vector3 corner{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
    Vector3 p = Quat::RotateVector(q, corner);
    if (i == 0) {
      lo = hi = p;
      continue;
    }
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  min = lo;
  max = hi;
}

}  // namespace DREV
