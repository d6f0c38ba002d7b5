// Cost of making and destroying cogs from an archetype of three components against plain heap
// objects, and of a named call with a text argument against a virtual call; printed as ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "CallReference.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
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
  void DamageBy(int32_t amount) { hits += size_t(amount); }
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
    a.AddFunction("DamageBy", DREV::BindComponentMethod(kHealthID, &Health::DamageBy));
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

// The path game code and scripts take: Create, with its log line (into a log file, as the game
// runs), then the end-of-turn deletion.
void CogCreatePublic(benchmark::State& state) {
  SetUpArchetype();
  DREV::Console& console = DREV::Console::Instance();
  std::string log = (std::filesystem::temp_directory_path() / "drev_bench_cogs_log.xml").string();
  console.OpenLog(log);
  DREV::CogManager& m = DREV::CogManager::Instance();
  for (auto _ : state) {
    DREV::Cog* cog = m.Create("Zorb");
    cog->Destroy();
    m.DestroyQueued();
  }
  state.counters["cogs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  m.DestroyAll();
  console.CloseLog();
  std::filesystem::remove(log);
}

void VirtualCallString(benchmark::State& state) {
  benchtools::CallTarget* t = benchtools::MakeCallTarget();
  std::string kind = "Fire";
  for (auto _ : state) {
    benchmark::DoNotOptimize(kind);
    t->Damage(kind);
  }
  benchmark::DoNotOptimize(t->hits);
}

void VirtualCallInt(benchmark::State& state) {
  benchtools::CallTarget* t = benchtools::MakeCallTarget();
  int32_t amount = 5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(amount);
    t->DamageBy(amount);
  }
  benchmark::DoNotOptimize(t->hits);
}

// The named call as game code makes it: pack the arguments into a pooled buffer, look the
// function up by name in the cog's archetype, check the signature, find the component and call.
template <class Arg>
void NamedCall(benchmark::State& state, const char* function, Arg value) {
  SetUpArchetype();
  DREV::CogManager& m = DREV::CogManager::Instance();
  DREV::Cog* cog = m.AllocateFromArchetype("Zorb");
  cog->Init();
  const std::string name = function;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    DREV::ArgumentCursor args = DREV::ArgumentBuffer::AcquireWith(value);
    cog->CallFunction(name, args);
    args.Release();
  }
  benchmark::DoNotOptimize(static_cast<Health*>(cog->GetComponent(kHealthID))->hits);
  m.DestroyAll();
}

// The same call through a handle resolved once: the binding the cog's archetype holds for the
// name, invoked with the packed arguments (its signature still checked at each call).
void NamedCallResolvedInt(benchmark::State& state) {
  SetUpArchetype();
  DREV::CogManager& m = DREV::CogManager::Instance();
  DREV::Cog* cog = m.AllocateFromArchetype("Zorb");
  cog->Init();
  DREV::BoundFunction* f = cog->FindFunction("DamageBy");
  int32_t value = 5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    DREV::ArgumentCursor args = DREV::ArgumentBuffer::AcquireWith(value);
    f->Invoke(cog, args);
    args.Release();
  }
  benchmark::DoNotOptimize(static_cast<Health*>(cog->GetComponent(kHealthID))->hits);
  m.DestroyAll();
}

void NamedCallString(benchmark::State& state) { NamedCall(state, "Damage", std::string("Fire")); }
void NamedCallInt(benchmark::State& state) { NamedCall(state, "DamageBy", int32_t(5)); }

void Ratio(const benchtools::RatioReporter& r, const char* what, const char* ref, const char* label) {
  auto a = r.ns.find(what), b = r.ns.find(ref);
  if (a == r.ns.end() || b == r.ns.end() || b->second <= 0) return;
  std::printf("%-18s %9.2f ns  %6.1fx %s (%.2f ns)\n", what, a->second, a->second / b->second, label, b->second);
}

}  // namespace

BENCHMARK(PlainNewDelete);
BENCHMARK(CogCreateDestroy);
BENCHMARK(CogCreatePublic);
BENCHMARK(VirtualCallString);
BENCHMARK(NamedCallString);
BENCHMARK(VirtualCallInt);
BENCHMARK(NamedCallInt);
BENCHMARK(NamedCallResolvedInt);

int main(int argc, char** argv) {
  DREV::ArgumentBuffer::Allocate(DREV::kInitialArgumentBlocks);
  benchmark::Initialize(&argc, argv);
  benchtools::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  Ratio(reporter, "CogCreateDestroy", "PlainNewDelete", "three plain heap objects");
  Ratio(reporter, "CogCreatePublic", "PlainNewDelete", "three plain heap objects");
  Ratio(reporter, "NamedCallString", "VirtualCallString", "a virtual call with the same text");
  Ratio(reporter, "NamedCallInt", "VirtualCallInt", "a virtual call with the same int (goal at most 10x)");
  Ratio(reporter, "NamedCallResolvedInt", "VirtualCallInt", "a virtual call with the same int");
  benchmark::Shutdown();
  DREV::ArgumentBuffer::FreeAll();
  return 0;
}
