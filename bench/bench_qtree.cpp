// The quad tree's overlap query against a scan of every object, over 10 000 objects spread
// across the game's world (size 1024, depth 5); printed in ns and as the scan's multiple.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DREV/cog/Positional.h"
#include "DREV/cog/QTree.h"
#include "RatioReporter.h"

namespace {

constexpr int kObjects = 10000;
constexpr int kQueries = 512;
constexpr float kWorld = 1024;

// Members are destroyed in reverse order, so the queries and objects go first and the tree
// outlives them.
struct World {
  DREV::QTree tree;
  std::vector<std::unique_ptr<DREV::Positional>> objects;
  std::vector<std::unique_ptr<DREV::Positional>> queries;
};

// The benchmark functions receive only a State, so they reach the world through this pointer,
// which main sets before the run.
World* gWorld = nullptr;

// Mostly small objects, a few wide ones, some boxes; queries the size of an explosion.
void MakeWorld(World& w) {
  w.tree.SetDepth(5);
  w.tree.BuildTree(kWorld);
  // The fixed seed repeats the same layout and probes on every run of a build.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> coord(0, kWorld - 1), unit(0, 1);
  for (int k = 0; k < kObjects; ++k) {
    auto p = std::make_unique<DREV::Positional>();
    // Every 500th object, 20 in all, gets a radius from 60 to 160; the rest lie between 0.5 and
    // 4.5.
    float r = k % 500 == 0 ? 60 + 100 * unit(rng) : 0.5f + 4 * unit(rng);
    // Every fourth object gets a box whose base is centred on its origin: r = 4 gives (-2, 0, -2)
    // to (2, 4, 2). As 500 is a multiple of 4, the wide objects all get one.
    if (k % 4 == 0) {
      p->BoundingType = 1;
      p->SetLocalBox({{-r * 0.5f, 0, -r * 0.5f}, {r * 0.5f, r, r * 0.5f}});
    }
    p->SetRadius(r);
    p->SetPosition(coord(rng), 4 * unit(rng), coord(rng));
    w.objects.push_back(std::move(p));
  }
  for (int k = 0; k < kQueries; ++k) {
    auto q = std::make_unique<DREV::Positional>();
    w.tree.Remove(*q);  // a probe, not an object of the world
    q->Position = {coord(rng), 0, coord(rng)};
    q->SetRadius(8);
    w.queries.push_back(std::move(q));
  }
}

void TreeQuery(benchmark::State& state) {
  size_t k = 0, found = 0;
  for (auto _ : state) {
    // The probes are taken in turn and wrap after 512, so the time is an average over many places.
    auto hits = gWorld->tree.FindIntersecting(*gWorld->queries[k++ % kQueries]);
    found += hits.size();
    benchmark::DoNotOptimize(hits.data());
  }
  // kAvgIterations divides the total by the iterations, giving the mean hits per query to compare
  // with the other benchmark.
  state.counters["hits"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}

void ScanEveryObject(benchmark::State& state) {
  size_t k = 0, found = 0;
  for (auto _ : state) {
    const DREV::Positional& q = *gWorld->queries[k++ % kQueries];
    // A fresh list each time keeps the cost of collecting the hits inside the scan's time.
    std::vector<DREV::Positional*> hits;
    for (auto& p : gWorld->objects) {
      if (DREV::Positional::Intersects(*p, q)) hits.push_back(p.get());
    }
    found += hits.size();
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["hits"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(TreeQuery);
BENCHMARK(ScanEveryObject);

int main(int argc, char** argv) {
  World world;
  MakeWorld(world);
  gWorld = &world;
  benchmark::Initialize(&argc, argv);
  benchtools::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto tree = reporter.ns.find("TreeQuery");
  auto scan = reporter.ns.find("ScanEveryObject");
  // A benchmark filter can leave either result out, and a zero time cannot be divided by.
  if (tree != reporter.ns.end() && scan != reporter.ns.end() && tree->second > 0) {
    std::printf("\nReference: scan of %d objects %.0f ns a query\n", kObjects, scan->second);
    std::printf("Quad-tree query %.0f ns: the scan takes %.1fx as long\n", tree->second, scan->second / tree->second);
  }
  benchmark::Shutdown();
  gWorld = nullptr;
  return 0;
}
