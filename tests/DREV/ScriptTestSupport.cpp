#include "ScriptTestSupport.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <fstream>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/call/rConfig.h"
#include "DREV/cog/CogCallArgs.h"
#include "DREV/cog/CogManager.h"
#include "DREV/console/Console.h"
#include "DREV/console/FreeCommand.h"
#include "DREV/math/Quat.h"
#include "DREV/math/Random.h"
#include "DREV/math/Vector3.h"
#include "DREV/script/ScriptSystem.h"

namespace DREV::test {

namespace {

uint32_t EchoUint(uint32_t v) { return v; }
int32_t EchoInt(int32_t v) { return v; }
float EchoFloat(float v) { return v; }
double EchoDouble(double v) { return v; }
uint8_t EchoByte(uint8_t v) { return v; }
bool EchoBool(bool v) { return v; }
std::string EchoString(std::string v) { return v; }
int32_t StringLength(std::string v) { return int32_t(v.size()); }
CogRef EchoCog(CogRef v) { return v; }
Vector3 EchoVector(Vector3 v) { return v; }
Quat EchoQuat(Quat v) { return v; }
Color EchoColor(Color v) { return v; }
rConfig EchoConfig(rConfig v) { return v; }
Quat FromDirection(Vector3 d) { return Quat::FromDirection(d); }
bool IsIdentity(Quat q) { return q.w == 1 && q.x == 0 && q.y == 0 && q.z == 0; }
int32_t Subtract(int32_t a, int32_t b) { return a - b; }
void NoResult(int32_t) {}
std::string Name() { return "inner name"; }
void Report(std::string text) { Reports().push_back(text); }
void CaseResultCommand(std::string name, bool passed, std::string detail) {
  CaseResults().push_back({name, passed, detail});
}
void CasesDoneCommand(int32_t n) { CasesDone() = n; }
void Seed(uint32_t seed) { SeedRandom(seed); }
Vector3 RandCone() {
  const float pi = float(2.0 * std::asin(1.0));
  return RandDirectionInConeRange(Vector3{0, 1, 0}, 0.3f * pi, 0.6f * pi);
}
// Cogs of the archetype the case table's test registers.
Cog* MakeCog() { return CogManager::Instance().Create(kCaseArchetype); }
void DeleteQueued() { CogManager::Instance().DestroyQueued(); }
void RestartScripts() { ScriptSystem::Instance().Restart(); }

}  // namespace

void RegisterScriptTestCommands() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  Console& c = Console::Instance();
  c.AddFunction("TestEchoUint", MakeCommand(&EchoUint));
  c.AddFunction("TestEchoInt", MakeCommand(&EchoInt));
  c.AddFunction("TestEchoFloat", MakeCommand(&EchoFloat));
  c.AddFunction("TestEchoDouble", MakeCommand(&EchoDouble));
  c.AddFunction("TestEchoByte", MakeCommand(&EchoByte));
  c.AddFunction("TestEchoBool", MakeCommand(&EchoBool));
  c.AddFunction("TestEchoString", MakeCommand(&EchoString));
  c.AddFunction("TestStringLength", MakeCommand(&StringLength));
  c.AddFunction("TestEchoCog", MakeCommand(&EchoCog));
  c.AddFunction("TestEchoVector", MakeCommand(&EchoVector));
  c.AddFunction("TestEchoQuat", MakeCommand(&EchoQuat));
  c.AddFunction("TestEchoColor", MakeCommand(&EchoColor));
  c.AddFunction("TestEchoConfig", MakeCommand(&EchoConfig));
  c.AddFunction("TestFromDirection", MakeCommand(&FromDirection));
  c.AddFunction("TestIsIdentity", MakeCommand(&IsIdentity));
  c.AddFunction("TestSubtract", MakeCommand(&Subtract));
  c.AddFunction("TestNoResult", MakeCommand(&NoResult));
  c.AddFunction("TestName", MakeCommand(&Name));
  c.AddFunction("TestReport", MakeCommand(&Report));
  c.AddFunction("TestCaseResult", MakeCommand(&CaseResultCommand));
  c.AddFunction("TestCasesDone", MakeCommand(&CasesDoneCommand));
  c.AddFunction("TestSeed", MakeCommand(&Seed));
  c.AddFunction("TestRandCone", MakeCommand(&RandCone));
  c.AddFunction("TestMakeCog", MakeCommand(&MakeCog));
  c.AddFunction("TestDeleteQueued", MakeCommand(&DeleteQueued));
  c.AddFunction("TestRestartScripts", MakeCommand(&RestartScripts));
}

std::vector<std::string>& Reports() {
  static std::vector<std::string> reports;
  return reports;
}

std::vector<CaseResult>& CaseResults() {
  static std::vector<CaseResult> results;
  return results;
}

int& CasesDone() {
  static int done = -1;
  return done;
}

LogWatch::LogWatch() {
  static int next = 0;
  mMarker = "-- log watch " + std::to_string(++next) + " --";
  Console::Instance().Log(mMarker, LOG_GENERAL);
}

std::vector<std::string> LogWatch::Lines() const {
  std::vector<std::string> out;
  bool seen = false;
  for (const ConsoleLine& line : Console::Instance().DisplayLines(Console::kDisplayLines)) {
    if (seen) out.push_back(line.message);
    if (line.message == mMarker) seen = true;
  }
  if (!seen) out.push_back("(the watch marker scrolled out of the display)");
  return out;
}

int LogWatch::Count(const std::string& prefix) const {
  int n = 0;
  for (const std::string& line : Lines()) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

TempFolder::TempFolder() {
  static std::atomic<int> next{0};
  mPath = std::filesystem::temp_directory_path() /
          ("drev_script_" + std::to_string(::getpid()) + "_" + std::to_string(next++));
  std::filesystem::create_directories(mPath);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(mPath, ec);
}

std::string TempFolder::Write(const std::string& relative, const std::string& text) const {
  std::filesystem::path p = mPath / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

}  // namespace DREV::test
