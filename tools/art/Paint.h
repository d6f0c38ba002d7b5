#pragma once
// The one palette of the game and the painting of texture atlases from it: each cell of an
// atlas is a surface (skin, cloth, metal, wood, stone, glow ...) painted with noise, a light
// top-to-bottom gradient standing for ambient occlusion, and wear.
#include <cmath>
#include <cstdint>
#include <vector>

#include "DREV/math/ValueNoise.h"
#include "platform/gfx/ImageFile.h"
#include "tools/art/ArtOutput.h"

namespace drevtools::art {

// The palette. Every picture and model colour of the game comes from these.
namespace pal {
inline constexpr Rgba Ink{0.08f, 0.07f, 0.10f, 1};
inline constexpr Rgba Bone{0.93f, 0.90f, 0.80f, 1};
inline constexpr Rgba White{0.97f, 0.97f, 0.95f, 1};
inline constexpr Rgba ZorGreen{0.42f, 0.78f, 0.25f, 1};
inline constexpr Rgba ZorTeal{0.20f, 0.70f, 0.62f, 1};
inline constexpr Rgba ZorPurple{0.55f, 0.35f, 0.78f, 1};
inline constexpr Rgba ZorPink{0.92f, 0.45f, 0.62f, 1};
inline constexpr Rgba ZorOrange{0.95f, 0.55f, 0.18f, 1};
inline constexpr Rgba ZorBlue{0.28f, 0.50f, 0.90f, 1};
inline constexpr Rgba ZorYellow{0.95f, 0.82f, 0.22f, 1};
inline constexpr Rgba ZorRed{0.86f, 0.22f, 0.18f, 1};
inline constexpr Rgba ZorLime{0.70f, 0.88f, 0.20f, 1};
inline constexpr Rgba ZorGrey{0.55f, 0.58f, 0.55f, 1};
inline constexpr Rgba ZorBrown{0.55f, 0.38f, 0.22f, 1};
inline constexpr Rgba Steel{0.62f, 0.65f, 0.70f, 1};
inline constexpr Rgba DarkSteel{0.30f, 0.32f, 0.36f, 1};
inline constexpr Rgba Brass{0.80f, 0.62f, 0.28f, 1};
inline constexpr Rgba Copper{0.75f, 0.42f, 0.25f, 1};
inline constexpr Rgba Wood{0.55f, 0.36f, 0.20f, 1};
inline constexpr Rgba Bark{0.36f, 0.25f, 0.16f, 1};
inline constexpr Rgba Leaf{0.25f, 0.55f, 0.20f, 1};
inline constexpr Rgba LeafDark{0.15f, 0.38f, 0.15f, 1};
inline constexpr Rgba Stone{0.74f, 0.71f, 0.66f, 1};
inline constexpr Rgba StoneDark{0.40f, 0.39f, 0.38f, 1};
inline constexpr Rgba Roof{0.62f, 0.20f, 0.16f, 1};
inline constexpr Rgba Cloth{0.85f, 0.80f, 0.68f, 1};
inline constexpr Rgba Hazard{0.96f, 0.78f, 0.10f, 1};
inline constexpr Rgba Glow{0.55f, 0.95f, 1.00f, 1};
inline constexpr Rgba Poison{0.55f, 0.90f, 0.25f, 1};
inline constexpr Rgba Fire{1.00f, 0.45f, 0.10f, 1};
inline constexpr Rgba Sky{0.45f, 0.65f, 0.90f, 1};
inline constexpr Rgba Glove{0.96f, 0.96f, 0.92f, 1};
}  // namespace pal

enum class Surface { Plain, Skin, Cloth, Metal, Wood, Stone, Glow, Stripes, Spots, Spiral, Eye, Bricks, Leaves };

struct Cell {
  Rgba base;
  Surface surface = Surface::Plain;
  Rgba accent = pal::Ink;
  float roughness = 0.15f;  // noise amount
};

inline Rgba Mix(const Rgba& a, const Rgba& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Rgba Scale(const Rgba& a, float s) { return {a.r * s, a.g * s, a.b * s, a.a}; }

// Fractal noise in about -1..1 at a texel, with a seed shifting the lattice.
inline float Fbm(float x, float y, float freq, int seed) {
  float sum = 0, amp = 0.5f, f = freq;
  for (int o = 0; o < 4; ++o) {
    sum += amp * DREV::ValueNoise::InterpolatedNoise2D(x * f + float(seed * 37 + o * 101), y * f + float(seed * 17));
    amp *= 0.5f, f *= 2;
  }
  return sum;
}

// One texel of a cell, u and v in 0..1 across the cell (v down).
inline Rgba PaintTexel(const Cell& c, float u, float v, int seed) {
  const float n = Fbm(u, v, 8, seed), fine = Fbm(u, v, 32, seed + 7);
  Rgba col = c.base;
  switch (c.surface) {
    case Surface::Plain: break;
    case Surface::Skin:
      col = Mix(col, Scale(col, 0.8f), 0.5f + 0.5f * Fbm(u, v, 5, seed));
      if (fine > 0.45f) col = Scale(col, 0.85f);  // freckles
      break;
    case Surface::Cloth: col = Scale(col, 0.92f + 0.08f * std::sin(u * 180) * std::sin(v * 180)); break;
    case Surface::Metal:
      col = Scale(col, 0.9f + 0.15f * Fbm(u * 0.2f, v * 6, 6, seed));
      if (fine > 0.5f) col = Mix(col, pal::White, 0.35f);  // worn bright edges
      break;
    case Surface::Wood: col = Scale(col, 0.85f + 0.15f * std::sin(40 * u + 6 * n)); break;
    case Surface::Stone: {
      col = Scale(col, 0.85f + 0.25f * n);
      if (std::fabs(fine) < 0.03f) col = Scale(col, 0.6f);  // cracks
      break;
    }
    case Surface::Bricks: {
      const float row = v * 8, off = (int(row) % 2) * 0.5f;
      const float bu = u * 4 + off;
      const bool mortar = row - std::floor(row) < 0.1f || bu - std::floor(bu) < 0.05f;
      col = mortar ? Scale(c.accent, 0.9f) : Scale(col, 0.85f + 0.25f * n);
      break;
    }
    case Surface::Glow: col = Mix(col, pal::White, 0.3f + 0.3f * n); return col;
    case Surface::Stripes: col = (int(std::floor((u + v) * 8)) % 2) ? c.accent : col; break;
    case Surface::Spots:
      if (Fbm(u, v, 10, seed + 3) > 0.2f) col = c.accent;
      break;
    case Surface::Spiral: {
      const float du = u - 0.5f, dv = v - 0.5f;
      const float a = std::atan2(dv, du), r = std::sqrt(du * du + dv * dv);
      col = std::sin(a * 2 + r * 60) > 0 ? col : c.accent;
      return col;
    }
    case Surface::Eye: return col;
    case Surface::Leaves: col = Mix(col, c.accent, 0.5f + 0.5f * Fbm(u, v, 14, seed)); break;
  }
  // Roughness, then the light from above: darker toward the bottom of the cell.
  col = Scale(col, 1 + c.roughness * n);
  col = Scale(col, 1.08f - 0.28f * v * v);
  return col;
}

// An atlas of columns x columns cells on a size x size picture (cells beyond the list repeat
// the last). Cells are painted a little past their margins so that filtering finds colour.
inline plat::Image PaintAtlas(const std::vector<Cell>& cells, int size, int columns, int seed) {
  plat::Image img;
  img.width = img.height = unsigned(size);
  img.rgba.resize(size_t(size) * size_t(size) * 4);
  const int cell = size / columns;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int ci = std::min(int(cells.size()) - 1, (y / cell) * columns + x / cell);
      const float u = float(x % cell) / float(cell), v = float(y % cell) / float(cell);
      const Rgba c = PaintTexel(cells[size_t(ci)], u, v, seed + ci);
      uint8_t* p = &img.rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
      p[0] = Byte(c.r), p[1] = Byte(c.g), p[2] = Byte(c.b), p[3] = Byte(c.a);
    }
  return img;
}

}  // namespace drevtools::art
