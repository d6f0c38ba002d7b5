// Cost of making and destroying cogs from an archetype of three components against plain heap
// objects, and of a named call with a text argument against a virtual call; printed as ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/cog/Positional.h"
#include "RatioReporter.h"

namespace {

constexpr uint32_t kHealthID = 9;
constexpr uint32_t kSoundID = 13;

class Health : public DREV::Component {
 public:
  void Serialize(DREV::Stream& s) override { Component::Serialize(s); }
  std::string GetTypeName() const override { return "Health"; }
  int GetCompID() const override { return kHealthID; }
  void Damage(std::string kind) { hits += kind.size(); }
  size_t hits = 0;
  float amount = 100;
};

class Sound : public DREV::Component {
 public:
  void Serialize(DREV::Stream& s) override { Component::Serialize(s); }
  std::string GetTypeName() const override { return "Sound"; }
  int GetCompID() const override { return kSoundID; }
  std::string nickname = "Hit";
};

class HealthFactory : public DREV::TypedComponentFactory<Health> {
 public:
  void RegisterFunctions(DREV::Archetype& a) override {
    a.AddFunction("Damage", DREV::BindComponentMethod(kHealthID, &Health::Damage));
  }
};
HealthFactory gHealth;
DREV::TypedComponentFactory<Sound> gSound;

void SetUpArchetype() {
  static bool done = false;
  if (done) return;
  done = true;
  auto* c = new DREV::CogComposer;
  c->SetName("Zorb");
  c->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
  c->AddComponent(kHealthID, &gHealth);
  c->AddComponent(kSoundID, &gSound);
  DREV::CogManager::Instance().RegisterArchetype("Zorb", c);
}

// The reference for making a thing of three parts: three heap objects and a holder.
struct PlainThing {
  std::unique_ptr<DREV::Positional> pos = std::make_unique<DREV::Positional>();
  std::unique_ptr<Health> health = std::make_unique<Health>();
  std::unique_ptr<Sound> sound = std::make_unique<Sound>();
};

void PlainNewDelete(benchmark::State& state) {
  for (auto _ : state) {
    auto* t = new PlainThing;
    benchmark::DoNotOptimize(t);
    delete t;
  }
}

void CogCreateDestroy(benchmark::State& state) {
  SetUpArchetype();
  DREV::CogManager& m = DREV::CogManager::Instance();
  for (auto _ : state) {
    // Allocate and Init without the creation log line, then the end-of-turn deletion.
    DREV::Cog* cog = m.AllocateFromArchetype("Zorb");
    cog->Init();
    cog->Destroy();
    m.DestroyQueued();
  }
  state.counters["cogs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  m.DestroyAll();
}

struct Target {
  virtual ~Target() = default;
  virtual void Damage(const std::string& kind) = 0;
};
struct HealthTarget final : Target {
  void Damage(const std::string& kind) override { hits += kind.size(); }
  size_t hits = 0;
};
Target* MakeTarget();  // out of line, so the call is not devirtualised
HealthTarget gTarget;
Target* MakeTarget() { return &gTarget; }

void VirtualCallString(benchmark::State& state) {
  Target* t = MakeTarget();
  benchmark::DoNotOptimize(t);
  std::string kind = "Fire";
  for (auto _ : state) {
    benchmark::DoNotOptimize(kind);
    t->Damage(kind);
  }
  benchmark::DoNotOptimize(gTarget.hits);
}

void NamedCallString(benchmark::State& state) {
  SetUpArchetype();
  DREV::CogManager& m = DREV::CogManager::Instance();
  DREV::Cog* cog = m.AllocateFromArchetype("Zorb");
  cog->Init();
  const std::string name = "Damage";
  std::string kind = "Fire";
  for (auto _ : state) {
    DREV::ArgumentCursor args = DREV::ArgumentBuffer::AcquireWith(kind);
    cog->CallFunction(name, args);
  }
  benchmark::DoNotOptimize(static_cast<Health*>(cog->GetComponent(kHealthID))->hits);
  m.DestroyAll();
}


void Ratio(const benchtools::RatioReporter& r, const char* what, const char* ref, const char* label) {
  auto a = r.ns.find(what), b = r.ns.find(ref);
  if (a == r.ns.end() || b == r.ns.end() || b->second <= 0) return;
  std::printf("%-18s %9.2f ns  %6.1fx %s (%.2f ns)\n", what, a->second, a->second / b->second, label, b->second);
}

}  // namespace

BENCHMARK(PlainNewDelete);
BENCHMARK(CogCreateDestroy);
BENCHMARK(VirtualCallString);
BENCHMARK(NamedCallString);

int main(int argc, char** argv) {
  DREV::ArgumentBuffer::Allocate(DREV::kInitialArgumentBlocks);
  benchmark::Initialize(&argc, argv);
  benchtools::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  Ratio(reporter, "CogCreateDestroy", "PlainNewDelete", "three plain heap objects");
  Ratio(reporter, "NamedCallString", "VirtualCallString", "a virtual call with the same text");
  benchmark::Shutdown();
  DREV::ArgumentBuffer::FreeAll();
  return 0;
}
