#pragma once
// The vertex of the height map, the terrain patches and the decals (32 bytes: position, normal,
// texture u and v), and the triangle the collision queries hand out (48 bytes).
#include "DREV/math/Vector3.h"

namespace DREV {

struct TerrainVertex {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 0, nz = 0;
  float u = 0, v = 0;
  Vector3 Position() const { return {x, y, z}; }
  Vector3 Normal() const { return {nx, ny, nz}; }
};
static_assert(sizeof(TerrainVertex) == 32, "patch vertex buffers hold 32-byte vertices");

struct TerrainTriangle {
  Vector3 p0, p1, p2;
  Vector3 normal;  // normalize((p2 - p0) x (p1 - p0))
};
static_assert(sizeof(TerrainTriangle) == 48, "a terrain triangle is three positions and a normal");

}  // namespace DREV
