#pragma once
// An axis-aligned box.
#include "DREV/math/Quat.h"
#include "DREV/math/Vector3.h"

namespace DREV {

struct BoundingBox {
  Vector3 min;
  Vector3 max;

  // Size along each axis.
  Vector3 GetSize() const;
  // Replaces the box by the axis-aligned bounds of its eight corners turned by q.
  void Rotate(const Quat& q);
};

}  // namespace DREV
