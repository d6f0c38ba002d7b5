// Writes the arena's generated files under the data folder given: its height image
// (Textures/Terrain/ArenaHeight.png, 257 x 257 greys, the map is read as it is) and its tile
// flags (Data/Maps/Arena.bin, the binary level form: version 1, width and depth, no objects,
// one flag word per tile, bit 0 buildable, bit 1 passable). The arena is 512 x 512 world units,
// 128 x 128 tiles of 4: gentle rolling hills, flat around the tower's spot at the centre (tiles
// 62-65 left free), three rock outcrops and a pond that nothing walks into or is built on. The
// heights raise the rocks and sink the pond where their tiles are blocked.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/ImageFile.h"
#include "tools/LevelListWriter.h"

namespace {

constexpr int kVertices = 257;  // per side, 2 units apart
constexpr float kTileScale = 2.0f;
constexpr uint32_t kTiles = 128;  // per side, 4 units each
constexpr float kTileSize = 4.0f;
constexpr float kPi = 3.14159265f;

struct Blob {
  float x, z, radius;  // world units
};
// Rocks rise and block; the pond sinks and blocks.
const Blob kRocks[] = {{128, 140, 14}, {380, 110, 12}, {150, 390, 16}};
const Blob kPond = {370, 360, 26};
const float kCentre = 256.0f, kFlatRadius = 48.0f;

float Smooth(float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return t * t * (3 - 2 * t);
}

// Grey level 0..255 of the ground at a world point (HeightScale 25.5: ten greys a unit).
float Grey(float x, float z) {
  float g = 80.0f + 22.0f * std::sin(x * 2 * kPi / 170.0f) * std::cos(z * 2 * kPi / 140.0f) +
            14.0f * std::sin((x + 2 * z) * 2 * kPi / 260.0f);
  // The tower's ground is level, easing into the hills.
  const float c = std::hypot(x - kCentre, z - kCentre);
  g = 80.0f + (g - 80.0f) * Smooth((c - kFlatRadius) / 40.0f);
  for (const Blob& r : kRocks) {
    const float d = std::hypot(x - r.x, z - r.z) / r.radius;
    g += 70.0f * (1 - Smooth(d));
  }
  const float d = std::hypot(x - kPond.x, z - kPond.z) / kPond.radius;
  g -= 60.0f * (1 - Smooth(d));
  return g < 0 ? 0 : (g > 255 ? 255 : g);
}

bool Inside(const Blob& b, float x, float z) { return std::hypot(x - b.x, z - b.z) <= b.radius; }

bool WriteHeight(const std::string& path) {
  plat::Image img;
  img.width = img.height = kVertices;
  img.rgba.resize(size_t(kVertices) * kVertices * 4);
  for (int row = 0; row < kVertices; ++row)
    for (int column = 0; column < kVertices; ++column) {
      // Image row y holds map row (depth - 1 - y).
      const uint8_t g = uint8_t(std::lround(Grey(float(column) * kTileScale, float(row) * kTileScale)));
      uint8_t* p = &img.rgba[(size_t(kVertices - 1 - row) * kVertices + size_t(column)) * 4];
      p[0] = p[1] = p[2] = g;
      p[3] = 255;
    }
  return plat::SaveImageFile(path, plat::ImageFileFormat::Png, img);
}

bool WriteFlags(const std::string& path) {
  std::vector<uint32_t> flags(kTiles * kTiles, 3u);
  for (uint32_t z = 0; z < kTiles; ++z)
    for (uint32_t x = 0; x < kTiles; ++x) {
      const float wx = (float(x) + 0.5f) * kTileSize, wz = (float(z) + 0.5f) * kTileSize;
      bool blocked = Inside(kPond, wx, wz);
      for (const Blob& r : kRocks) blocked = blocked || Inside(r, wx, wz);
      if (blocked) flags[x + z * kTiles] = 0;
    }
  std::vector<drevtools::LevelRecord> none;
  return drevtools::WriteLevelList(path, kTiles, kTiles, none, flags);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeArena <data folder>\n");
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  std::error_code ec;
  std::filesystem::create_directories(root / "Data" / "Maps", ec);
  std::filesystem::create_directories(root / "Textures" / "Terrain", ec);
  const std::string height = (root / "Textures" / "Terrain" / "ArenaHeight.png").string();
  const std::string bin = (root / "Data" / "Maps" / "Arena.bin").string();
  if (!WriteHeight(height)) {
    std::fprintf(stderr, "MakeArena: cannot write %s\n", height.c_str());
    return 1;
  }
  if (!WriteFlags(bin)) {
    std::fprintf(stderr, "MakeArena: cannot write %s\n", bin.c_str());
    return 1;
  }
  return 0;
}
