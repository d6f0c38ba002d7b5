// The terrain's index lists: sizes, and for every level beside every mix of neighbour levels
// (culled included) a patch that closes: its triangles tile the patch once, no edge inside it is
// left single (no T-junction gaps), and each side uses exactly the vertices its neighbour uses.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "graphics/terrain/TerrainLevels.h"

namespace {

namespace TL = DREV::TerrainLevels;

struct Point {
  int a, b;  // row offset, column offset
};
// Indices number a 17 x 17 grid with the row offset running fastest: 40 is a = 6, b = 2.
Point At(uint16_t i) { return {i % 17, i / 17}; }

TEST(TerrainLevels, BufferHoldsEveryListOfEveryLevel) {
  std::vector<uint16_t> indices;
  DREV::TerrainLevel levels[TL::kLevels];
  TL::Build(indices, levels);
  EXPECT_EQ(indices.size(), TL::kIndexCount);
  struct Case {
    int level, range;
    // Counts are triangles. At level 0 the interior is 14 x 14 cells, so 392. An edge strip joins
    // 16 border segments to 14 inner ones, 30 in all; beside a neighbour one level coarser it is 8
    // + 14 = 22, two levels coarser 4 + 14 = 18. Lists for neighbours coarser than level 2 are
    // empty.
    unsigned count;
  } cases[] = {{0, 0, 392}, {0, 1, 30}, {0, 6, 22}, {0, 12, 18}, {1, 0, 72}, {1, 2, 14},
               {1, 7, 10},  {1, 9, 0},  {2, 0, 8},  {2, 4, 6},   {2, 5, 0},  {2, 11, 0}};
  for (const Case& k : cases) EXPECT_EQ(levels[k.level].ranges[k.range].count, k.count) << k.level << "/" << k.range;
  for (const auto& level : levels)
    for (const auto& r : level.ranges) EXPECT_LE(r.first + r.count * 3, indices.size());
  for (uint16_t i : indices) EXPECT_LT(i, 289);
}

TEST(TerrainLevels, EveryNeighbourMixClosesThePatch) {
  std::vector<uint16_t> indices;
  DREV::TerrainLevel levels[TL::kLevels];
  TL::Build(indices, levels);
  const int kinds[] = {0, 1, 2, TL::kCulled};
  for (int own = 0; own < TL::kLevels; ++own) {
    for (int mix = 0; mix < 256; ++mix) {
      int nb[4];
      // Two bits per side choose the neighbour, so 256 values cover all mixes. Mix 6 is binary
      // 0110: side 0 gets level 2 and side 1 gets level 1.
      for (int side = 0; side < 4; ++side) nb[side] = kinds[(mix >> (2 * side)) & 3];
      std::vector<int> ranges = {0};
      for (int side = 0; side < 4; ++side) ranges.push_back(TL::EdgeRange(side, own, nb[side]));
      long twiceArea = 0;
      int orientation = 0;
      std::map<std::pair<int, int>, int> edges;
      std::set<int> used;
      for (int range : ranges) {
        const DREV::TerrainRange& r = levels[own].ranges[range];
        for (unsigned t = 0; t < r.count; ++t) {
          const uint16_t* tri = &indices[r.first + 3 * t];
          Point p[3] = {At(tri[0]), At(tri[1]), At(tri[2])};
          // The cross product is twice the signed area; its sign is the winding, which the first
          // triangle fixes for the whole patch.
          const long cross = long(p[1].a - p[0].a) * (p[2].b - p[0].b) - long(p[1].b - p[0].b) * (p[2].a - p[0].a);
          ASSERT_NE(cross, 0) << "degenerate triangle, level " << own << " mix " << mix;
          const int sign = cross > 0 ? 1 : -1;
          if (orientation == 0) orientation = sign;
          EXPECT_EQ(sign, orientation) << "winding, level " << own << " mix " << mix;
          twiceArea += cross > 0 ? cross : -cross;
          for (int e = 0; e < 3; ++e) {
            int u = tri[e], v = tri[(e + 1) % 3];
            // The smaller index comes first, so two triangles that run along an edge in opposite
            // directions count under the same key.
            edges[{std::min(u, v), std::max(u, v)}]++;
            used.insert(tri[e]);
          }
        }
      }
      // The patch measures 16 x 16, so twice its area is 512. A hole would make the sum smaller
      // and an overlap larger.
      ASSERT_EQ(twiceArea, 2 * 16 * 16) << "level " << own << " mix " << mix;
      for (const auto& [edge, count] : edges) {
        Point p = At(uint16_t(edge.first)), q = At(uint16_t(edge.second));
        const bool border = (p.a == q.a && (p.a == 0 || p.a == 16)) || (p.b == q.b && (p.b == 0 || p.b == 16));
        // An inner edge needs a triangle on both sides. Where a vertex sits in the middle of a
        // longer edge, the pieces no longer match and are counted once.
        EXPECT_EQ(count, border ? 1 : 2) << "edge " << edge.first << "-" << edge.second << " level " << own << " mix "
                                         << mix;
      }
      // Side 0 is b = 0, side 1 a = 0, side 2 b = 16, side 3 a = 16.
      for (int side = 0; side < 4; ++side) {
        // The coarser of the two levels sets the spacing: level 0 beside level 2 uses vertices 0,
        // 4, 8, 12 and 16. A finer or culled neighbour leaves the patch at its own spacing.
        const int spacing = 1 << (nb[side] == TL::kCulled ? own : std::max(own, nb[side]));
        for (int k = 0; k <= 16; ++k) {
          const int a = (side == 1) ? 0 : (side == 3 ? 16 : k), b = (side == 0) ? 0 : (side == 2 ? 16 : k);
          const bool expected = k % spacing == 0;
          EXPECT_EQ(used.count(a + 17 * b) != 0, expected)
              << "side " << side << " vertex " << k << " level " << own << " neighbour " << nb[side];
        }
      }
    }
  }
}

TEST(TerrainLevels, LevelByDistanceAndError) {
  // The limits 150 and 250 hold for an error of 1 and grow with it: 2000 at error 10 counts like
  // 200, so level 1. An error of 0 gives level 2 even at distance 5. With refreshed set, the error
  // has no effect in these cases and 9000 still gives level 1.
  struct Case {
    float distance, error;
    bool refreshed;
    int level;
  } cases[] = {{100, 1, false, 0}, {149, 1, false, 0},   {150, 1, false, 1},     {249, 1, false, 1},
               {250, 1, false, 2}, {1000, 10, false, 0}, {2000, 10, false, 1},   {5, 0, false, 2},
               {100, 0, true, 0},  {150, 0, true, 1},    {9000, 0.001f, true, 1}};
  for (const Case& k : cases)
    EXPECT_EQ(TL::ChooseLevel(k.distance, k.error, k.refreshed), k.level) << k.distance << "/" << k.error;
}

TEST(TerrainLevels, EdgeRangeBySideAndNeighbour) {
  // The range is 1 + side + 4 for each level by which the neighbour is coarser: side 2, level 0
  // beside 2 gives 1 + 2 + 8 = 11. Finer and culled neighbours add nothing.
  struct Case {
    int side, own, neighbour, range;
  } cases[] = {{0, 0, 0, 1}, {1, 0, 1, 6}, {2, 0, 2, 11},          {3, 0, TL::kCulled, 4}, {0, 1, 0, 1},
               {1, 1, 2, 6}, {3, 2, 0, 4}, {2, 2, TL::kCulled, 3}, {0, 1, TL::kCulled, 1}};
  for (const Case& k : cases)
    EXPECT_EQ(TL::EdgeRange(k.side, k.own, k.neighbour), k.range) << k.side << k.own << k.neighbour;
}

}  // namespace
