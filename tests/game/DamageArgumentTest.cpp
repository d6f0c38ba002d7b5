// The damage record and enumeration arguments through the named-function table and through Lua.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "DREV/call/EnumArgument.h"
#include "DREV/call/RecordLayouts.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/console/FreeCommand.h"
#include "DREV/script/ScriptSystem.h"
#include "GameTestSupport.h"
#include "common/TempDir.h"
#include "game/core/DamageInfo.h"

namespace DREV {
namespace {

// The factory's bindings, the composer and GetCompID have to agree on this ID, because SetUp finds
// the component by it.
constexpr uint32_t kTargetID = 9;  // unused in the CompID list

// The values leave a gap, so a 3 that arrives must have been carried as a number and not as a
// position in the list.
enum class TestState : int32_t { Idle = 0, Walking = 3 };

// Stands in for whatever receives "Damage", "ChangeState" and "ChangeEffect".
class Target : public Component {
 public:
  std::string GetTypeName() const override { return "Target"; }
  int GetCompID() const override { return kTargetID; }
  void Serialize(Stream& s) override { Component::Serialize(s); }

  // Keeps the record and counts the call, so a test can tell a refused call from one that arrived
  // with unchanged values.
  void Damage(DamageInfo d) {
    last = d;
    ++damaged;
  }
  DamageInfo LastDamage() const { return last; }
  void ChangeState(TestState s) { state = s; }
  TestState GetState() const { return state; }
  // EnumArg carries an enumeration's number without its type; the method takes the plain value
  // out.
  void ChangeEffect(EnumArg e, float duration) {
    effect = e.value;
    effectDuration = duration;
  }

  DamageInfo last;
  int damaged = 0;
  TestState state = TestState::Idle;
  int32_t effect = 0;
  float effectDuration = 0;
};

// Gives the methods the names by which CallFunction and the scripts reach them. A name and its
// method's parameter types together decide whether a call is accepted.
class TargetFactory : public TypedComponentFactory<Target> {
 public:
  void RegisterFunctions(Archetype& a) override {
    a.AddFunction("Damage", BindComponentMethod(kTargetID, &Target::Damage));
    a.AddFunction("LastDamage", BindComponentMethod(kTargetID, &Target::LastDamage));
    a.AddFunction("ChangeState", BindComponentMethod(kTargetID, &Target::ChangeState));
    a.AddFunction("GetState", BindComponentMethod(kTargetID, &Target::GetState));
    a.AddFunction("ChangeEffect", BindComponentMethod(kTargetID, &Target::ChangeEffect));
  }
};

// Kept outside the fixture because Report is a free function bound to a console command and can't
// reach a test's members.
std::vector<std::string>& Reports() {
  static std::vector<std::string> reports;
  return reports;
}
void Report(std::string text) { Reports().push_back(std::move(text)); }

class DamageArgumentTest : public gametest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // Static, so the address given to the composer stays good after this test's fixture is gone.
    static TargetFactory factory;
    // The comma expression adds the command and then yields true, so the command is added once in
    // the process however many tests run.
    static bool once = (Console::Instance().AddCommand("DamageTestReport", MakeCommand(&Report), ""), true);
    (void)once;
    auto* c = new CogComposer;
    c->SetName("DamageTarget");
    c->AddComponent(kTargetID, &factory);
    CogManager::Instance().RegisterArchetype("DamageTarget", c);
    RegisterDamageInfoArgument();
    // The archetype must be registered before a cog can be made from its name.
    cog = CogManager::Instance().Create("DamageTarget");
    ASSERT_NE(cog, nullptr);
    target = static_cast<Target*>(cog->GetComponent(kTargetID));
    // The script state has to exist before the cog can be set in it as T, the name used in the
    // script texts below.
    scripts.Init();
    scripts.SetGlobalCog("T", cog);
    // The list outlives each test, so it is emptied here.
    Reports().clear();
  }
  // Scripts are closed before the base fixture is torn down, the reverse of SetUp, since they hold
  // the cog as a global.
  void TearDown() override {
    scripts.Close();
    GameFixture::TearDown();
  }
  // The unnamed ofstream is destroyed at the end of its statement, so the text is fully on disk
  // before RunFile opens it.
  bool Run(const std::string& text) {
    std::string path = dir.File("case.lua");
    std::ofstream(path) << text;
    return scripts.RunFile(path);
  }

  drevtest::TempDir dir;
  ScriptSystem& scripts = ScriptSystem::Instance();
  Cog* cog = nullptr;
  Target* target = nullptr;
};

TEST_F(DamageArgumentTest, SignaturesUseTheSizeCodes) {
  EXPECT_EQ(SignatureOf<DamageInfo>(), 12u);
  EXPECT_EQ(SignatureOf<TestState>(), 4u);
  // One byte for each argument, the first lowest: 04 is the enumeration, the same code as
  // TestState above, and 66 the float.
  EXPECT_EQ((SignatureOf<EnumArg, float>()), 0x6604u);
  const RecordLayout* layout = FindRecordLayout(kDamageInfoCode);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->Width(), kDamageInfoSize);
}

// Follows values through the buffer in both directions: arguments packed, called by name and
// unpacked by the method, then a result packed by the call and popped here.
TEST_F(DamageArgumentTest, RoundTripsThroughTheNamedFunctionTable) {
  ArgumentCursor args = ArgumentBuffer::AcquireWith(DamageInfo{42, -12.5f, kDamageTrap});
  EXPECT_EQ(args.TypeWord(), 12u);
  // The packed form: SourceID, Amount, Cause back to back.
  int32_t id = 0;
  float amount = 0;
  // Copied out with memcpy because the data are plain bytes, which needn't be aligned for an int
  // or a float.
  std::memcpy(&id, args.Buffer()->data, 4);
  std::memcpy(&amount, args.Buffer()->data + 4, 4);
  EXPECT_EQ(id, 42);
  EXPECT_EQ(amount, -12.5f);
  cog->CallFunction("Damage", args);
  EXPECT_EQ(target->damaged, 1);
  EXPECT_EQ(target->last.SourceID, 42);
  EXPECT_EQ(target->last.Amount, -12.5f);
  EXPECT_EQ(target->last.Cause, kDamageTrap);

  // An empty buffer, as LastDamage takes no arguments; the call leaves its result in the same
  // buffer.
  args = ArgumentBuffer::Acquire();
  cog->CallFunction("LastDamage", args);
  ASSERT_EQ(args.TypeWord(), 12u);
  // Back to the first value, so that Pop reads the result from its beginning.
  args.SeekStart();
  DamageInfo back = args.Pop<DamageInfo>();
  EXPECT_EQ(back.SourceID, 42);
  EXPECT_EQ(back.Cause, kDamageTrap);

  args = ArgumentBuffer::AcquireWith(TestState::Walking);
  cog->CallFunction("ChangeState", args);
  EXPECT_EQ(target->state, TestState::Walking);
  args = ArgumentBuffer::AcquireWith(EnumArg{5}, 2.0f);
  cog->CallFunction("ChangeEffect", args);
  EXPECT_EQ(target->effect, 5);
  EXPECT_EQ(target->effectDuration, 2.0f);
  // An int is no enumeration: the signatures differ.
  args = ArgumentBuffer::AcquireWith(int32_t(3), 2.0f);
  // The call is refused without an error to the caller, so effect still holds the 5 from before
  // and not 3.
  cog->CallFunction("ChangeEffect", args);
  EXPECT_EQ(target->effect, 5);
}

TEST_F(DamageArgumentTest, LuaValuesForRecordsAndEnumerations) {
  struct Case {
    const char* call;
    const char* reached;  // what the target saw, empty when the call was refused
    const char* logged;   // the report, empty when none
  };
  // A field is looked up by name first and then by position. In {Amount = -1, 3, 0, 4} the
  // positions give 3, 0 and 4, but the named Amount wins over the 0, so the target sees 3, -1 and
  // 4. 2^40 is a whole number but doesn't fit an int.
  const Case cases[] = {
      {"T.Damage({SourceID = 7, Amount = -2.5, Cause = 2})", "7 -2.5 2", ""},
      {"T.Damage({8, 1.5, 6})", "8 1.5 6", ""},
      {"T.Damage({Amount = -1, 3, 0, 4})", "3 -1 4", ""},
      {"T.Damage({SourceID = 7, Amount = -2.5})", "", "Invalid Script Argument: Damage argument 1 has no field Cause"},
      {"T.Damage(5)", "", "Invalid Script Argument: Damage argument 1 is not a DamageInfo table"},
      {"T.Damage()", "", "Invalid Script Argument: Damage argument 1 is not a DamageInfo table"},
      {"T.Damage({SourceID = 'x', Amount = 1, Cause = 0})", "",
       "Invalid Script Argument: Damage argument 1 field SourceID is not a number"},
      {"T.Damage({SourceID = 1.5, Amount = 1, Cause = 0})", "",
       "Invalid Script Argument: Damage argument 1 field SourceID is not a whole number in the int range"},
      {"T.Damage({SourceID = 1, Amount = 1, Cause = 2^40})", "",
       "Invalid Script Argument: Damage argument 1 field Cause is not a whole number in the int range"},
      {"T.ChangeState(3)", "state 3", ""},
      {"T.ChangeState('3')", "", "Invalid Script Argument: ChangeState argument 1 is not a number"},
      {"T.ChangeState(2.5)", "",
       "Invalid Script Argument: ChangeState argument 1 is not a whole number in the int range"},
      {"T.ChangeEffect(4, 1.5)", "effect 4 1.5", ""},
      {"T.ChangeEffect(nil, 1.5)", "", "Invalid Script Argument: ChangeEffect argument 1 is not a number"},
  };
  // The target is set to values that mean "not called" before each case: no damage counted, Idle,
  // and an effect of -1, which none of the cases pass.
  for (const Case& c : cases) {
    target->damaged = 0;
    target->state = TestState::Idle;
    target->effect = -1;
    // A state of its own: each message is reported once a state.
    scripts.Init();
    scripts.SetGlobalCog("T", cog);
    // Made after Init, so it watches only what the script run itself logs.
    gametest::LogSpy log;
    // Twice: a refused call is reported once.
    ASSERT_TRUE(Run(std::string(c.call) + " " + c.call)) << c.call;
    // Built from whichever of the three marks changed; it stays empty when the call was refused,
    // which is what the table expects there.
    std::string reached;
    if (target->damaged) {
      reached = std::to_string(target->last.SourceID) + " " + ToString(target->last.Amount) + " " +
                std::to_string(target->last.Cause);
      // The script holds the call twice, so an accepted one must arrive twice.
      EXPECT_EQ(target->damaged, 2) << c.call;
    } else if (target->state != TestState::Idle) {
      reached = "state " + std::to_string(int(target->state));
    } else if (target->effect != -1) {
      reached = "effect " + std::to_string(target->effect) + " " + ToString(target->effectDuration);
    }
    EXPECT_EQ(reached, c.reached) << c.call;
    // The general text is counted first and then the exact one, so a second message with other
    // wording would also fail.
    EXPECT_EQ(log.CountContaining("Invalid Script Argument"), *c.logged ? 1 : 0) << c.call;
    if (*c.logged) { EXPECT_EQ(log.CountContaining(c.logged), 1) << c.call; }
  }
}

// The last statement of the script feeds the returned table straight back into Damage, so a result
// must be usable as an argument without any change.
TEST_F(DamageArgumentTest, ResultsReachLuaAsTableAndNumber) {
  target->last = DamageInfo{11, -4.25f, kDamageExplosionDefault};
  target->state = TestState::Walking;
  ASSERT_TRUE(
      Run("local d = T.LastDamage() "
          "D.DamageTestReport(type(d) .. ' ' .. d.SourceID .. ' ' .. d.Amount .. ' ' .. d.Cause) "
          "D.DamageTestReport(type(T.GetState()) .. ' ' .. T.GetState()) "
          "T.Damage(T.LastDamage())"));
  // The 9 is the number of kDamageExplosionDefault and the 3 that of Walking: scripts see
  // enumerations as plain numbers.
  EXPECT_EQ(Reports(), (std::vector<std::string>{"table 11 -4.25 9", "number 3"}));
  EXPECT_EQ(target->damaged, 1);
  EXPECT_EQ(target->last.SourceID, 11);
}

// The opposite direction: the script only defines OnDamage, and the call comes from C++ with a
// packed record that has to be turned into a table with named fields.
TEST_F(DamageArgumentTest, ARecordPassedToALuaFunctionArrivesAsATable) {
  ASSERT_TRUE(Run("function OnDamage(d) D.DamageTestReport(d.SourceID .. ' ' .. d.Amount .. ' ' .. d.Cause) end"));
  ArgumentCursor args = ArgumentBuffer::AcquireWith(DamageInfo{3, 0.5f, kDamageSuicide});
  EXPECT_TRUE(scripts.CallFunction("OnDamage", args));
  EXPECT_EQ(Reports(), (std::vector<std::string>{"3 0.5 5"}));
}

}  // namespace
}  // namespace DREV
