/*
 * Walks the faces once, giving each its own corners and pairing shared edges through a map, then
 * hands the finished lists to the sub-mesh.
 */
#include "graphics/model/ShadowVolumeData.h"

#include <algorithm>

namespace DREV {

namespace {

// The corners of edge slot e of face g in the shadow vertex list.
std::pair<uint32_t, uint32_t> EdgeCorners(uint32_t g, uint32_t e) {
  const uint32_t base = 3 * g;
  switch (e) {
    case 0: return {base, base + 1};
    case 1: return {base + 1, base + 2};
    default: return {base + 2, base};
  }
}

}  // namespace

bool ShadowVolumeData::Build(SubMesh& sub) {
  // 21845 faces give 65535 corners and pass; 21846 give 65538 and are refused.
  if (!sub.HasArrays() || uint64_t(sub.FaceCount) * 3 > 65536) return false;
  const bool adjacent = sub.Adjacency.size() == size_t(sub.FaceCount) * 3;
  sub.ComputeFaceNormals();
  Edges.clear();
  Vertices.clear();
  Indices.clear();
  TriangleCount = VertexCount = 0;
  Vertices.reserve(size_t(sub.FaceCount) * 3);
  // Three indices for the face, plus half of three six-index quads: 3 + 9 = 12.
  Indices.reserve(size_t(sub.FaceCount) * 12);
  for (uint32_t f = 0; f < sub.FaceCount; ++f) {
    for (int c = 0; c < 3; ++c) {
      Vertices.push_back({sub.FaceNormals[f], sub.Indices[size_t(f) * 3 + size_t(c)]});
      Indices.push_back(uint16_t(VertexCount++));
    }
    ++TriangleCount;
    if (!adjacent) continue;
    for (uint32_t e = 0; e < 3; ++e) {
      int32_t n = sub.Adjacency[size_t(f) * 3 + e];
      // An edge with no neighbour gets no quad.
      if (n != -1) AddEdge(uint32_t(n), f, e);
    }
  }
  sub.ShadowFaceCount = TriangleCount;
  sub.ShadowVertexCount = VertexCount;
  sub.ShadowIndices.swap(Indices);
  sub.ShadowVertices.swap(Vertices);
  Edges.clear();
  return true;
}

void ShadowVolumeData::AddEdge(uint32_t neighbour, uint32_t face, uint32_t slot) {
  // Ordering the pair lets both faces find the same entry.
  const std::pair<uint32_t, uint32_t> key{std::max(neighbour, face), std::min(neighbour, face)};
  auto it = Edges.find(key);
  if (it == Edges.end()) {
    Edges.emplace(key, std::make_pair(face, slot));
    return;
  }
  EmitEdgeQuad(it->second.first, it->second.second, face, slot);
  Edges.erase(it);
}

void ShadowVolumeData::EmitEdgeQuad(uint32_t f0, uint32_t e0, uint32_t f, uint32_t e) {
  // Neighbours run along a shared edge in opposite directions, so a meets d and b meets c. Slot 0
  // of face 0 and slot 2 of face 1 give 1, 0, 5 and 3, 5, 0.
  auto [a, b] = EdgeCorners(f0, e0);
  auto [c, d] = EdgeCorners(f, e);
  for (uint32_t i : {b, a, c, d, c, a}) Indices.push_back(uint16_t(i));
  TriangleCount += 2;
}

}  // namespace DREV
