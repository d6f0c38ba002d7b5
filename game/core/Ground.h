#pragma once
// What the game needs of the level's terrain: heights by triangle and by bilinear
// interpolation, flattening under placed objects and the map's extent. The level's height map
// answers it; without one the ground is absent and callers use height 0.
#include "DREV/math/Vector3.h"

namespace DREV {

class Ground {
 public:
  virtual ~Ground() = default;
  // Height by the cell's triangles; 0 outside the map.
  virtual float GetHeight(float x, float z) const = 0;
  // Height by bilinear interpolation; 0 outside the map.
  virtual float SampleHeight(float x, float z) const = 0;
  // Flattens the terrain around the point to the base height.
  virtual void FlattenAt(const Vector3& position) = 0;
  virtual float GetBaseHeight() const = 0;
  // World size of the map along x and z.
  virtual float GetWorldWidth() const = 0;
  virtual float GetWorldDepth() const = 0;

  // The level's ground, or null outside a level.
  static Ground* Current();
  static void SetCurrent(Ground* ground);
};

}  // namespace DREV
