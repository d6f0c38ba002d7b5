#pragma once
// The index lists of the terrain's three levels of detail over a 17 x 17-vertex patch (local
// index a + 17 b, a the row offset, b the column offset): each level's interior and, per side,
// the edge strips that meet a neighbour of the same, one coarser or two coarser level.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace DREV {

struct TerrainRange {
  uint32_t count = 0;  // triangles; 0 draws nothing
  uint32_t first = 0;  // first index
};

// Range 0 the interior; 1-4 sides 0-3 beside the same or a finer level; 5-8 beside one level
// coarser; 9-12 beside two or more levels coarser. Sides: 0 low x, 1 low z, 2 high x, 3 high z.
struct TerrainLevel {
  static constexpr int kRanges = 13;
  TerrainRange ranges[kRanges];
};

namespace TerrainLevels {

constexpr int kPatchCells = 16;
constexpr int kPatchVertices = 17;
constexpr int kLevels = 3;
constexpr int kCulled = 8;
constexpr unsigned kIndexCount = 3216;

// Fills the one index buffer's contents and the ranges of the three levels.
void Build(std::vector<uint16_t>& indices, TerrainLevel levels[kLevels]);
// The range a side draws with, given the patch's level and its neighbour's (kCulled when the
// neighbour is not drawn: the patch then closes its own edge at its own level).
int EdgeRange(int side, int own, int neighbour);
// Level by distance from the eye and the patch's largest level-1 error; a patch just rewritten
// chooses by distance alone.
int ChooseLevel(float distance, float error, bool refreshed);

}  // namespace TerrainLevels
}  // namespace DREV
