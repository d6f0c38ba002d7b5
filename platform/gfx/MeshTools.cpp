// Adjacency and normals for triangle lists.
#include "MeshTools.h"

#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>

namespace plat {

namespace {

bool IndicesFit(const std::vector<MeshPoint>& p, const std::vector<uint32_t>& idx) {
  if (idx.size() % 3 != 0) return false;
  for (uint32_t i : idx)
    if (i >= p.size()) return false;
  return true;
}

// Welds positions that lie within epsilon of each other onto one representative.
std::vector<uint32_t> Weld(const std::vector<MeshPoint>& p, float epsilon) {
  std::vector<uint32_t> rep(p.size());
  if (epsilon <= 0.0f) {
    // Exact matches only.
    std::map<MeshPoint, uint32_t> seen;
    for (uint32_t i = 0; i < p.size(); ++i) rep[i] = seen.emplace(p[i], i).first->second;
    return rep;
  }
  struct Key {
    int64_t x, y, z;
    bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  struct Hash {
    size_t operator()(const Key& k) const {
      return size_t(uint64_t(k.x) * 73856093u) ^ size_t(uint64_t(k.y) * 19349663u) ^ size_t(uint64_t(k.z) * 83492791u);
    }
  };
  std::unordered_map<Key, std::vector<uint32_t>, Hash> cells;
  // Cells of far or non-finite positions are clamped, so that the conversion and the
  // neighbour steps stay defined; such points only weld with what lies exactly on them.
  auto cell = [&](float v) {
    constexpr double kLimit = 4611686018427387904.0;  // 2^62
    double c = std::floor(double(v) / epsilon);
    if (!(c > -kLimit)) c = std::isnan(c) ? 0 : -kLimit;
    if (c > kLimit) c = kLimit;
    return int64_t(c);
  };
  for (uint32_t i = 0; i < p.size(); ++i) {
    Key k{cell(p[i][0]), cell(p[i][1]), cell(p[i][2])};
    rep[i] = i;
    bool found = false;
    for (int dx = -1; dx <= 1 && !found; ++dx)
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dz = -1; dz <= 1 && !found; ++dz) {
          auto it = cells.find(Key{k.x + dx, k.y + dy, k.z + dz});
          if (it == cells.end()) continue;
          for (uint32_t j : it->second) {
            float ex = p[i][0] - p[j][0], ey = p[i][1] - p[j][1], ez = p[i][2] - p[j][2];
            if (ex * ex + ey * ey + ez * ez <= epsilon * epsilon) {
              rep[i] = rep[j];
              found = true;
              break;
            }
          }
        }
    cells[k].push_back(i);
  }
  return rep;
}

uint32_t Find(std::vector<uint32_t>& parent, uint32_t x) {
  while (parent[x] != x) x = parent[x] = parent[parent[x]];
  return x;
}

}  // namespace

bool GenerateAdjacency(const std::vector<MeshPoint>& positions, const std::vector<uint32_t>& indices, float epsilon,
                       std::vector<int32_t>* adjacency) {
  if (!adjacency || !IndicesFit(positions, indices)) return false;
  std::vector<uint32_t> rep = Weld(positions, epsilon);
  size_t faces = indices.size() / 3;
  adjacency->assign(faces * 3, -1);
  // Directed edge (welded start, welded end) -> the face edge slot that runs that way.
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> open;
  for (size_t f = 0; f < faces; ++f)
    for (int e = 0; e < 3; ++e) {
      uint32_t a = rep[indices[f * 3 + e]], b = rep[indices[f * 3 + (e + 1) % 3]];
      if (a == b) continue;
      auto it = open.find({b, a});
      if (it != open.end() && (*adjacency)[it->second] < 0) {
        (*adjacency)[f * 3 + e] = int32_t(it->second / 3);
        (*adjacency)[it->second] = int32_t(f);
        open.erase(it);
      } else {
        open.emplace(std::make_pair(a, b), uint32_t(f * 3 + e));
      }
    }
  return true;
}

bool ComputeVertexNormals(const std::vector<MeshPoint>& p, const std::vector<uint32_t>& idx,
                          const std::vector<int32_t>* adjacency, std::vector<MeshPoint>* normals) {
  if (!normals || !IndicesFit(p, idx)) return false;
  size_t faces = idx.size() / 3;
  if (adjacency && adjacency->size() != faces * 3) return false;
  std::vector<uint32_t> group(p.size());
  std::iota(group.begin(), group.end(), 0u);
  if (adjacency) {
    // Across a shared edge, the neighbour's copies of the two end points join this face's.
    for (size_t f = 0; f < faces; ++f)
      for (int e = 0; e < 3; ++e) {
        int32_t g = (*adjacency)[f * 3 + e];
        if (g < 0 || size_t(g) >= faces) continue;
        uint32_t a = idx[f * 3 + e], b = idx[f * 3 + (e + 1) % 3];
        for (int k = 0; k < 3; ++k) {
          uint32_t v = idx[size_t(g) * 3 + k];
          for (uint32_t mine : {a, b}) {
            float dx = p[v][0] - p[mine][0], dy = p[v][1] - p[mine][1], dz = p[v][2] - p[mine][2];
            if (dx * dx + dy * dy + dz * dz <= 1e-4f) group[Find(group, v)] = Find(group, mine);
          }
        }
      }
  }
  std::vector<MeshPoint> sum(p.size(), MeshPoint{0, 0, 0});
  for (size_t f = 0; f < faces; ++f) {
    uint32_t v[3] = {idx[f * 3], idx[f * 3 + 1], idx[f * 3 + 2]};
    MeshPoint e1{p[v[1]][0] - p[v[0]][0], p[v[1]][1] - p[v[0]][1], p[v[1]][2] - p[v[0]][2]};
    MeshPoint e2{p[v[2]][0] - p[v[0]][0], p[v[2]][1] - p[v[0]][1], p[v[2]][2] - p[v[0]][2]};
    MeshPoint n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len <= 0.0f) continue;
    for (float& c : n) c /= len;
    for (int k = 0; k < 3; ++k) {
      const MeshPoint& o = p[v[k]];
      const MeshPoint& a = p[v[(k + 1) % 3]];
      const MeshPoint& b = p[v[(k + 2) % 3]];
      MeshPoint da{a[0] - o[0], a[1] - o[1], a[2] - o[2]}, db{b[0] - o[0], b[1] - o[1], b[2] - o[2]};
      float la = std::sqrt(da[0] * da[0] + da[1] * da[1] + da[2] * da[2]);
      float lb = std::sqrt(db[0] * db[0] + db[1] * db[1] + db[2] * db[2]);
      if (la <= 0.0f || lb <= 0.0f) continue;
      float c = (da[0] * db[0] + da[1] * db[1] + da[2] * db[2]) / (la * lb);
      float angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, c)));
      uint32_t g = Find(group, v[k]);
      for (int i = 0; i < 3; ++i) sum[g][i] += n[i] * angle;
    }
  }
  normals->assign(p.size(), MeshPoint{0, 0, 0});
  for (uint32_t i = 0; i < p.size(); ++i) {
    const MeshPoint& s = sum[Find(group, i)];
    float len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    if (len > 0.0f) (*normals)[i] = MeshPoint{s[0] / len, s[1] / len, s[2] / len};
  }
  return true;
}

}  // namespace plat
