// Cost of a named call through an argument buffer and a bound method against a plain virtual
// call, and of dispatching one console line; printed in ns and as ratios to the virtual call.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/call/BoundMethod.h"
#include "DREV/console/Console.h"
#include "DREV/console/MemberCommand.h"
#include "RatioReporter.h"

namespace {

struct Callee {
  virtual ~Callee() = default;
  virtual void Add(float v) = 0;
};

struct Target final : Callee {
  float sum = 0;
  void Add(float v) override { sum += v; }
  void AddNamed(float v) { sum += v; }
};

Callee* MakeTarget();  // out of line, so the virtual call is not devirtualised
Target gTarget;
Callee* MakeTarget() { return &gTarget; }

void VirtualCall(benchmark::State& state) {
  Callee* callee = MakeTarget();
  benchmark::DoNotOptimize(callee);
  float v = 1.5f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(v);
    callee->Add(v);
  }
  benchmark::DoNotOptimize(gTarget.sum);
}

void NamedCallBoundMethod(benchmark::State& state) {
  DREV::BoundFunction* f = DREV::BindMethod(&Target::AddNamed);
  void* target = &gTarget;
  benchmark::DoNotOptimize(target);
  float v = 1.5f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(v);
    DREV::ArgumentCursor args = DREV::ArgumentBuffer::AcquireWith(v);
    f->Invoke(target, args);
  }
  benchmark::DoNotOptimize(gTarget.sum);
  f->Destroy();
}

void NamedCallStringArgument(benchmark::State& state) {
  DREV::BoundFunction* f = DREV::BindMethod(&Target::AddNamed);
  void* target = &gTarget;
  for (auto _ : state) {
    DREV::ArgumentCursor args = DREV::ArgumentBuffer::AcquireWith("Hit");
    benchmark::DoNotOptimize(f->Invoke(target, args));  // a mismatch: packing and the check only
  }
  f->Destroy();
}

void ConsoleLineDispatch(benchmark::State& state) {
  DREV::Console console;
  console.AddCommand("Add", DREV::MakeCommand(&gTarget, &Target::AddNamed), "adds");
  const std::string line = "add 1.5";
  for (auto _ : state) console.Execute(line);
  benchmark::DoNotOptimize(gTarget.sum);
}

}  // namespace

BENCHMARK(VirtualCall);
BENCHMARK(NamedCallBoundMethod);
BENCHMARK(NamedCallStringArgument);
BENCHMARK(ConsoleLineDispatch);

int main(int argc, char** argv) {
  DREV::ArgumentBuffer::Allocate(DREV::kInitialArgumentBlocks);
  benchmark::Initialize(&argc, argv);
  benchtools::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ref = reporter.ns.find("VirtualCall");
  if (ref != reporter.ns.end() && ref->second > 0) {
    std::printf("\nReference: plain virtual call %.2f ns\n", ref->second);
    for (const auto& [name, t] : reporter.ns) {
      if (name != ref->first)
        std::printf("%-26s %9.2f ns  %8.1fx the virtual call\n", name.c_str(), t, t / ref->second);
    }
  }
  benchmark::Shutdown();
  DREV::ArgumentBuffer::FreeAll();
  return 0;
}
