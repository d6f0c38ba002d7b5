// Writes the terrain's images: the three tiling ground layers (Textures/Terrain/Dirt.png,
// Grass.png, Rock.png, 256 x 256, periodic value noise so they repeat without seams), the flat
// grey height image of the test level (Textures/Terrain/Height1.png, 257 x 257; the level's map
// generator shapes the ground) and the three decal textures with alpha (Textures/Blast0.dds a
// soft scorch, Blast2.dds a crater ring, Cracked.dds a star of cracks), as uncompressed A8R8G8B8
// DDS files. Fixed content, no outside assets.
// Usage: MakeTerrainData <data folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/ImageFile.h"

namespace {

constexpr unsigned kLayerSize = 256;
constexpr unsigned kHeightSize = 257;
constexpr unsigned kDecalSize = 128;
constexpr float kPi = 3.14159265f;

// Lattice value in [0, 1) of a cell, wrapping every period cells so the image tiles.
float Lattice(int x, int y, int period, int seed) {
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  uint32_t n = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
  n = (n ^ (n >> 13)) * 1274126177u;
  return float((n ^ (n >> 16)) & 0xFFFF) / 65536.0f;
}

float Smooth(float t) { return t * t * (3 - 2 * t); }

// Periodic fractal noise over an image of `size` pixels, in about [0, 1].
float Fractal(unsigned px, unsigned py, unsigned size, int seed, int baseCells, int octaves) {
  float sum = 0, weight = 0, amp = 1;
  for (int o = 0; o < octaves; ++o) {
    const int cells = baseCells << o;
    const float fx = float(px) * float(cells) / float(size), fy = float(py) * float(cells) / float(size);
    const int ix = int(fx), iy = int(fy);
    const float tx = Smooth(fx - float(ix)), ty = Smooth(fy - float(iy));
    const float a = Lattice(ix, iy, cells, seed + o), b = Lattice(ix + 1, iy, cells, seed + o);
    const float c = Lattice(ix, iy + 1, cells, seed + o), d = Lattice(ix + 1, iy + 1, cells, seed + o);
    sum += amp * ((a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty);
    weight += amp;
    amp *= 0.5f;
  }
  return sum / weight;
}

uint8_t Byte(float v) { return uint8_t(std::clamp(std::lround(v * 255.0f), 0L, 255L)); }

bool WriteLayer(const std::string& path, int seed, const float low[3], const float high[3], int cells) {
  plat::Image img;
  img.width = img.height = kLayerSize;
  img.rgba.resize(size_t(kLayerSize) * kLayerSize * 4);
  for (unsigned y = 0; y < kLayerSize; ++y) {
    for (unsigned x = 0; x < kLayerSize; ++x) {
      const float n = Fractal(x, y, kLayerSize, seed, cells, 5);
      const float speck = Lattice(int(x), int(y), int(kLayerSize), seed + 99);
      const float t = std::clamp(n * 0.85f + speck * 0.15f, 0.0f, 1.0f);
      uint8_t* p = &img.rgba[(size_t(y) * kLayerSize + x) * 4];
      for (int k = 0; k < 3; ++k) p[k] = Byte(low[k] + (high[k] - low[k]) * t);
      p[3] = 255;
    }
  }
  return plat::SaveImageFile(path, plat::ImageFileFormat::Png, img);
}

bool WriteHeight(const std::string& path) {
  plat::Image img;
  img.width = img.height = kHeightSize;
  img.rgba.assign(size_t(kHeightSize) * kHeightSize * 4, 128);
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return plat::SaveImageFile(path, plat::ImageFileFormat::Png, img);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// An uncompressed A8R8G8B8 DDS of one level; shade(x, y) gives r, g, b, a in 0..1.
template <class Shade>
bool WriteDds(const std::string& path, Shade shade) {
  std::vector<uint8_t> f;
  Put32(f, 0x20534444);
  Put32(f, 124);
  Put32(f, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);
  Put32(f, kDecalSize);
  Put32(f, kDecalSize);
  Put32(f, kDecalSize * 4);
  Put32(f, 0);
  Put32(f, 0);
  for (int i = 0; i < 11; ++i) Put32(f, 0);
  Put32(f, 32);
  Put32(f, 0x40 | 0x1);
  Put32(f, 0);
  Put32(f, 32);
  Put32(f, 0x00FF0000);
  Put32(f, 0x0000FF00);
  Put32(f, 0x000000FF);
  Put32(f, 0xFF000000);
  Put32(f, 0x1000);
  for (int i = 0; i < 4; ++i) Put32(f, 0);
  for (unsigned y = 0; y < kDecalSize; ++y) {
    for (unsigned x = 0; x < kDecalSize; ++x) {
      float c[4];
      shade(x, y, c);
      f.push_back(Byte(c[2]));
      f.push_back(Byte(c[1]));
      f.push_back(Byte(c[0]));
      f.push_back(Byte(c[3]));
    }
  }
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  bool ok = std::fwrite(f.data(), 1, f.size(), out) == f.size();
  return std::fclose(out) == 0 && ok;
}

// Distance from the centre in units of the radius, and the angle.
void Polar(unsigned x, unsigned y, float& d, float& angle) {
  const float c = (kDecalSize - 1) * 0.5f;
  const float dx = float(x) - c, dy = float(y) - c;
  d = std::sqrt(dx * dx + dy * dy) / c;
  angle = std::atan2(dy, dx);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeTerrainData <data folder>\n");
    return 2;
  }
  const std::string textures = std::string(argv[1]) + "/Textures";
  const std::string terrain = textures + "/Terrain";
  std::error_code ec;
  std::filesystem::create_directories(terrain, ec);
  const float dirtLow[3] = {0.30f, 0.20f, 0.11f}, dirtHigh[3] = {0.56f, 0.40f, 0.24f};
  const float grassLow[3] = {0.13f, 0.32f, 0.08f}, grassHigh[3] = {0.35f, 0.62f, 0.18f};
  const float rockLow[3] = {0.34f, 0.33f, 0.32f}, rockHigh[3] = {0.66f, 0.64f, 0.60f};
  bool ok = WriteLayer(terrain + "/Dirt.png", 11, dirtLow, dirtHigh, 8) &&
            WriteLayer(terrain + "/Grass.png", 23, grassLow, grassHigh, 16) &&
            WriteLayer(terrain + "/Rock.png", 37, rockLow, rockHigh, 4) && WriteHeight(terrain + "/Height1.png");
  ok = ok && WriteDds(textures + "/Blast0.dds", [](unsigned x, unsigned y, float* c) {
         float d, a;
         Polar(x, y, d, a);
         const float n = Fractal(x, y, kDecalSize, 5, 4, 4);
         const float alpha = d >= 1 ? 0.0f : std::pow(1 - d, 0.7f) * (0.7f + 0.3f * n);
         c[0] = c[1] = c[2] = 0.06f + 0.1f * d;
         c[3] = alpha;
       });
  ok = ok && WriteDds(textures + "/Blast2.dds", [](unsigned x, unsigned y, float* c) {
         float d, a;
         Polar(x, y, d, a);
         const float ring = std::exp(-std::pow((d - 0.72f) / 0.14f, 2.0f));
         const float inner = d < 0.72f ? 0.55f * (1 - d / 0.72f * 0.4f) : 0.0f;
         c[0] = 0.18f;
         c[1] = 0.13f;
         c[2] = 0.09f;
         c[3] = d >= 1 ? 0.0f : std::clamp(std::max(ring, inner), 0.0f, 1.0f);
       });
  ok = ok && WriteDds(textures + "/Cracked.dds", [](unsigned x, unsigned y, float* c) {
         float d, a;
         Polar(x, y, d, a);
         // Seven jagged cracks running out from the centre.
         const float wobble = 0.25f * (Fractal(x, y, kDecalSize, 9, 4, 3) - 0.5f);
         const float spokes = std::fabs(std::sin((a + wobble) * 3.5f));
         const float crack = std::clamp(1.0f - spokes / (0.08f + 0.1f * (1 - d)), 0.0f, 1.0f);
         c[0] = c[1] = c[2] = 0.05f;
         c[3] = d >= 1 ? 0.0f : crack * (1 - d) + std::max(0.0f, 0.5f - d * 2.0f);
       });
  if (!ok) {
    std::fprintf(stderr, "MakeTerrainData: cannot write into %s\n", textures.c_str());
    return 1;
  }
  return 0;
}
