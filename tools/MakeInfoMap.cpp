// Runs the terrain texture generator: in the data folder, shapes the height map of a level with
// its map generator (the heights the game will see), writes them as a grey image and makes the
// information texture from it with the settings file.
// Usage: MakeInfoMap <data folder> <settings file> [<map image> <width> <depth> <height scale>]
//   With only the settings file, the file's HeightMap image is used as it is.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "DREV/base/Assert.h"
#include "graphics/terrain/HeightMap.h"
#include "graphics/terrain/TerraTex.h"
#include "platform/gfx/ImageFile.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 7) {
    std::fprintf(stderr,
                 "usage: MakeInfoMap <data folder> <settings file> [<map image> <width> <depth> <height scale>]\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::current_path(argv[1], ec);
  if (ec) {
    std::fprintf(stderr, "MakeInfoMap: cannot enter %s\n", argv[1]);
    return 1;
  }
  DREV::SetAssertHandler([](const std::string& e, const std::string& unit, const std::string& m) {
    std::fprintf(stderr, "MakeInfoMap: %s (%s): %s\n", m.c_str(), unit.c_str(), e.c_str());
    return false;
  });
  DREV::TerraTex tex;
  if (!tex.LoadSettings(argv[2])) {
    std::fprintf(stderr, "MakeInfoMap: cannot read %s\n", argv[2]);
    return 1;
  }
  if (argc == 7) {
    DREV::HeightMap map;
    map.Map = argv[3];
    map.MapWidthSize = std::atoi(argv[4]);
    map.MapDepthSize = std::atoi(argv[5]);
    map.HeightScale = float(std::atof(argv[6]));
    map.AutoBuildTerrain = true;
    map.Load();
    if (!map.IsBuilt() || map.HeightScale <= 0) {
      std::fprintf(stderr, "MakeInfoMap: cannot build the map from %s\n", argv[3]);
      return 1;
    }
    plat::Image grey;
    grey.width = unsigned(map.Width());
    grey.height = unsigned(map.Depth());
    grey.rgba.resize(size_t(grey.width) * grey.height * 4);
    for (int r = 0; r < map.Depth(); ++r)
      for (int c = 0; c < map.Width(); ++c) {
        float g = map.Vertex(c, r).y / map.HeightScale * 255.0f;
        uint8_t b = uint8_t(g < 0 ? 0 : (g > 255 ? 255 : g));
        uint8_t* p = &grey.rgba[(size_t(map.Depth() - 1 - r) * grey.width + unsigned(c)) * 4];
        p[0] = p[1] = p[2] = b;
        p[3] = 255;
      }
    if (!plat::SaveImageFile(tex.HeightMap, plat::ImageFileFormat::Png, grey)) {
      std::fprintf(stderr, "MakeInfoMap: cannot write %s\n", tex.HeightMap.c_str());
      return 1;
    }
  }
  return tex.GenerateMap() ? 0 : 1;
}
