#pragma once
// What the picture checks read from captures: the share of a box's pixels that pass a colour
// test, or that changed between two captures, and the colour of the levels' ground.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/gfx/ImageFile.h"

namespace drevtest {

// A box of pixels: x0..x1 by y0..y1, the far edges left out.
struct Box {
  unsigned x0, y0, x1, y1;
};

// Share of a box's pixels whose colour passes test(r, g, b).
template <typename Test>
double Share(const plat::Image& a, const Box& r, Test test) {
  size_t hit = 0, total = 0;
  for (unsigned y = r.y0; y < r.y1; ++y)
    for (unsigned x = r.x0; x < r.x1; ++x) {
      const uint8_t* p = &a.rgba[(size_t(y) * a.width + x) * 4];
      ++total;
      if (test(int(p[0]), int(p[1]), int(p[2]))) ++hit;
    }
  return total ? double(hit) / double(total) : 0.0;
}

// Share of a box whose colour differs between two captures by more than threshold (the sum of
// the three channels' differences).
inline double ChangedShare(const plat::Image& a, const plat::Image& b, const Box& r, int threshold) {
  size_t changed = 0, total = 0;
  for (unsigned y = r.y0; y < r.y1; ++y)
    for (unsigned x = r.x0; x < r.x1; ++x) {
      const uint8_t* p = &a.rgba[(size_t(y) * a.width + x) * 4];
      const uint8_t* q = &b.rgba[(size_t(y) * b.width + x) * 4];
      ++total;
      if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > threshold) ++changed;
    }
  return total ? double(changed) / double(total) : 0.0;
}

// The levels' ground: brown or green, brighter in red or green than in blue (the night light
// modes turn it blue-grey).
inline bool Ground(int r, int g, int b) { return std::max(r, g) > b + 8 && r + g + b > 60; }

}  // namespace drevtest
