/*
 * Passes plane queries on to the active height map; with none active, the caller's list keeps what
 * it held.
 */
#include "physics/HeightMapPlanes.h"

#include "graphics/terrain/HeightMap.h"

namespace DREV {

const HeightMapPlanes& HeightMapPlanes::Instance() {
  static const HeightMapPlanes planes;
  return planes;
}

void HeightMapPlanes::GetCollisionPlanes(const Vector3& centre, std::vector<Plane>& out, float radius) const {
  if (const HeightMap* map = HeightMap::Active) map->GetCollisionPlanes(centre, out, radius);
}

}  // namespace DREV
