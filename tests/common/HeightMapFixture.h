#pragma once
// A height map built in memory from a height function, made the active map for the lifetime of
// the object, for tests of what reads the level's ground.
#include <functional>

#include "graphics/terrain/HeightMap.h"
#include "platform/gfx/ImageFile.h"

namespace drevtest {

class ActiveHeightMap {
 public:
  // w x d vertices, TileScale apart; the height at vertex (column, row) is height(column, row),
  // 0..255 (HeightScale 255 turns a grey level into that height).
  ActiveHeightMap(int w, int d, float tileScale, const std::function<int(int, int)>& height) {
    plat::Image img;
    img.width = unsigned(w);
    img.height = unsigned(d);
    img.rgba.resize(size_t(w) * size_t(d) * 4);
    for (int y = 0; y < d; ++y)
      for (int x = 0; x < w; ++x) {
        // Image row y holds map row d - 1 - y.
        uint8_t g = uint8_t(height(x, d - 1 - y));
        uint8_t* p = &img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
        p[0] = p[1] = p[2] = g;
        p[3] = 255;
      }
    map.MapWidthSize = w;
    map.MapDepthSize = d;
    map.TileScale = tileScale;
    map.HeightScale = 255.0f;
    map.AutoBuildTerrain = false;
    map.BuildFromImage(&img);
    map.ComputeAllNormals();
    mPrevious = DREV::HeightMap::Active;
    DREV::HeightMap::Active = &map;
  }
  ~ActiveHeightMap() {
    if (DREV::HeightMap::Active == &map) DREV::HeightMap::Active = mPrevious;
  }
  ActiveHeightMap(const ActiveHeightMap&) = delete;
  ActiveHeightMap& operator=(const ActiveHeightMap&) = delete;

  DREV::HeightMap map;

 private:
  DREV::HeightMap* mPrevious = nullptr;
};

}  // namespace drevtest
