#pragma once
// Primitive shapes for our model generators and tests: boxes and spheres with outward faces,
// their edge neighbours found by corner position (so flat-shaded parts still close for shadow
// volumes), and the sub-mesh records the dmf writer takes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "tools/DmfWriter.h"

namespace drevtools {

using Vec3 = std::array<float, 3>;

// Triangles with their corners; faces wind so that (Q - P) x (R - Q) points outward.
struct Shape {
  std::vector<DmfVertex> vertices;
  std::vector<uint16_t> indices;
  // The bone each vertex follows in a skinned shape (one a vertex).
  std::vector<uint8_t> bones;
};

inline Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline float DotV(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline Vec3 PositionOf(const DmfVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }

// Appends one triangle, turned round when it would face the centre.
inline void AddFace(Shape& s, uint16_t a, uint16_t b, uint16_t c, const Vec3& centre) {
  const Vec3 p = PositionOf(s.vertices[a]), q = PositionOf(s.vertices[b]), r = PositionOf(s.vertices[c]);
  const Vec3 n = Cross(Sub(q, p), Sub(r, q));
  const Vec3 mid = {(p[0] + q[0] + r[0]) / 3 - centre[0], (p[1] + q[1] + r[1]) / 3 - centre[1],
                    (p[2] + q[2] + r[2]) / 3 - centre[2]};
  if (DotV(n, mid) < 0) std::swap(b, c);
  s.indices.insert(s.indices.end(), {a, b, c});
}

inline DmfVertex MakeVertex(const Vec3& p, const Vec3& n, float u, float v) {
  DmfVertex d;
  for (int i = 0; i < 3; ++i) d.position[i] = p[size_t(i)], d.normal[i] = n[size_t(i)];
  d.uv[0] = u, d.uv[1] = v;
  return d;
}

// A box of half sizes h about c: four corners a side, flat normals, the whole texture on each
// side. The vertices follow bone.
inline void AddBox(Shape& s, const Vec3& c, const Vec3& h, uint8_t bone = 0) {
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      Vec3 n{0, 0, 0};
      n[size_t(axis)] = float(sign);
      const uint16_t base = uint16_t(s.vertices.size());
      const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (const auto& k : corner) {
        Vec3 p = c;
        p[size_t(axis)] += float(sign) * h[size_t(axis)];
        p[size_t(u)] += k[0] * h[size_t(u)];
        p[size_t(v)] += k[1] * h[size_t(v)];
        s.vertices.push_back(MakeVertex(p, n, (k[0] + 1) / 2, (1 - k[1]) / 2));
        s.bones.push_back(bone);
      }
      AddFace(s, base, uint16_t(base + 1), uint16_t(base + 2), c);
      AddFace(s, base, uint16_t(base + 2), uint16_t(base + 3), c);
    }
  }
}

// A sphere of radius r about c from rings x segments of a latitude grid; the pole rows are fans.
inline void AddSphere(Shape& s, const Vec3& c, float r, int rings, int segments, uint8_t bone = 0) {
  const float pi = 3.14159265f;
  const uint16_t base = uint16_t(s.vertices.size());
  for (int i = 0; i <= rings; ++i) {
    const float theta = pi * float(i) / float(rings);
    for (int j = 0; j <= segments; ++j) {
      const float phi = 2 * pi * float(j) / float(segments);
      const Vec3 n = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
      s.vertices.push_back(MakeVertex({c[0] + r * n[0], c[1] + r * n[1], c[2] + r * n[2]}, n,
                                      float(j) / float(segments), float(i) / float(rings)));
      s.bones.push_back(bone);
    }
  }
  auto at = [&](int i, int j) { return uint16_t(base + i * (segments + 1) + j); };
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < segments; ++j) {
      if (i != 0) AddFace(s, at(i, j), at(i, j + 1), at(i + 1, j), c);
      if (i != rings - 1) AddFace(s, at(i, j + 1), at(i + 1, j + 1), at(i + 1, j), c);
    }
  }
}

// Neighbours across edges 0-1, 1-2 and 2-0 of each face (0xFFFF for none), matching corners
// by position so that faces which do not share vertices still meet.
inline std::vector<uint16_t> AdjacencyByPosition(const Shape& s) {
  using Key = std::tuple<long, long, long>;
  auto key = [&](uint16_t i) {
    const DmfVertex& v = s.vertices[i];
    return Key{std::lround(v.position[0] * 1e4f), std::lround(v.position[1] * 1e4f), std::lround(v.position[2] * 1e4f)};
  };
  std::map<std::pair<Key, Key>, uint16_t> owner;
  const size_t faces = s.indices.size() / 3;
  for (size_t f = 0; f < faces; ++f)
    for (size_t e = 0; e < 3; ++e)
      owner[{key(s.indices[f * 3 + e]), key(s.indices[f * 3 + (e + 1) % 3])}] = uint16_t(f);
  std::vector<uint16_t> adj(s.indices.size(), 0xFFFF);
  for (size_t f = 0; f < faces; ++f)
    for (size_t e = 0; e < 3; ++e) {
      auto it = owner.find({key(s.indices[f * 3 + (e + 1) % 3]), key(s.indices[f * 3 + e])});
      if (it != owner.end()) adj[f * 3 + e] = it->second;
    }
  return adj;
}

// The shape as one sub-mesh; skinned shapes carry one full-weight influence a vertex.
inline DmfSubMesh ToSubMesh(const Shape& s, uint32_t id = 0, uint32_t parent = 0xFFFFFFFFu, bool skinned = false) {
  DmfSubMesh m;
  m.id = id;
  m.parent = parent;
  m.vertices = s.vertices;
  m.indices = s.indices;
  m.adjacency = AdjacencyByPosition(s);
  if (skinned) {
    m.influencesPerVertex = 1;
    for (uint8_t b : s.bones) m.influences.push_back(DmfInfluence{1.0f, b});
  }
  return m;
}

// Radius about the origin and the box of every corner of the shapes.
inline void Bounds(const std::vector<const Shape*>& shapes, float& radius, float min[3], float max[3]) {
  radius = 0;
  for (int i = 0; i < 3; ++i) min[i] = 1e30f, max[i] = -1e30f;
  for (const Shape* s : shapes)
    for (const DmfVertex& v : s->vertices) {
      radius = std::max(radius, std::sqrt(DotV(PositionOf(v), PositionOf(v))));
      for (int i = 0; i < 3; ++i) min[i] = std::min(min[i], v.position[i]), max[i] = std::max(max[i], v.position[i]);
    }
}

}  // namespace drevtools
