#pragma once
// Shapes as signed distance fields: primitives placed in space, joined by smooth unions and
// cut by smooth subtractions, meshed into a closed smooth surface by surface nets, then
// simplified and reordered for the vertex cache by meshoptimizer. Each primitive carries a
// material (a cell of the texture atlas) and a bone, which give the mesh its UVs and weights.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "DREV/math/Quat.h"
#include "DREV/math/Vector3.h"

namespace drevtools::art {

using DREV::Quat;
using DREV::Vector3;

enum class Prim { Sphere, Ellipsoid, Capsule, RoundBox, Cone, Torus, Cylinder };
enum class Op { Add, Subtract };

struct Primitive {
  Prim prim = Prim::Sphere;
  Op op = Op::Add;
  Vector3 a;                   // centre, or the first end of a capsule or cone (the base)
  Vector3 b;                   // the second end of a capsule or cone (the tip)
  Vector3 size{1, 1, 1};       // ellipsoid radii, box half sizes; torus: x major, y minor radius
  float r0 = 0.5f, r1 = 0.5f;  // capsule radii at a and b; box rounding; cylinder radius in r0
  Quat turn;                   // orientation of ellipsoids, boxes, tori and cylinders
  float blend = 0.1f;          // smoothing distance of the join with what came before
  int material = 0;            // atlas cell
  int bone = 0;
};

struct Sdf {
  std::vector<Primitive> parts;

  Primitive& Add(const Primitive& p) {
    parts.push_back(p);
    return parts.back();
  }
  // The field: negative inside.
  float Distance(const Vector3& p) const;
  // Distance to each added primitive on its own (for materials and weights).
  float PartDistance(size_t i, const Vector3& p) const;
  Vector3 Normal(const Vector3& p) const;
  // A box holding every added primitive.
  void Bounds(Vector3& min, Vector3& max) const;
};

// A meshed surface before it becomes a sub-mesh.
struct SurfaceMesh {
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<std::array<float, 2>> uvs;
  std::vector<int> materials;  // one a vertex
  std::vector<uint32_t> indices;
  // Up to four (bone, weight) a vertex, weights summing to 1.
  std::vector<std::array<std::pair<int, float>, 4>> weights;
};

struct MeshOptions {
  float cell = 0.08f;  // grid spacing
  int targetTriangles = 1200;
  float maxError = 0.02f;      // of the size, for the simplifier
  int atlasColumns = 4;        // the atlas is a grid of cells
  float weightSpread = 0.12f;  // distance over which a vertex shares bones
  float uvScale = 0.5f;        // texture cells a unit of surface
};

// Surface nets over the field's bounds (min, max), simplified, with per-vertex material,
// normals from the field, atlas UVs and bone weights; vertices are split where triangles of
// different materials meet, so that no triangle spans two atlas cells.
SurfaceMesh MeshSdf(const Sdf& sdf, const Vector3& min, const Vector3& max, const MeshOptions& opt);

}  // namespace drevtools::art
