#pragma once
// What collisions need of the terrain: the planes through the height-map vertices around a
// point. The level's height map answers it; tests give a flat map.
#include <vector>

#include "DREV/math/Plane.h"
#include "DREV/math/Vector3.h"

namespace DREV {

// {normal x, y, z, d}; a point p lies on the inner side when n.p + d >= 0.
using WorldPlane = Plane;

class TerrainPlanes {
 public:
  virtual ~TerrainPlanes() = default;
  // Appends the plane through every vertex whose cell lies in the square centre +- radius, in the
  // form the height map gives them.
  virtual void GetCollisionPlanes(const Vector3& centre, std::vector<Plane>& out, float radius) const = 0;
};

}  // namespace DREV
