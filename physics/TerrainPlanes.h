#pragma once
// What collisions need of the terrain: the planes through the height-map vertices around a
// point. The level's height map answers it; tests give a flat map.
#include <vector>

#include "DREV/math/Vector3.h"

namespace DREV {

// {normal x, y, z, d}; a point p lies on the inner side when n.p + d >= 0.
struct WorldPlane {
  float x = 0, y = 0, z = 0, d = 0;
  Vector3 Normal() const { return {x, y, z}; }
};

class TerrainPlanes {
 public:
  virtual ~TerrainPlanes() = default;
  // Appends the plane through every vertex whose cell lies in the square centre +- radius.
  virtual void GetCollisionPlanes(const Vector3& centre, std::vector<WorldPlane>& out, float radius) const = 0;
};

}  // namespace DREV
