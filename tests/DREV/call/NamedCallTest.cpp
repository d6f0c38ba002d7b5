// Named calls on cogs: lookup by exact name, the signature check and multicast.
#include <gtest/gtest.h>

#include "../CogTestSupport.h"
#include "DREV/cog/BoundCogFunction.h"
#include "DREV/cog/CogHooks.h"

using namespace DREV;
using namespace cogtest;

namespace {

// Compared with the logged text, so the spelling here has to stay the same as in the message.
const char* kMismatch = "Simulated Virtual Function Paramater Hash Failure";

struct CallCase {
  const char* name;
  int args;  // 0: none, 1: one text, 2: a text and an int
  bool called;
  int mismatchLogs;
};

// The cast is unchecked: the cog must come from a composer that has a Probe under kProbeID.
Probe* ProbeOf(Cog* c) { return static_cast<Probe*>(c->GetComponent(kProbeID)); }

}  // namespace

TEST(NamedCall, NameAndSignatureDecideWhetherTheFunctionRuns) {
  CleanCogs clean;
  MakeComposer("NCProbe", {{kProbeID, &Probes()}});
  const CallCase cases[] = {
      {"SetText", 1, true, 0},         {"settext", 1, false, 0},  // names are case-sensitive: unknown, silent
      {"NoSuchFunction", 1, false, 0}, {"SetText", 2, false, 1},  // an extra value never matches
      {"SetText", 0, false, 1},  // an empty buffer reaches only parameterless functions
  };
  for (const CallCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.args));
    // A new cog for each case, so that a text set by an earlier successful call cannot be mistaken
    // for this one's.
    Cog* cog = CogManager::Instance().Create("NCProbe");
    LogSpy log;
    ArgumentCursor args = ArgumentBuffer::Acquire();
    if (c.args >= 1) args.Push(std::string("hello"));
    // Runs in addition to the push above, so 2 gives a text followed by an int.
    if (c.args >= 2) args.Push(int32_t(3));
    cog->CallFunction(c.name, args);
    args.Release();
    EXPECT_EQ(ProbeOf(cog)->Text == "hello", c.called);
    EXPECT_EQ(log.Count(kMismatch), c.mismatchLogs);
    // The total equals the mismatches, so no other line was logged: an unknown name leaves no
    // trace at all.
    EXPECT_EQ(log.Size(), size_t(c.mismatchLogs));
    if (c.mismatchLogs) { EXPECT_TRUE(log.Has(kMismatch, LOG_ERROR)); }
  }
}

TEST(NamedCall, NoArgsCallReportsMismatchForFunctionWithParameters) {
  CleanCogs clean;
  MakeComposer("NCNoArgs", {{kProbeID, &Probes()}});
  Cog* cog = CogManager::Instance().Create("NCNoArgs");
  LogSpy log;
  // A call without a buffer goes through the same signature check: SetText wants a text, so the
  // mismatch is logged and the member keeps the value it started with.
  cog->CallFunctionNoArgs("SetText");
  EXPECT_EQ(log.Count(kMismatch), 1);
  EXPECT_EQ(ProbeOf(cog)->Text, "probe");
}

TEST(NamedCall, ResultIsLeftInTheCallersBuffer) {
  CleanCogs clean;
  MakeComposer("NCResult", {{kProbeID, &Probes()}});
  Cog* cog = CogManager::Instance().Create("NCResult");
  ProbeOf(cog)->Value = 42;
  // The block goes in empty because GetValue has no parameters, and comes back holding one int.
  // The caller has to seek to the start before reading it.
  ArgumentCursor args = ArgumentBuffer::Acquire();
  cog->CallFunction("GetValue", args);
  ASSERT_EQ(args.Count(), 1u);
  EXPECT_EQ(args.TypeAt(0), TYPE_INT);
  args.SeekStart();
  EXPECT_EQ(args.Pop<int32_t>(), 42);
}

TEST(NamedCall, MulticastCallsEveryBindingInOrderWithTheSameText) {
  CleanCogs clean;
  // Both components bind SetText. The expected events follow the order in which they are listed
  // here.
  MakeComposer("NCMulti", {{kProbeID, &Probes()}, {kEchoID, &Echoes()}});
  Cog* cog = CogManager::Instance().Create("NCMulti");
  // The event list is shared between tests, so entries left by earlier ones are dropped first.
  Events().clear();
  ArgumentCursor args = ArgumentBuffer::AcquireWith(std::string("boom"));
  cog->CallFunction("SetText", args);
  args.Release();
  EXPECT_EQ(Events(), (std::vector<std::string>{"Probe.SetText boom", "Echo.SetText boom"}));
}

TEST(NamedCall, MappedFunctionIgnoredWhereAComponentBoundTheName) {
  CleanCogs clean;
  CogManager& m = CogManager::Instance();
  // Has to come before the lookups below, which find the functions by their registered names.
  m.RegisterTestFunctions();
  auto* c = MakeComposer("NCMapped", {{kProbeID, &Probes()}});
  // The Probe was added first and has already bound SetText, so this mapping is ignored. With the
  // opposite order both stay bound, as the test of a component binding after a mapped one shows.
  c->AddMappedFunction("SetText", m.FindMappedFunction("TestFunc"));
  c->AddMappedFunction("Fire", m.FindMappedFunction("TestFunc"));
  c->AddMappedFunction("Fire", m.FindMappedFunction("TestDestroy"));  // first binding kept
  Cog* cog = m.Create("NCMapped");
  LogSpy log;
  cog->CallFunctionNoArgs("Fire");
  EXPECT_EQ(log.Count("Test Func Fired"), 1);
  EXPECT_EQ(log.Count("Destroyed"), 0);
  ArgumentCursor args = ArgumentBuffer::AcquireWith(std::string("kept"));
  cog->CallFunction("SetText", args);
  // Had the mapping replaced the member, its signature without parameters would have refused the
  // text.
  EXPECT_EQ(ProbeOf(cog)->Text, "kept");
}

TEST(NamedCall, ConstructRunsOnInitAndDeathQueuesTheCog) {
  CleanCogs clean;
  CogManager& m = CogManager::Instance();
  m.RegisterTestFunctions();
  auto* c = MakeComposer("NCLife", {{kProbeID, &Probes()}});
  c->AddMappedFunction("Construct", m.FindMappedFunction("TestConstruct"));
  c->AddMappedFunction("Die", m.FindMappedFunction("Death"));
  LogSpy log;
  // Allocate only builds the cog. Attaching the components and calling Construct wait for Init,
  // which the two zero checks confirm.
  Cog* cog = m.Allocate("NCLife");
  EXPECT_EQ(log.Count("Constructed"), 0);
  EXPECT_EQ(ProbeOf(cog)->attaches, 0);
  cog->Init();
  cog->Init();  // attaches and constructs once
  EXPECT_EQ(log.Count("Constructed"), 1);
  EXPECT_EQ(ProbeOf(cog)->attaches, 1);
  cog->CallFunctionNoArgs("Die");
  // Death puts the cog in the queue; removing it is left to a later DestroyQueued.
  EXPECT_EQ(m.GetQueuedCount(), 1u);
}

TEST(NamedCall, CogArgumentTravelsAsIDAndIsNullWhenGone) {
  CleanCogs clean;
  CogManager& m = CogManager::Instance();
  // Look is a static function of a local class and cannot reach ordinary local variables, so what
  // it saw is passed out through statics.
  static Cog* seen;
  static bool called;
  struct F {
    // The first parameter is the cog the function is called on and takes no place in the
    // arguments; only the second is unpacked from the block.
    static void Look(Cog*, Cog* other) {
      called = true;
      seen = other;
    }
  };
  auto* c = MakeComposer("NCCogArg", {});
  c->AddFunction("Look", BindCogFunction(&F::Look));
  Cog* a = m.Create("NCCogArg");
  Cog* b = m.Create("NCCogArg");
  ArgumentCursor args = ArgumentBuffer::AcquireWith(b);
  EXPECT_EQ(args.TypeAt(0), TYPE_COG);
  a->CallFunction("Look", args);
  EXPECT_TRUE(called);
  EXPECT_EQ(seen, b);
  // Packed while b is alive. The block holds its ID and not its address, so it can outlast the cog
  // without pointing at freed memory.
  ArgumentCursor later = ArgumentBuffer::AcquireWith(b);
  b->Destroy();
  m.DestroyQueued();
  called = false;
  a->CallFunction("Look", later);
  // The call still goes through and passes null in place of the missing cog, so a function with a
  // cog parameter has to be ready for null.
  EXPECT_TRUE(called);
  EXPECT_EQ(seen, nullptr);
}

TEST(NamedCall, AutoFireAddsItsTimedMessageOncePerCog) {
  CleanCogs clean;
  CogManager& m = CogManager::Instance();
  m.RegisterTestFunctions();
  // Stands in for a timer: it records which cog asked and checks each request for no interval, no
  // repeat and the message AutoFire.
  struct Timed : CogHooks {
    std::vector<uint32_t> added;
    void AddTimedMessage(uint32_t id, uint32_t interval, const std::string& msg, uint32_t repeat) override {
      EXPECT_EQ(interval, 0u);
      EXPECT_EQ(msg, "AutoFire");
      EXPECT_EQ(repeat, 0u);
      added.push_back(id);
    }
  } hooks;
  m.SetHooks(&hooks);
  auto* c = MakeComposer("NCAuto", {});
  c->AddMappedFunction("AutoFire", m.FindMappedFunction("AutoFire"));
  Cog* a = m.Create("NCAuto");
  Cog* b = m.Create("NCAuto");
  // Four calls leave a single entry for a, while b still gets its own, so the once-only rule is
  // kept per cog.
  for (int turn = 0; turn < 4; ++turn) a->CallFunctionNoArgs("AutoFire");
  b->CallFunctionNoArgs("AutoFire");
  EXPECT_EQ(hooks.added, (std::vector<uint32_t>{a->GetID(), b->GetID()}));
  // After a restart the new cog 1 may set up its own message.
  m.DestroyAll();
  m.Create("NCAuto")->CallFunctionNoArgs("AutoFire");
  EXPECT_EQ(hooks.added.size(), 3u);
  // The manager holds a pointer to the local hooks object, which must be withdrawn before the
  // object goes out of scope.
  m.SetHooks(nullptr);
}

TEST(NamedCall, ComponentBindingAfterAMappedOneCallsBothAndFreesOnlyItsOwn) {
  CleanCogs clean;
  CogManager& m = CogManager::Instance();
  m.RegisterTestFunctions();
  BoundFunction* mapped = m.FindMappedFunction("TestFunc");
  {
    // A local composer, to control the order: the mapped function takes the name first, and the
    // components then add their bindings to it.
    CogComposer composer;
    composer.SetName("NCLocal");
    composer.AddMappedFunction("SetText", mapped);
    composer.AddComponent(kProbeID, &Probes());  // binds "SetText" as well
    composer.AddComponent(kEchoID, &Echoes());   // and once more
    Cog* cog = composer.CreateCog(500);
    cog->Init();
    Events().clear();
    LogSpy log;
    // The first binding (no parameters) decides the signature of the name.
    cog->CallFunctionNoArgs("SetText");
    EXPECT_EQ(log.Count("Test Func Fired"), 1);
    EXPECT_TRUE(Events().empty());  // the text members are not called with no text
    // Deleted by hand inside the scope, so that the checks below run after both the cog and its
    // composer are gone. Deleting may free the bindings the components made but not the mapped
    // one.
    delete cog;
  }
  // The mapped function still belongs to the manager and still works.
  EXPECT_EQ(m.FindMappedFunction("TestFunc"), mapped);
  // Reads through the pointer, which would be invalid if the cog had freed a function it does not
  // own.
  EXPECT_EQ(mapped->ParamHash(), 0u);
}
