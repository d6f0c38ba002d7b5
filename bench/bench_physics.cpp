// The cost of one physics step as the number of colliding bodies grows (100, 1 000, 5 000 in heaps
// of 25 touching bodies, one heap to a quad-tree cell, so each body meets as many others at every
// size), and object
// collisions found through the quad tree against the plain list scan on one scene. Printed
// with the ratios: the step should grow about linearly (1 000 / 100 at most 11x).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/cog/QTree.h"
#include "RatioReporter.h"
#include "physics/CollisionComp.h"
#include "physics/PhysicsDrev.h"

namespace {

DREV::PhysicsDrev* gDrev = nullptr;

constexpr int kHeap = 25;    // bodies of a heap, 5 x 5
constexpr float kCell = 32;  // a deepest cell of the game's tree (1024 / 2^5)

// n bodies of radius 1 in heaps on a grid 1.9 apart, just above the floor, so neighbours overlap;
// heaps sit in cells of their own, row by row.
void MakeScene(int n) {
  DREV::CogManager& cogs = DREV::CogManager::Instance();
  cogs.DestroyAll();
  for (int k = 0; k < n; ++k) {
    int heap = k / kHeap, in = k % kHeap;
    float cx = kCell * float(heap % 30) + 10, cz = kCell * float(heap / 30) + 10;
    DREV::Vector3 at{cx + 1.9f * float(in % 5), -4 + 0.3f * float(k % 3), cz + 1.9f * float(in / 5)};
    DREV::Cog* cog = cogs.CreateAt("BenchBall", at);
    auto* p = static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL));
    p->SetRadius(1);
    p->UpdateTree();
  }
  // Settled enough that the measured steps are the steady ones.
  for (int i = 0; i < 30; ++i) gDrev->Step();
}

// What one body's overlap query returns on average, itself included.
double CandidatesPerBody() {
  DREV::QTree* tree = DREV::QTree::Instance();
  size_t found = 0, bodies = 0;
  gDrev->DynamicColliders().ForEach([&](DREV::CollisionComp* c) {
    found += tree->FindIntersecting(*c->GetPositional()).size();
    ++bodies;
  });
  return bodies ? double(found) / double(bodies) : 0;
}

void Step(benchmark::State& state) {
  gDrev->GetSettings().UseQuadTree = true;
  MakeScene(int(state.range(0)));
  for (auto _ : state) gDrev->Step();
  state.counters["bodies"] = double(state.range(0));
  state.counters["found"] = CandidatesPerBody();
}

void ObjectsByTree(benchmark::State& state) {
  gDrev->GetSettings().UseQuadTree = true;
  MakeScene(1000);
  for (auto _ : state) gDrev->Step();
}

void ObjectsByList(benchmark::State& state) {
  gDrev->GetSettings().UseQuadTree = false;
  MakeScene(1000);
  for (auto _ : state) gDrev->Step();
  gDrev->GetSettings().UseQuadTree = true;
}

double Time(const benchtools::RatioReporter& r, const std::string& name) {
  auto it = r.ns.find(name);
  return it == r.ns.end() ? 0 : it->second;
}

}  // namespace

BENCHMARK(Step)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ObjectsByTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(ObjectsByList)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  DREV::QTree tree;
  tree.SetDepth(5);
  tree.BuildTree(1024);
  DREV::PhysicsDrev drev;
  gDrev = &drev;
  DREV::CogManager& cogs = DREV::CogManager::Instance();
  cogs.RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
  drev.RegisterTypes();
  drev.SetSettingsFile(std::string(DREV_SOURCE_DIR) + "/data/Config/Physics.xml");
  drev.Init();
  auto* ball = new DREV::CogComposer;
  ball->SetName("BenchBall");
  for (uint32_t id : {DREV::COMP_POSITIONAL, DREV::COMP_PHYSICSCOMP, DREV::COMP_COLLISIONCOMP})
    ball->AddComponent(id, cogs.FindFactory(id));
  cogs.RegisterArchetype("BenchBall", ball);

  benchmark::Initialize(&argc, argv);
  benchtools::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double s100 = Time(reporter, "Step/100"), s1000 = Time(reporter, "Step/1000"), s5000 = Time(reporter, "Step/5000");
  if (s100 > 0 && s1000 > 0) {
    std::printf("\nReference: a step of 100 bodies %.1f us\n", s100);
    std::printf("1 000 bodies take %.1fx as long (linear is 10x, goal at most 11x)\n", s1000 / s100);
    if (s5000 > 0) std::printf("5 000 bodies take %.1fx as long as 1 000 (linear is 5x)\n", s5000 / s1000);
  }
  double byTree = Time(reporter, "ObjectsByTree"), byList = Time(reporter, "ObjectsByList");
  if (byTree > 0 && byList > 0) {
    std::printf("Object collisions of 1 000 bodies: the list scan takes %.1fx as long as the quad tree\n",
                byList / byTree);
  }
  benchmark::Shutdown();
  cogs.DestroyAll();
  gDrev = nullptr;
  return 0;
}
