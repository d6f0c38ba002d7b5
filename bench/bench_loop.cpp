// Main-loop turns per second with 1 000 cogs that each run an update function, against turns of
// the same engine (no drevs, no window) with no cogs; printed as a ratio.
#include <stdlib.h>
#include <unistd.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/engine/EngineConfig.h"
#include "RatioReporter.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kMoverID = 9;  // unused by the engine's own components
constexpr int kCogs = 1000;

// A component whose update function does a little of what game code does each turn.
class Mover : public DREV::Component {
 public:
  void Serialize(DREV::Stream& s) override { Component::Serialize(s); }
  std::string GetTypeName() const override { return "Mover"; }
  int GetCompID() const override { return kMoverID; }
  void Tick() {
    x += dx;
    ++ticks;
  }
  float x = 0, dx = 0.5f;
  unsigned ticks = 0;
};

class MoverFactory : public DREV::TypedComponentFactory<Mover> {
 public:
  void RegisterFunctions(DREV::Archetype& a) override {
    a.AddUpdateFunction(DREV::BindComponentMethod(kMoverID, &Mover::Tick));
  }
};
MoverFactory gMovers;

// A data folder with what start-up reads; the process runs in it until the end.
class EngineFolder {
 public:
  EngineFolder() {
    std::string pattern = (fs::temp_directory_path() / "drev-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    mPath = pattern;
    fs::create_directories(mPath / "Config");
    fs::create_directories(mPath / "Scripts");
    const fs::path data = fs::path(DREV_SOURCE_DIR) / "data";
    fs::copy_file(data / "Config" / "QTree.xml", mPath / "Config" / "QTree.xml");
    fs::copy_file(data / "Scripts" / "Init.lua", mPath / "Scripts" / "Init.lua");
    std::ofstream(mPath / "Scripts" / "Start.lua") << "-- nothing to do each turn\n";
    mPrevious = fs::current_path();
    fs::current_path(mPath);
  }
  ~EngineFolder() {
    std::error_code ec;
    if (mPath.empty()) return;
    fs::current_path(mPrevious, ec);
    fs::remove_all(mPath, ec);
  }
  bool Ready() const { return !mPath.empty(); }

 private:
  fs::path mPath;
  fs::path mPrevious;
};

DREV::CoreEngine* gEngine = nullptr;

void EmptyTurn(benchmark::State& state) {
  for (auto _ : state) gEngine->Turn();
  state.counters["turns/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void TurnWith1000UpdatingCogs(benchmark::State& state) {
  DREV::CogManager& m = DREV::CogManager::Instance();
  for (int i = 0; i < kCogs; ++i) m.Create("Mover");
  for (auto _ : state) gEngine->Turn();
  state.counters["turns/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  m.DestroyAll();
}

}  // namespace

BENCHMARK(EmptyTurn);
BENCHMARK(TurnWith1000UpdatingCogs);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  EngineFolder folder;
  if (!folder.Ready()) {
    std::fprintf(stderr, "no temporary folder for the engine\n");
    return 1;
  }
  DREV::EngineConfig& config = DREV::EngineConfig::Instance();
  config = DREV::EngineConfig();
  config.StartupScript = "Scripts/Start.lua";

  gEngine = new DREV::CoreEngine(nullptr, {});
  gEngine->Start();
  auto* mover = new DREV::CogComposer;
  mover->SetName("Mover");
  mover->AddComponent(kMoverID, &gMovers);
  DREV::CogManager::Instance().RegisterArchetype("Mover", mover);

  benchtools::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto empty = reporter.ns.find("EmptyTurn");
  auto full = reporter.ns.find("TurnWith1000UpdatingCogs");
  if (empty != reporter.ns.end() && full != reporter.ns.end() && empty->second > 0 && full->second > 0) {
    std::printf(
        "\nturns/s: %.0f with %d updating cogs, %.0f empty; a turn with them costs %.1fx an empty one"
        " (%.1f ns a cog)\n",
        1e9 / full->second, kCogs, 1e9 / empty->second, full->second / empty->second,
        (full->second - empty->second) / kCogs);
  }
  benchmark::Shutdown();
  delete gEngine;
  return 0;
}
