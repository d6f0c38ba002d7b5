#pragma once
// A meshed surface as a dmf sub-mesh: vertices, 16-bit indices, neighbours across edges found
// by corner position (so the cells' split vertices still close the shadow volume), and, for a
// skinned mesh, four influences a vertex.
#include <cmath>
#include <map>
#include <tuple>

#include "tools/DmfWriter.h"
#include "tools/art/Sdf.h"

namespace drevtools::art {

inline DmfSubMesh SurfaceToDmf(const SurfaceMesh& s, bool skinned, uint32_t id = 0, uint32_t parent = 0xFFFFFFFFu) {
  DmfSubMesh m;
  m.id = id;
  m.parent = parent;
  for (size_t i = 0; i < s.positions.size(); ++i) {
    DmfVertex v;
    v.position[0] = s.positions[i].x, v.position[1] = s.positions[i].y, v.position[2] = s.positions[i].z;
    v.normal[0] = s.normals[i].x, v.normal[1] = s.normals[i].y, v.normal[2] = s.normals[i].z;
    v.uv[0] = s.uvs[i][0], v.uv[1] = s.uvs[i][1];
    m.vertices.push_back(v);
  }
  for (uint32_t i : s.indices) m.indices.push_back(uint16_t(i));
  using Key = std::tuple<long, long, long>;
  auto key = [&](uint32_t i) {
    const Vector3& p = s.positions[i];
    return Key{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
  };
  std::map<std::pair<Key, Key>, uint16_t> owner;
  const size_t faces = s.indices.size() / 3;
  for (size_t f = 0; f < faces; ++f)
    for (size_t e = 0; e < 3; ++e)
      owner[{key(s.indices[f * 3 + e]), key(s.indices[f * 3 + (e + 1) % 3])}] = uint16_t(f);
  m.adjacency.assign(s.indices.size(), 0xFFFF);
  for (size_t f = 0; f < faces; ++f)
    for (size_t e = 0; e < 3; ++e) {
      auto it = owner.find({key(s.indices[f * 3 + (e + 1) % 3]), key(s.indices[f * 3 + e])});
      if (it != owner.end()) m.adjacency[f * 3 + e] = it->second;
    }
  if (skinned) {
    m.influencesPerVertex = 4;
    for (const auto& w : s.weights)
      for (const auto& [bone, weight] : w) m.influences.push_back(DmfInfluence{weight, uint8_t(bone)});
  }
  return m;
}

}  // namespace drevtools::art
