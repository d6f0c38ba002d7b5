// The value types and the conversions of D, driven by the table of cases in scripts/ScriptCases.lua.
#include <gtest/gtest.h>

#include "../CogTestSupport.h"
#include "../ScriptTestSupport.h"
#include "DREV/script/ScriptSystem.h"

namespace DREV {
namespace {

TEST(LuaValueTypes, ScriptCasesPass) {
  cogtest::CleanCogs clean;
  cogtest::MakeComposer(test::kCaseArchetype, {{cogtest::kProbeID, &cogtest::Probes()}});
  test::RegisterScriptTestCommands();
  ScriptSystem& scripts = ScriptSystem::Instance();
  scripts.Init();
  test::CaseResults().clear();
  test::CasesDone() = -1;

  ASSERT_TRUE(scripts.RunFile(DREV_SOURCE_DIR "/tests/DREV/scripts/ScriptCases.lua"));

  ASSERT_GT(test::CasesDone(), 0) << "the case table did not run to its end";
  EXPECT_EQ(int(test::CaseResults().size()), test::CasesDone());
  for (const test::CaseResult& r : test::CaseResults()) EXPECT_TRUE(r.passed) << r.name << ": " << r.detail;
  scripts.Close();
}

}  // namespace
}  // namespace DREV
