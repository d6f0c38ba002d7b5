// Main-loop turns of the engine (no drevs, no window) with 10 000 cogs that each run an update
// function, against turns with 1 000 of them: the turn should grow linearly with the cogs (10x;
// goal at most 11x). The empty turn is printed beside them for scale.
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

// Each turn of a real engine is timed with a varying number of cogs, whose Mover component gets
// its Tick bound through MoverFactory. main first makes a temporary folder the working directory,
// then starts the engine in it, and registers the Mover archetype before the benchmarks allocate
// from it. The benchmarks share that engine through gEngine and the global CogManager, so each run
// removes the cogs it made.
constexpr uint32_t kMoverID = 9;  // unused by the engine's own components
// main builds the benchmark names it looks up from these two, but the "linear is 10x" in its
// printed text is fixed and holds only while their ratio is 10.
constexpr int kFew = 1000, kMany = 10000;

// A component whose update function does a little of what game code does each turn.
class Mover : public DREV::Component {
 public:
  void Serialize(DREV::Stream& s) override { Component::Serialize(s); }
  std::string GetTypeName() const override { return "Mover"; }
  // The same id is used to bind Tick and to add the component to the archetype; all three have to
  // agree.
  int GetCompID() const override { return kMoverID; }
  void Tick() {
    x += dx;
    ++ticks;
  }
  float x = 0, dx = 0.5f;
  unsigned ticks = 0;
};

// The binding names a component id and a member function, not an object, so one registration on
// the archetype can serve any number of cogs.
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
    // On failure mPath stays empty, which Ready() reports and the destructor takes as nothing to
    // undo.
    if (!mkdtemp(pattern.data())) return;
    mPath = pattern;
    fs::create_directories(mPath / "Config");
    fs::create_directories(mPath / "Scripts");
    const fs::path data = fs::path(DREV_SOURCE_DIR) / "data";
    fs::copy_file(data / "Config" / "QTree.xml", mPath / "Config" / "QTree.xml");
    fs::copy_file(data / "Scripts" / "Init.lua", mPath / "Scripts" / "Init.lua");
    std::ofstream(mPath / "Scripts" / "Start.lua") << "-- nothing to do each turn\n";
    mPrevious = fs::current_path();
    // From here on relative paths such as Scripts/Start.lua resolve inside the folder, so the
    // files are put in place first and the old directory is saved for the way back.
    fs::current_path(mPath);
  }
  ~EngineFolder() {
    std::error_code ec;
    if (mPath.empty()) return;
    // The process leaves the folder before it is deleted. The error_code overloads report failures
    // without throwing, which a destructor must not do.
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

void TurnWithUpdatingCogs(benchmark::State& state) {
  DREV::CogManager& m = DREV::CogManager::Instance();
  const int n = int(state.range(0));
  // Set-up before the loop is not timed.
  for (int i = 0; i < n; ++i) m.AllocateFromArchetype("Mover")->Init();
  for (auto _ : state) gEngine->Turn();
  state.counters["turns/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["cogs"] = double(n);
  // The library may call this function several times with growing iteration counts; cogs left
  // behind would add to the next run, making 2000 where 1000 are meant.
  m.DestroyAll();
}

}  // namespace

BENCHMARK(EmptyTurn);
BENCHMARK(TurnWithUpdatingCogs)->Arg(kFew)->Arg(kMany);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Being a local of main, the folder outlives the engine, which is deleted before main returns.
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
  auto few = reporter.ns.find("TurnWithUpdatingCogs/" + std::to_string(kFew));
  auto many = reporter.ns.find("TurnWithUpdatingCogs/" + std::to_string(kMany));
  // All three results are needed; a filter on the command line can leave some out.
  if (empty != reporter.ns.end() && few != reporter.ns.end() && many != reporter.ns.end() && few->second > 0) {
    std::printf("\nturns/s: %.0f with %d updating cogs, %.0f with %d, %.0f empty\n", 1e9 / many->second, kMany,
                1e9 / few->second, kFew, 1e9 / empty->second);
    // The empty turn is subtracted before dividing by the cogs: 1010000 ns against 10000 ns empty
    // gives 100 ns a cog.
    std::printf(
        "Reference: a turn with %d cogs %.1f us; %d cogs take %.2fx as long (linear is 10x, goal at most 11x),"
        " %.1f ns a cog\n",
        kFew, few->second / 1e3, kMany, many->second / few->second, (many->second - empty->second) / kMany);
  }
  benchmark::Shutdown();
  delete gEngine;
  return 0;
}
