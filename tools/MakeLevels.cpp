// Writes the five game levels' generated files under the data folder given: for each level N its
// height image (Textures/Terrain/LevelNHeight.png, 257 x 257 greys read as they are) and its
// binary list (Data/Maps/LevelN.bin: version 1, 128 x 128, the tower, doodads and walls, one flag
// word per tile, bit 0 buildable, bit 1 passable). Every level is 512 x 512 world units of 128 x
// 128 tiles of 4 with the tower's 4 x 4 tiles at the centre. The ground is level at the base
// height but for the level's own hills, ridges and hollows; peaks and hollows block their tiles.
// Doodads and walls stand only where the ground is level, so the flattening that seats them
// changes nothing, and the records hold exactly where the game puts them: a level saved by the
// game again is these bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "DREV/math/Quat.h"
#include "DREV/math/Vector3.h"
#include "platform/gfx/ImageFile.h"
#include "tools/LevelListWriter.h"

namespace {

constexpr int kVertices = 257;  // per side, 2 units apart
constexpr float kTileScale = 2.0f;
constexpr int kTiles = 128;  // per side, 4 units each
constexpr float kTileSize = 4.0f;
constexpr float kBaseGrey = 80.0f;  // HeightScale 25.5: grey 80 is the base height 8
constexpr float kSeatHeight = 8.0f + 0.05f;
constexpr float kCentre = 256.0f, kFlatRadius = 40.0f;
constexpr float kLaneHalfWidth = 40.0f;  // the waves' lanes to the tower, north, south, east and west
constexpr float kBlockAbove = 150.0f, kBlockBelow = 45.0f;  // greys whose tiles nothing uses

struct Feature {
  float x, z, radius, grey;  // world units; grey added at the middle (negative: a hollow)
};

struct Level {
  int number;
  uint32_t seed;
  int hills, hollows, trees, rocks, wallRuns;
};

// Harder levels are rougher and more wooded, with more walls.
const Level kLevels[] = {
    {1, 11, 5, 1, 40, 10, 2},  {2, 23, 7, 2, 55, 14, 3},  {3, 37, 9, 2, 70, 18, 4},
    {4, 41, 11, 3, 80, 22, 5}, {5, 59, 13, 3, 95, 26, 6},
};

struct Rng {
  uint32_t state;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * float(Next() % 10000) / 9999.0f; }
  int Int(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo + 1)); }
};

float Smooth(float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return t * t * (3 - 2 * t);
}

struct Map {
  std::vector<Feature> features;

  // Grey level of the ground at a world point.
  float Grey(float x, float z) const {
    float g = kBaseGrey;
    for (const Feature& f : features) {
      const float d = std::hypot(x - f.x, z - f.z) / f.radius;
      g += f.grey * (1 - Smooth(d));
    }
    return g < 0 ? 0 : (g > 255 ? 255 : g);
  }
  // The ground within reach of a point is level (the seating flattens 12 units around).
  bool LevelAround(float x, float z) const {
    for (const Feature& f : features)
      if (std::hypot(x - f.x, z - f.z) < f.radius + 16.0f) return false;
    return x > 16 && z > 16 && x < 512 - 16 && z < 512 - 16;
  }
};

Map MakeMap(const Level& level) {
  Rng rng{level.seed};
  Map map;
  auto place = [&](float radiusLo, float radiusHi, float greyLo, float greyHi) {
    for (int tries = 0; tries < 200; ++tries) {
      Feature f{rng.Range(30, 482), rng.Range(30, 482), rng.Range(radiusLo, radiusHi), rng.Range(greyLo, greyHi)};
      // Hills keep clear of the tower and of the four level lanes the waves walk in on.
      if (std::hypot(f.x - kCentre, f.z - kCentre) < kFlatRadius + f.radius + 30) continue;
      if (std::fabs(f.x - kCentre) < f.radius + kLaneHalfWidth || std::fabs(f.z - kCentre) < f.radius + kLaneHalfWidth)
        continue;
      map.features.push_back(f);
      return;
    }
  };
  for (int i = 0; i < level.hills; ++i) place(22, 48, 40, 110);
  for (int i = 0; i < level.hollows; ++i) place(16, 30, -55, -40);
  return map;
}

bool WriteHeight(const Map& map, const std::string& path) {
  plat::Image img;
  img.width = img.height = kVertices;
  img.rgba.resize(size_t(kVertices) * kVertices * 4);
  for (int row = 0; row < kVertices; ++row)
    for (int column = 0; column < kVertices; ++column) {
      // Image row y holds map row (depth - 1 - y).
      const uint8_t g = uint8_t(std::lround(map.Grey(float(column) * kTileScale, float(row) * kTileScale)));
      uint8_t* p = &img.rgba[(size_t(kVertices - 1 - row) * kVertices + size_t(column)) * 4];
      p[0] = p[1] = p[2] = g;
      p[3] = 255;
    }
  return plat::SaveImageFile(path, plat::ImageFileFormat::Png, img);
}

using Record = drevtools::LevelRecord;

struct Layout {
  std::vector<Record> records;
  std::vector<uint32_t> flags;
  std::vector<bool> taken;
};

bool Free(const Layout& l, int x, int z) {
  return x >= 0 && z >= 0 && x < kTiles && z < kTiles && !l.taken[size_t(x + z * kTiles)] &&
         l.flags[size_t(x + z * kTiles)] == 3u;
}

// One-tile objects stand at their tile's middle.
DREV::Quat Yaw(float a) {
  DREV::Quat q;
  q.w = std::cos(a / 2);
  q.y = std::sin(a / 2);
  return q;
}

DREV::Vector3 TileMiddle(int x, int z) {
  return {kTileSize * (float(x) + 0.5f), kSeatHeight, kTileSize * (float(z) + 0.5f)};
}

Layout MakeLayout(const Level& level, const Map& map) {
  Rng rng{level.seed * 7u + 3u};
  Layout l;
  l.flags.assign(size_t(kTiles) * kTiles, 3u);
  l.taken.assign(l.flags.size(), false);
  for (int z = 0; z < kTiles; ++z)
    for (int x = 0; x < kTiles; ++x) {
      const float g = map.Grey((float(x) + 0.5f) * kTileSize, (float(z) + 0.5f) * kTileSize);
      if (g > kBlockAbove || g < kBlockBelow) l.flags[size_t(x + z * kTiles)] = 0;
    }
  // The tower: 4 x 4 tiles 62-65, centred on the grid line at the middle.
  l.records.push_back({"tower", {kCentre, kSeatHeight, kCentre}, DREV::Quat{}, 1.0f});
  for (int z = 60; z < 68; ++z)
    for (int x = 60; x < 68; ++x) l.taken[size_t(x + z * kTiles)] = true;
  // Doodads: trees in groves, rocks alone; never in the waves' lanes.
  auto doodad = [&](const std::string& name, float scaleLo, float scaleHi, float x, float z) {
    const int tx = int(x / kTileSize), tz = int(z / kTileSize);
    if (std::fabs(x - kCentre) < kLaneHalfWidth || std::fabs(z - kCentre) < kLaneHalfWidth) return false;
    if (!Free(l, tx, tz)) return false;
    const DREV::Vector3 p = TileMiddle(tx, tz);
    if (!map.LevelAround(p.x, p.z)) return false;
    const float a = rng.Range(0, 6.2831853f);
    const float scale = std::round(rng.Range(scaleLo, scaleHi) * 8.0f) / 8.0f;
    l.records.push_back({name, p, Yaw(a), scale});
    l.taken[size_t(tx + tz * kTiles)] = true;
    l.flags[size_t(tx + tz * kTiles)] = 1u;  // the doodad blocks the way
    return true;
  };
  int trees = 0;
  for (int tries = 0; trees < level.trees && tries < 4000; ++tries) {
    const float gx = rng.Range(24, 488), gz = rng.Range(24, 488);
    const int grove = rng.Int(3, 7);
    for (int k = 0; k < grove && trees < level.trees; ++k)
      if (doodad("Tree" + std::to_string(rng.Int(1, 5)), 0.75f, 1.4f, gx + rng.Range(-14, 14), gz + rng.Range(-14, 14)))
        ++trees;
  }
  int rocks = 0;
  for (int tries = 0; rocks < level.rocks && tries < 4000; ++tries)
    if (doodad("Rock" + std::to_string(rng.Int(1, 3)), 0.75f, 1.75f, rng.Range(24, 488), rng.Range(24, 488))) ++rocks;
  // Walls: short runs a ring's distance out from the tower.
  for (int run = 0; run < level.wallRuns; ++run) {
    const float a = rng.Range(0, 6.2831853f), r = rng.Range(70, 130);
    const int cx = int((kCentre + r * std::cos(a)) / kTileSize), cz = int((kCentre + r * std::sin(a)) / kTileSize);
    const bool alongX = std::fabs(std::sin(a)) > std::fabs(std::cos(a));
    for (int k = -2; k <= 2; ++k) {
      const int x = cx + (alongX ? k : 0), z = cz + (alongX ? 0 : k);
      if (!Free(l, x, z)) continue;
      const DREV::Vector3 p = TileMiddle(x, z);
      // The first levels keep their lanes open; later walls stand across them.
      const bool inLane = std::fabs(p.x - kCentre) < kLaneHalfWidth || std::fabs(p.z - kCentre) < kLaneHalfWidth;
      if (inLane && level.number < 3) continue;
      if (!map.LevelAround(p.x, p.z) && std::hypot(p.x - kCentre, p.z - kCentre) > kFlatRadius) continue;
      l.records.push_back({"wall", p, DREV::Quat{}, 1.0f});
      l.taken[size_t(x + z * kTiles)] = true;
    }
  }
  return l;
}

bool WriteList(Layout& layout, const std::string& path) {
  return drevtools::WriteLevelList(path, kTiles, kTiles, layout.records, layout.flags);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeLevels <data folder>\n");
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  std::error_code ec;
  std::filesystem::create_directories(root / "Data" / "Maps", ec);
  std::filesystem::create_directories(root / "Textures" / "Terrain", ec);
  for (const Level& level : kLevels) {
    const std::string n = std::to_string(level.number);
    const Map map = MakeMap(level);
    Layout layout = MakeLayout(level, map);
    const std::string height = (root / "Textures" / "Terrain" / ("Level" + n + "Height.png")).string();
    const std::string bin = (root / "Data" / "Maps" / ("Level" + n + ".bin")).string();
    if (!WriteHeight(map, height)) {
      std::fprintf(stderr, "MakeLevels: cannot write %s\n", height.c_str());
      return 1;
    }
    if (!WriteList(layout, bin)) {
      std::fprintf(stderr, "MakeLevels: cannot write %s\n", bin.c_str());
      return 1;
    }
  }
  return 0;
}
