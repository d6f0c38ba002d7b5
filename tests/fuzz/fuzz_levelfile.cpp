// Feeds arbitrary bytes to the binary level reader and applies what it accepts to a small map
// with no archetypes. Besides crashes and reads outside the data: an accepted file holds no
// more records and flags than its bytes can carry, and written back it reads the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DREV/base/Assert.h"
#include "DREV/stream/BinaryWriter.h"
#include "FuzzSeeds.h"
#include "game/tiles/TileMap.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string Image(DREV::LevelData data) {
  DREV::BinaryWriter writer;
  writer.OpenMemory();
  DREV::SerializeLevelData(writer, data);
  writer.Close();
  return writer.GetData();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  DREV::LevelData level;
  level.version = 1;
  level.width = level.depth = 3;
  level.objects = {
      {"tower", {5, 1, 5}, {}, 1.0f}, {"", {0, 0, 0}, {0, 1, 0, 0}, 1.25f}, {"tree3", {1, 2, 3}, {}, 0.9f}};
  level.flags.assign(9, 3);
  level.flags[4] = 1;
  fuzzseeds::Folder().Add("v1.bin", Image(level));
  level.version = 0;
  fuzzseeds::Folder().Add("v0.bin", Image(level));
  fuzzseeds::Folder().Use(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool handlerSet = [] {
    DREV::SetAssertHandler([](const std::string&, const std::string&, const std::string&) { return false; });
    return true;
  }();
  (void)handlerSet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  DREV::LevelData level;
  const bool ok = DREV::ReadLevelImage(bytes, "fuzz.bin", level);
  // Every record takes at least its string's NUL and eight floats; every flag four bytes.
  Check(level.objects.size() * 33 + level.flags.size() * 4 <= size);
  DREV::TileMap map;
  map.width = 3;
  map.depth = 2;
  map.MakeTiles();
  map.ApplyLevel(level);
  if (ok) {
    DREV::LevelData again;
    Check(DREV::ReadLevelImage(Image(level), "again.bin", again));
    Check(again.objects.size() == level.objects.size() && again.flags == level.flags);
  }
  return 0;
}
