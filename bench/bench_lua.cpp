// Calls of a console command from Lua through D, against a bare Lua C function called the same
// way from a table in a plain state. Prints the cost ratio of the two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <lua.hpp>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/console/Console.h"
#include "DREV/console/FreeCommand.h"
#include "DREV/script/ScriptSystem.h"
#include "RatioReporter.h"

namespace {

// Both benchmarks run the same Lua loop of 1000 additions per iteration, so the cost of entering
// Lua is spread thin and the calls inside dominate. CommandThroughD registers BenchAdd with the
// console and loads its loop through ScriptSystem, while BareLuaFunction builds its own state and
// table. main divides the two times, which needs no scaling as the call counts match.
constexpr int kCallsPerIteration = 1000;

const char* kLoop = "function Loop(n) local s = 0 for i = 1, n do s = s + D.BenchAdd(i, 1) end return s end";
// Apart from the table name this must stay equal to kLoop, or the ratio would also measure the
// difference between the loops.
const char* kBareLoop = "function Loop(n) local s = 0 for i = 1, n do s = s + B.BenchAdd(i, 1) end return s end";

int32_t BenchAdd(int32_t a, int32_t b) { return a + b; }

int BareAdd(lua_State* L) {
  lua_pushnumber(L, lua_tonumber(L, 1) + lua_tonumber(L, 2));
  return 1;
}

void CommandThroughD(benchmark::State& state) {
  // The library may enter this function more than once; the command is added once per process,
  // while the script system is opened and closed on each entry.
  static bool registered = false;
  if (!registered) {
    registered = true;
    DREV::Console::Instance().AddFunction("BenchAdd", DREV::MakeCommand(&BenchAdd));
  }
  DREV::ScriptSystem& scripts = DREV::ScriptSystem::Instance();
  scripts.Init();
  std::filesystem::path file = std::filesystem::temp_directory_path() / "drev_bench_lua.lua";
  // The temporary stream closes at the end of this statement, so the text is on file before
  // RunFile reads it.
  std::ofstream(file) << kLoop;
  scripts.RunFile(file.string());
  std::filesystem::remove(file);
  for (auto _ : state) {
    DREV::ArgumentCursor args = DREV::ArgumentBuffer::AcquireWith(int32_t(kCallsPerIteration));
    benchmark::DoNotOptimize(scripts.CallFunction("Loop", args));
  }
  state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
  scripts.Close();
}

void BareLuaFunction(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_newtable(L);
  lua_pushcfunction(L, BareAdd);
  // setfield pops the function and leaves the table on top, which setglobal then pops as B.
  lua_setfield(L, -2, "BenchAdd");
  lua_setglobal(L, "B");
  luaL_dostring(L, kBareLoop);
  for (auto _ : state) {
    lua_getglobal(L, "Loop");
    lua_pushnumber(L, kCallsPerIteration);
    // The call pops the function and its argument and keeps no results, so the stack does not grow
    // from one iteration to the next.
    benchmark::DoNotOptimize(lua_pcall(L, 1, 0, 0));
  }
  state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
  lua_close(L);
}

BENCHMARK(CommandThroughD);
BENCHMARK(BareLuaFunction);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchtools::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto d = reporter.ns.find("CommandThroughD");
  auto bare = reporter.ns.find("BareLuaFunction");
  if (d != reporter.ns.end() && bare != reporter.ns.end() && bare->second > 0) {
    std::printf("Lua call of a console command through D / bare Lua C function: %.2fx\n", d->second / bare->second);
  }
  benchmark::Shutdown();
  return 0;
}
