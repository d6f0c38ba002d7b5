// Cost of making and destroying cogs from an archetype of three components against plain heap
// objects (both the bare allocation and the public Create with its log line), and of named
// calls with an int and a text argument against a virtual call into another translation unit;
// printed as ratios.
#include <benchmark/benchmark.h>

#include <unistd.h>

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
#include "DREV/console/Console.h"
#include "RatioReporter.h"
#include "refs/References.h"

namespace {

constexpr uint32_t kHealthID = 9;
constexpr uint32_t kSoundID = 13;

class Health : public DREV::Component {
 public:
  void Serialize(DREV::Stream& s) override { Component::Serialize(s); }
  std::string GetTypeName() const override { return "Health"; }
  int GetCompID() const override { return kHealthID; }
  void Damage(std::string kind) { hits += kind.size(); }
  void Heal(int32_t v) { hits += size_t(v); }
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
    a.AddFunction("Heal", DREV::BindComponentMethod(kHealthID, &Health::Heal));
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

// The public path: Create (with its creation log line, written to an open log file as in a
// game) and the end-of-turn deletion.
void CogCreatePublic(benchmark::State& state) {
  SetUpArchetype();
  DREV::CogManager& m = DREV::CogManager::Instance();
  for (auto _ : state) {
    DREV::Cog* cog = m.Create("Zorb");
    cog->Destroy();
    m.DestroyQueued();
  }
  state.counters["cogs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  m.DestroyAll();
}

void VirtualCallInt(benchmark::State& state) {
  benchrefs::Callee* t = benchrefs::Target();
  int v = 3;
  for (auto _ : state) {
    benchmark::DoNotOptimize(v);
    t->AddInt(v);
  }
  benchmark::DoNotOptimize(benchrefs::Total());
}

void VirtualCallString(benchmark::State& state) {
  benchrefs::Callee* t = benchrefs::Target();
  std::string kind = "Fire";
  for (auto _ : state) {
    benchmark::DoNotOptimize(kind);
    t->Damage(kind);
  }
  benchmark::DoNotOptimize(benchrefs::Total());
}

// The engine's path: the name looked up in the cog's archetype, the signature checked, the
// component found and its method called.
void NamedCallInt(benchmark::State& state) {
  SetUpArchetype();
  DREV::CogManager& m = DREV::CogManager::Instance();
  DREV::Cog* cog = m.AllocateFromArchetype("Zorb");
  cog->Init();
  const std::string name = "Heal";
  int32_t v = 3;
  for (auto _ : state) {
    benchmark::DoNotOptimize(v);
    DREV::ArgumentCursor args = DREV::ArgumentBuffer::AcquireWith(v);
    cog->CallFunction(name, args);
  }
  benchmark::DoNotOptimize(static_cast<Health*>(cog->GetComponent(kHealthID))->hits);
  m.DestroyAll();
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
BENCHMARK(CogCreatePublic);
BENCHMARK(VirtualCallInt);
BENCHMARK(NamedCallInt);
BENCHMARK(VirtualCallString);
BENCHMARK(NamedCallString);

int main(int argc, char** argv) {
  DREV::ArgumentBuffer::Allocate(DREV::kInitialArgumentBlocks);
  // Creation logs a line; a game writes it to its log file, so the benchmark does too.
  char logName[] = "/tmp/bench_cogs_log_XXXXXX";
  int fd = mkstemp(logName);
  if (fd >= 0) close(fd);
  DREV::Console::Instance().OpenLog(logName);
  benchmark::Initialize(&argc, argv);
  benchtools::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  Ratio(reporter, "CogCreateDestroy", "PlainNewDelete", "three plain heap objects");
  Ratio(reporter, "CogCreatePublic", "PlainNewDelete", "three plain heap objects");
  Ratio(reporter, "NamedCallInt", "VirtualCallInt", "a virtual call with the same int (goal <= 10x)");
  Ratio(reporter, "NamedCallString", "VirtualCallString", "a virtual call with the same text (goal <= 10x)");
  benchmark::Shutdown();
  DREV::Console::Instance().CloseLog();
  std::remove(logName);
  DREV::ArgumentBuffer::FreeAll();
  return 0;
}
