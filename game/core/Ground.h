#pragma once
// What the game needs of the level's terrain: heights by triangle and by bilinear
// interpolation, normals, the first hit of a ray (the mouse pick onto the ground), and the
// reshaping that traps and tile editing do: flattening, deforming, craters, decals and painting
// the information layer. The level's height map answers it; without one the ground is absent
// and callers use height 0. The reshaping calls answer false when there is nothing to reshape.
#include "DREV/math/Vector3.h"

namespace DREV {

class Ground {
 public:
  virtual ~Ground() = default;
  // Height by the cell's triangles; 0 outside the map.
  virtual float GetHeight(float x, float z) const = 0;
  // Height by bilinear interpolation; 0 outside the map.
  virtual float SampleHeight(float x, float z) const = 0;
  // The interpolated vertex normal; straight up where there is no terrain.
  virtual Vector3 GetNormal(float, float) const { return {0, 1, 0}; }
  // The first point where the ray meets the terrain; false when it misses.
  virtual bool IntersectRay(const Vector3&, const Vector3&, Vector3&) const { return false; }
  // Flattens the terrain around the point to the base height.
  virtual bool FlattenAt(const Vector3& position) = 0;
  // Raises, lowers or reshapes the terrain around the point (the terrain deformer's kinds).
  virtual bool Deform(int, const Vector3&, float, float, float) { return false; }
  // Starts a crater in a free slot; false when none is free or the values are bad.
  virtual bool AddCrater(const Vector3&, float, float, float) { return false; }
  // Lays a scorch decal of the given texture in a free slot.
  virtual bool AddDecal(const Vector3&, float, int, float) { return false; }
  // Paints kind 0, 1 or 2 into the information layer between the radii.
  virtual bool PaintInfoLayer(const Vector3&, float, float, int) { return false; }
  virtual float GetBaseHeight() const = 0;
  // World size of the map along x and z.
  virtual float GetWorldWidth() const = 0;
  virtual float GetWorldDepth() const = 0;

  // The level's ground, or null outside a level.
  static Ground* Current();
  static void SetCurrent(Ground* ground);
};

}  // namespace DREV
