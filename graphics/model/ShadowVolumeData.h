#pragma once
// Builds the shadow volume of one sub-mesh: every face gets three corners of its own holding
// its normal, and every edge two faces share gets a quad between their copies of it. The quads
// are flat at rest and open where the shadow shader pushes corners of faces turned away from
// the light.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "graphics/model/SubMesh.h"

namespace DREV {

class ShadowVolumeData {
 public:
  // Fills the sub-mesh's shadow lists and counts. False, leaving them untouched, when the
  // sub-mesh no longer holds its geometry or its 3 corners a face exceed 16-bit indices.
  bool Build(SubMesh& sub);
  // Registers edge slot of face as shared with neighbour; the second sighting of a face pair
  // emits the edge's quad.
  void AddEdge(uint32_t neighbour, uint32_t face, uint32_t slot);
  // The two triangles between edge slot e0 of face f0 and edge slot e of face f.
  void EmitEdgeQuad(uint32_t f0, uint32_t e0, uint32_t f, uint32_t e);

  // (larger face, smaller face) -> (face, edge slot) of the first sighting.
  std::map<std::pair<uint32_t, uint32_t>, std::pair<uint32_t, uint32_t>> Edges;
  std::vector<uint16_t> Indices;
  std::vector<ShadowVertex> Vertices;
  uint32_t TriangleCount = 0;
  uint32_t VertexCount = 0;
};

}  // namespace DREV
