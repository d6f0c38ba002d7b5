/*
 * Builds one index list from which a patch is drawn as an interior plus four edge strips, so that
 * patches at different levels meet without cracks. Build fills the list and records where each
 * piece lies; ChooseLevel gives a patch its level, and EdgeRange then names the strip for each
 * side from the two levels that meet there. The finer patch does the adapting: its strip passes
 * over the border vertices that the coarser neighbour lacks.
 */
#include "graphics/terrain/TerrainLevels.h"

namespace DREV::TerrainLevels {

namespace {

struct Corner {
  int a, b;
};
struct Tri {
  Corner p[3];
};

// Edge templates by side, in units of the level's step: same level (4 triangles over 2 cells),
// one coarser (3 over 2 cells), two coarser (5 over 4 cells).
const std::vector<Tri> kSame[4] = {
    {{{{0, 0}, {1, 1}, {0, 1}}}, {{{0, 0}, {1, 0}, {1, 1}}}, {{{1, 0}, {2, 0}, {1, 1}}}, {{{2, 0}, {2, 1}, {1, 1}}}},
    {{{{0, 0}, {1, 0}, {1, 1}}}, {{{0, 0}, {1, 1}, {0, 1}}}, {{{0, 1}, {1, 1}, {0, 2}}}, {{{1, 1}, {1, 2}, {0, 2}}}},
    {{{{0, 0}, {1, 0}, {0, 1}}}, {{{0, 1}, {1, 0}, {1, 1}}}, {{{1, 0}, {2, 1}, {1, 1}}}, {{{1, 0}, {2, 0}, {2, 1}}}},
    {{{{0, 0}, {1, 0}, {0, 1}}}, {{{1, 0}, {1, 1}, {0, 1}}}, {{{0, 1}, {1, 1}, {1, 2}}}, {{{0, 1}, {1, 2}, {0, 2}}}},
};
// The border edge runs straight from 0 to 2 and leaves out vertex 1, which a neighbour with twice
// the step does not use; touching it would open a crack.
const std::vector<Tri> kOneCoarser[4] = {
    {{{{0, 0}, {1, 1}, {0, 1}}}, {{{0, 0}, {2, 0}, {1, 1}}}, {{{2, 0}, {2, 1}, {1, 1}}}},
    {{{{0, 0}, {1, 0}, {1, 1}}}, {{{0, 0}, {1, 1}, {0, 2}}}, {{{1, 1}, {1, 2}, {0, 2}}}},
    {{{{0, 0}, {1, 0}, {0, 1}}}, {{{1, 0}, {2, 1}, {0, 1}}}, {{{1, 0}, {2, 0}, {2, 1}}}},
    {{{{0, 0}, {1, 0}, {0, 1}}}, {{{1, 0}, {1, 2}, {0, 1}}}, {{{0, 1}, {1, 2}, {0, 2}}}},
};
const std::vector<Tri> kTwoCoarser[4] = {
    {{{{0, 0}, {1, 1}, {0, 1}}},
     {{{0, 0}, {2, 1}, {1, 1}}},
     {{{0, 0}, {4, 0}, {2, 1}}},
     {{{4, 0}, {3, 1}, {2, 1}}},
     {{{4, 0}, {4, 1}, {3, 1}}}},
    {{{{0, 0}, {1, 0}, {1, 1}}},
     {{{0, 0}, {1, 1}, {1, 2}}},
     {{{0, 0}, {1, 2}, {0, 4}}},
     {{{0, 4}, {1, 2}, {1, 3}}},
     {{{0, 4}, {1, 3}, {1, 4}}}},
    {{{{0, 1}, {0, 0}, {1, 0}}},
     {{{0, 1}, {1, 0}, {2, 0}}},
     {{{0, 1}, {2, 0}, {4, 1}}},
     {{{4, 1}, {2, 0}, {3, 0}}},
     {{{4, 1}, {3, 0}, {4, 0}}}},
    {{{{0, 0}, {1, 0}, {0, 1}}},
     {{{0, 1}, {1, 0}, {0, 2}}},
     {{{0, 2}, {1, 0}, {1, 4}}},
     {{{0, 3}, {0, 2}, {1, 4}}},
     {{{0, 4}, {0, 3}, {1, 4}}}},
};

// One edge list: units of u cells along the side, the corner triangles at both ends left to the
// neighbouring sides.
TerrainRange AddEdge(std::vector<uint16_t>& out, const std::vector<Tri>& tmpl, int side, int s, int n, int u) {
  TerrainRange range;
  range.first = uint32_t(out.size());
  const int units = n / u;
  // Sides 0 and 1 start at vertex 0, sides 2 and 3 at the last strip of cells in b and in a: at
  // level 1 (s 2, n 8) that is 238 and 14.
  int base = side == 2 ? 17 * s * (n - 1) : (side == 3 ? s * (n - 1) : 0);
  const int advance = (side == 0 || side == 2) ? u * s : u * 17 * s;
  for (int k = 0; k < units; ++k) {
    for (std::size_t t = 0; t < tmpl.size(); ++t) {
      // A corner cell is split along its diagonal between two sides; the half dropped here is in
      // the other side's list and would otherwise be drawn twice.
      if (k == 0 && t == 0) continue;
      if (k == units - 1 && t == tmpl.size() - 1) continue;
      for (const Corner& c : tmpl[t].p) out.push_back(uint16_t(base + c.a * s + c.b * 17 * s));
      ++range.count;
    }
    base += advance;
  }
  return range;
}

}  // namespace

void Build(std::vector<uint16_t>& indices, TerrainLevel levels[kLevels]) {
  indices.clear();
  indices.reserve(kIndexCount);
  for (int L = 0; L < kLevels; ++L) {
    TerrainLevel& level = levels[L];
    level = TerrainLevel{};
    const int s = 1 << L, n = kPatchCells / s;
    TerrainRange& interior = level.ranges[0];
    interior.first = uint32_t(indices.size());
    // Leaves a border one cell wide to the edge strips: 14 x 14 cells, 392 triangles, at level 0.
    for (int b = 1; b <= n - 2; ++b) {
      for (int a = 1; a <= n - 2; ++a) {
        const int v = a * s + b * s * 17;
        const int tri[6] = {v, v + s, v + 17 * s, v + 17 * s, v + s, v + 18 * s};
        for (int i : tri) indices.push_back(uint16_t(i));
        interior.count += 2;
      }
    }
    // The interior keeps n * n * 6 slots in the buffer whatever it holds.
    indices.resize(interior.first + std::size_t(n) * std::size_t(n) * 6, 0);
    for (int side = 0; side < 4; ++side) level.ranges[1 + side] = AddEdge(indices, kSame[side], side, s, n, 2);
    // Level 1 can meet only one coarser level and level 2 none, so their remaining ranges keep
    // count 0.
    if (L <= 1)
      for (int side = 0; side < 4; ++side) level.ranges[5 + side] = AddEdge(indices, kOneCoarser[side], side, s, n, 2);
    if (L == 0)
      for (int side = 0; side < 4; ++side) level.ranges[9 + side] = AddEdge(indices, kTwoCoarser[side], side, s, n, 4);
  }
}

// Own level 0 beside 2 on side 3 gives range 12; own level 2 beside 0 gives the plain strip, as
// the finer patch adapts.
int EdgeRange(int side, int own, int neighbour) {
  if (neighbour == kCulled || neighbour <= own) return 1 + side;
  if (neighbour == own + 1) return 5 + side;
  return 9 + side;
}

int ChooseLevel(float distance, float error, bool refreshed) {
  if (refreshed) return distance < 150.0f ? 0 : 1;
  // Also keeps zero out of the division: distance 300 with error 1.5 gives 200, hence level 1.
  if (error <= 0.0f) return 2;
  const float ratio = distance / error;
  if (ratio < 150.0f) return 0;
  if (ratio < 250.0f) return 1;
  return 2;
}

}  // namespace DREV::TerrainLevels
