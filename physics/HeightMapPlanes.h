#pragma once
// The terrain the physics collides with by default: the planes of whichever height map is the
// active one at the time of the query, none while no map lives.
#include "physics/TerrainPlanes.h"

namespace DREV {

class HeightMapPlanes : public TerrainPlanes {
 public:
  static const HeightMapPlanes& Instance();
  void GetCollisionPlanes(const Vector3& centre, std::vector<Plane>& out, float radius) const override;
};

}  // namespace DREV
