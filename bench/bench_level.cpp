// Level files and tile queries: loading a 128 x 128-tile level with 2 000 objects (each made
// from its archetype and placed on its tile) against one plain read() of the same file's bytes; and
// world-to-tile conversion and area checks per call against the bare arithmetic of a lookup.
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/stream/BinaryWriter.h"
#include "RatioReporter.h"
#include "game/Registration.h"
#include "game/tiles/TileComp.h"
#include "game/tiles/TileMap.h"

namespace {

// The benchmarks share one level file, written once by main into a temporary folder, and one
// CogManager that holds the archetypes and the objects made from them. main registers factories
// before the archetypes that look them up, and writes the file before a benchmark runs. LoadLevel
// rebuilds the level in each iteration and leaves its last map standing. WorldToTile and AreaFree
// make no map and take TileMap::Current(), so LoadLevel has to run ahead of them. At the end main
// finds the times by benchmark name and prints the ratios.
constexpr int kSide = 128;
constexpr int kObjects = 2000;
std::string gFile;

// Factories for the ids must be registered already, because each is looked up here by id.
// Positional goes into every archetype first, so callers leave it out of their list.
void MakeArchetype(const std::string& name, std::initializer_list<uint32_t> ids, const std::string& group = "") {
  DREV::CogManager& cogs = DREV::CogManager::Instance();
  auto* c = new DREV::CogComposer;
  c->SetName(name);
  c->SetGroupName(group);
  c->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
  for (uint32_t id : ids) c->AddComponent(id, cogs.FindFactory(id));
  cogs.RegisterArchetype(name, c);
}

DREV::TileMap* MakeLevel() {
  DREV::Cog* cog = DREV::CogManager::Instance().Allocate("LevelBase");
  auto* map = static_cast<DREV::TileMap*>(cog->GetComponent(DREV::COMP_TILEMAP));
  map->width = map->depth = kSide;
  map->WorldOffset = {0, 0, 0};
  // Tiles are 4 units wide in x and z, so the map spans 128 * 4 = 512 units from the origin.
  // WriteLevelFile, Points and BareArithmetic have this 4 built into their own numbers and must
  // change with it.
  map->WorldTileScale = {4, 1, 4};
  cog->Init();
  return map;
}

// Objects on distinct tiles, rocks of one tile each.
void WriteLevelFile() {
  DREV::LevelData level;
  level.version = 1;
  level.width = level.depth = kSide;
  std::mt19937 rng(7);
  std::vector<int> tiles(kSide * kSide);
  for (int i = 0; i < kSide * kSide; ++i) tiles[i] = i;
  // Shuffling all 16384 tile indices and taking the first 2000 gives distinct tiles without
  // retries; the fixed seed repeats the layout from run to run.
  std::shuffle(tiles.begin(), tiles.end(), rng);
  for (int k = 0; k < kObjects; ++k) {
    // Index 300 gives x = 300 % 128 = 44 and z = 300 / 128 = 2, so its rock stands at (178, 0,
    // 10), the centre of that tile.
    const int x = tiles[k] % kSide, z = tiles[k] / kSide;
    level.objects.push_back({"rock", {4.0f * x + 2, 0, 4.0f * z + 2}, {}, 1.0f});
  }
  level.flags.assign(kSide * kSide, 3);
  DREV::BinaryWriter writer;
  writer.Open(gFile);
  DREV::SerializeLevelData(writer, level);
  writer.Close();
}

void LoadLevel(benchmark::State& state) {
  DREV::CogManager& cogs = DREV::CogManager::Instance();
  size_t placed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Clearing the old level and making an empty one stay off the clock. Without the clearing,
    // rocks of earlier iterations would be counted again below.
    cogs.DestroyAll();
    DREV::TileMap* map = MakeLevel();
    state.ResumeTiming();
    map->LoadLevelFile(gFile);
    placed += cogs.GetGroupCogs("doodads").size();
  }
  // The total is divided by the iterations: 3 loads of 2000 rocks give 6000 / 3 = 2000.
  state.counters["objects"] = benchmark::Counter(double(placed), benchmark::Counter::kAvgIterations);
}

// The reference: open, the file's size, one read() of all its bytes into a buffer, close.
void ReadBytesRaw(benchmark::State& state) {
  size_t bytes = 0;
  std::string data;
  for (auto _ : state) {
    const int fd = open(gFile.c_str(), O_RDONLY);
    if (fd < 0) {
      state.SkipWithError("the level file cannot be opened");
      return;
    }
    struct stat st {};
    fstat(fd, &st);
    data.resize(size_t(st.st_size));
    size_t got = 0;
    // read() may return fewer bytes than asked for, so each call goes on after the bytes already
    // there; end of file or an error ends the loop.
    while (got < data.size()) {
      const ssize_t n = read(fd, data.data() + got, data.size() - got);
      if (n <= 0) break;
      got += size_t(n);
    }
    close(fd);
    bytes += got;
    benchmark::DoNotOptimize(data.data());
  }
  state.counters["bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
}

std::vector<DREV::Vector3> Points() {
  std::mt19937 rng(11);
  // Coordinates run from -10 to 522 on a map of 0 to 512, so some points miss the map on each
  // side.
  std::uniform_real_distribution<float> coord(-10, 4.0f * kSide + 10);
  // The count is a power of two so that callers can wrap their index with & 1023.
  std::vector<DREV::Vector3> points(1024);
  for (auto& p : points) p = {coord(rng), 0, coord(rng)};
  return points;
}

void WorldToTile(benchmark::State& state) {
  DREV::TileMap* map = DREV::TileMap::Current();
  const auto points = Points();
  size_t k = 0;
  for (auto _ : state) {
    auto t = map->WorldToTile(points[k++ & 1023], true, true);
    benchmark::DoNotOptimize(t);
  }
}

void AreaFree(benchmark::State& state) {
  DREV::TileMap* map = DREV::TileMap::Current();
  const auto points = Points();
  size_t k = 0;
  for (auto _ : state) {
    // The conversion is timed together with the area check, as the area check needs its tile.
    auto [x, z] = map->WorldToTile(points[k++ & 1023], false, false);
    bool free = map->IsAreaFree(x, z, 2, 2);
    benchmark::DoNotOptimize(free);
  }
}

// The reference: the same division and truncation with no checks.
void BareArithmetic(benchmark::State& state) {
  const auto points = Points();
  size_t k = 0;
  for (auto _ : state) {
    const DREV::Vector3& p = points[k++ & 1023];
    // Multiplying by 0.25 divides by the tile width: 178 becomes 44.5 and then tile 44. The cast
    // truncates towards zero, so -10 gives -2.
    int x = int(p.x * 0.25f), z = int(p.z * 0.25f);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(z);
  }
}

}  // namespace

BENCHMARK(LoadLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBytesRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(WorldToTile);
BENCHMARK(AreaFree);
BENCHMARK(BareArithmetic);

int main(int argc, char** argv) {
  // mkdtemp writes the folder's real name over the X characters, so this must be a writable array;
  // the clean-up at the end uses the same name.
  char pattern[] = "/tmp/drev-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  gFile = std::string(pattern) + "/level.bin";
  DREV::CogManager& cogs = DREV::CogManager::Instance();
  cogs.RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
  DREV::RegisterGameFactories(cogs);
  MakeArchetype("LevelBase", {DREV::COMP_TILEMAP});
  MakeArchetype("rock", {DREV::COMP_TILECOMP}, "doodads");
  WriteLevelFile();
  benchmark::Initialize(&argc, argv);
  benchtools::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A benchmark left out by a command-line filter yields 0, and the checks below then skip the
  // ratios that would divide by it.
  auto get = [&](const char* n) {
    auto it = reporter.ns.find(n);
    return it == reporter.ns.end() ? 0.0 : it->second;
  };
  const double load = get("LoadLevel"), raw = get("ReadBytesRaw");
  if (load > 0 && raw > 0) {
    std::printf("\nReference: reading the %d x %d level's bytes raw %.3f ms\n", kSide, kSide, raw);
    std::printf("Loading it with %d objects %.3f ms: %.1fx the raw read (goal at most 5x)\n", kObjects, load,
                load / raw);
  }
  const double conv = get("WorldToTile"), area = get("AreaFree"), bare = get("BareArithmetic");
  if (bare > 0) {
    std::printf("Reference: bare tile arithmetic %.2f ns a call\n", bare);
    std::printf("WorldToTile %.2f ns (%.1fx), WorldToTile + 2 x 2 area check %.2f ns (%.1fx)\n", conv, conv / bare,
                area, area / bare);
  }
  benchmark::Shutdown();
  cogs.DestroyAll();
  std::filesystem::remove_all(pattern);
  return 0;
}
