// Cogs as script values: methods are the cog's named functions, and a value outlives its cog safely.
#include <gtest/gtest.h>

#include "../CogTestSupport.h"
#include "../ScriptTestSupport.h"
#include "DREV/cog/CogHooks.h"
#include "DREV/script/ScriptSystem.h"

namespace DREV {
namespace {

using cogtest::kProbeID;
using cogtest::Probe;
using test::Reports;

// Every test starts with an open script state in which the global Probe stands for a fresh cog.
// The member clean is declared first, so it is built before the other members and destroyed after
// them, and TearDown has closed the scripts by then.
class ScriptCogTest : public ::testing::Test {
 protected:
  // The order matters: a closed script state ignores new globals, so Init comes before
  // SetGlobalCog. Reports are cleared after Init, so a test counts only what its own scripts
  // report.
  void SetUp() override {
    test::RegisterScriptTestCommands();
    cogtest::MakeComposer("ScriptProbe", {{kProbeID, &cogtest::Probes()}});
    scripts.Init();
    Reports().clear();
    cog = CogManager::Instance().Create("ScriptProbe");
    ASSERT_NE(cog, nullptr);
    scripts.SetGlobalCog("Probe", cog);
  }
  void TearDown() override { scripts.Close(); }
  bool Run(const std::string& text) { return scripts.RunFile(folder.Write("cog.lua", text)); }
  // The cast is unchecked, so it holds only for cogs made from the ScriptProbe archetype, where
  // kProbeID is registered as a Probe.
  Probe* ProbeOf(Cog* c) { return static_cast<Probe*>(c->GetComponent(kProbeID)); }

  cogtest::CleanCogs clean;
  ScriptSystem& scripts = ScriptSystem::Instance();
  test::TempFolder folder;
  Cog* cog = nullptr;
};

// In Lua, select('#', ...) counts the values a call returned. An unknown function and a name in
// the wrong case both give 0 values and raise no error, otherwise Run would fail.
TEST_F(ScriptCogTest, MethodsAreTheNamedFunctions) {
  ASSERT_TRUE(
      Run("Probe.SetText('from a script')"
          "D.TestReport(tostring(Probe.GetValue()))"
          "D.TestReport(tostring(Probe.IsValid()) .. ' ' .. Probe.GetID() .. ' ' .. tostring(Probe))"
          "D.TestReport(tostring(select('#', Probe.NoSuchFunction(1))))"
          "D.TestReport(tostring(select('#', Probe.settext('names keep their case'))))"));
  // The later settext call did not overwrite the text, so function names on a cog are matched by
  // case.
  EXPECT_EQ(ProbeOf(cog)->Text, "from a script");
  std::vector<std::string> expected = {"7", "true " + std::to_string(cog->GetID()) + " Drev Cog", "0", "0"};
  EXPECT_EQ(Reports(), expected);
}

// Lua looks up Probe.SetText first, then looks up and calls Other.GetValue, and only then calls
// SetText. Each looked-up function must therefore remember its own cog; one shared current cog
// would send the text to other.
TEST_F(ScriptCogTest, EachLookupCallsItsOwnCog) {
  Cog* other = CogManager::Instance().Create("ScriptProbe");
  ProbeOf(other)->Value = 42;
  scripts.SetGlobalCog("Other", other);
  ASSERT_TRUE(Run("Probe.SetText(Other.GetValue())"));
  EXPECT_EQ(ProbeOf(cog)->Text, "42");
  EXPECT_EQ(ProbeOf(other)->Text, "probe");
}

TEST_F(ScriptCogTest, CogsCrossToCommandsAsTheirID) {
  ASSERT_TRUE(Run("local c = D.TestEchoCog(Probe) D.TestReport(c.GetID() .. ' ' .. tostring(c.IsValid()))"));
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], std::to_string(cog->GetID()) + " true");
}

TEST_F(ScriptCogTest, DestroyQueuesTheCogForTheEndOfTheTurn) {
  ASSERT_TRUE(Run("Probe.Destroy() D.TestReport(tostring(Probe.IsValid()))"));
  EXPECT_EQ(CogManager::Instance().GetQueuedCount(), 1u);
  EXPECT_EQ(CogManager::Instance().AccessCog(cog->GetID()), cog);
  // From here on the pointer cog must not be used, while the script's Probe value still answers
  // IsValid with false.
  CogManager::Instance().DestroyQueued();
  ASSERT_TRUE(Run("D.TestReport(tostring(Probe.IsValid()))"));
  std::vector<std::string> expected = {"true", "false"};
  EXPECT_EQ(Reports(), expected);
}

// The engine forwards the cog manager's name globals to the script system like this.
class ScriptGlobalsHooks : public CogHooks {
 public:
  void SetGlobalCog(const std::string& name, uint32_t cogID) override {
    ScriptSystem::Instance().SetGlobalCogID(name, cogID);
  }
  void ClearGlobal(const std::string& name) override { ScriptSystem::Instance().ClearGlobal(name); }
};

TEST_F(ScriptCogTest, NamedCogsByGetCogNameAndAsGlobals) {
  ScriptGlobalsHooks hooks;
  CogManager::Instance().SetHooks(&hooks);
  // Allocate instead of Create leaves room to set the name before Init. The hooks are already
  // installed, so the manager's name global reaches the script state.
  Cog* named = CogManager::Instance().Allocate("ScriptProbe");
  ASSERT_NE(named, nullptr);
  named->SetName("ScriptNamed");
  named->Init();
  ASSERT_TRUE(
      Run("D.TestReport(tostring(D.GetCogName('ScriptNamed').IsValid()) .. ' ' .. "
          "tostring(D.GetCogName('Nobody').IsValid()) .. ' ' .. tostring(ScriptNamed.IsValid()) .. ' ' .. "
          "tostring(D.AccessCog(ScriptNamed.GetID()).GetID() == ScriptNamed.GetID()))"));
  named->Destroy();
  CogManager::Instance().DestroyQueued();
  ASSERT_TRUE(Run("D.TestReport(tostring(ScriptNamed))"));
  // The manager is a singleton and the hooks object is local, so the pointer is withdrawn before
  // the object goes out of scope.
  CogManager::Instance().SetHooks(nullptr);
  std::vector<std::string> expected = {"true false true true", "nil"};
  EXPECT_EQ(Reports(), expected);
}

// A cleared global is nil, but a global set from a null cog is still a cog value that answers
// IsValid with false. Indexing nil would raise an error and make Run fail.
TEST_F(ScriptCogTest, ClearedGlobalIsNil) {
  scripts.ClearGlobal("Probe");
  scripts.SetGlobalCog("NoCog", nullptr);
  ASSERT_TRUE(Run("D.TestReport(tostring(Probe) .. ' ' .. tostring(NoCog.IsValid()))"));
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "nil false");
}

}  // namespace
}  // namespace DREV
