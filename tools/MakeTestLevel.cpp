// Writes "Data/Maps/TestLevel.bin", the tile flags of the small test level, under the data folder
// given, in the binary level form: version 1, width and depth, no objects, one flag word per tile
// (bit 0 buildable, bit 1 passable). The level cog file beside it is text data. A 16 x 16 map: a
// no-walk river across row 5 with a ford at column 8, and a rocky corner (columns and rows 12-15)
// where nothing can be built. The whole-program level run checks that the game saves these bytes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/LevelListWriter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeTestLevel <data folder>\n");
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Data" / "Maps";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  constexpr uint32_t kSide = 16;
  std::vector<uint32_t> flags(kSide * kSide, 3u);
  for (uint32_t x = 0; x < kSide; ++x) {
    if (x != 8) flags[x + 5 * kSide] &= ~2u;
  }
  for (uint32_t z = 12; z < kSide; ++z) {
    for (uint32_t x = 12; x < kSide; ++x) flags[x + z * kSide] &= ~1u;
  }
  std::vector<drevtools::LevelRecord> none;
  const bool ok = drevtools::WriteLevelList((folder / "TestLevel.bin").string(), kSide, kSide, none, flags);
  if (!ok) std::fprintf(stderr, "MakeTestLevel: cannot write %s\n", (folder / "TestLevel.bin").string().c_str());
  return ok ? 0 : 1;
}
