// Call groups: members by ID, dead members dropped, every member given the caller's arguments.
#include <gtest/gtest.h>

#include "../CogTestSupport.h"
#include "DREV/cog/BoundCogFunction.h"
#include "DREV/cog/CallGroups.h"

using namespace DREV;
using namespace cogtest;

TEST(CallGroup, DeadMemberIsSkippedAndDropped) {
  CleanCogs clean;
  CogManager& m = CogManager::Instance();
  MakeComposer("CGProbe", {{kProbeID, &Probes()}});
  std::vector<Cog*> cogs;
  for (int i = 0; i < 5; ++i) cogs.push_back(m.Create("CGProbe"));
  CallGroups groups;
  // IDs count from 1, so index 4 is ID 5. The member that will die has the lower ID 3 and comes
  // first in the ordered set, so the call has to get past it to reach the live one.
  cogs[4]->JoinCallGroup(groups, "Game");  // ID 5
  cogs[2]->JoinCallGroup(groups, "Game");  // ID 3
  cogs[2]->Destroy();
  // Destroy only queues the cog. Once the queue has run, ID 3 stays in the group but no longer
  // leads to a cog.
  m.DestroyQueued();
  Events().clear();
  ArgumentCursor args = ArgumentBuffer::AcquireWith(std::string("hi"));
  groups.CallFunction("Game", "SetText", args);
  EXPECT_EQ(Events(), std::vector<std::string>{"Probe.SetText hi"});
  // Nothing removed ID 3 explicitly; the call itself dropped it.
  EXPECT_EQ(*groups.Find("Game"), std::set<uint32_t>{5});
}

TEST(CallGroup, EveryMemberGetsTheOriginalArgumentsInIDOrder) {
  CleanCogs clean;
  CogManager& m = CogManager::Instance();
  MakeComposer("CGArgs", {{kProbeID, &Probes()}});
  Cog* a = m.Create("CGArgs");
  Cog* b = m.Create("CGArgs");
  Cog* c = m.Create("CGArgs");
  CallGroups groups;
  // Joined out of order on purpose for the set, which sorts by ID: the members are kept as a, b,
  // c.
  c->JoinCallGroup(groups, "All");
  a->JoinCallGroup(groups, "All");
  b->JoinCallGroup(groups, "All");
  static_cast<Probe*>(a->GetComponent(kProbeID))->Text = "a";
  static_cast<Probe*>(b->GetComponent(kProbeID))->Text = "b";
  static_cast<Probe*>(c->GetComponent(kProbeID))->Text = "c";
  Events().clear();
  LogSpy log;
  ArgumentCursor args = ArgumentBuffer::AcquireWith(std::string("go"));
  groups.CallFunction("All", "SetText", args);
  EXPECT_EQ(Events(), (std::vector<std::string>{"Probe.SetText go", "Probe.SetText go", "Probe.SetText go"}));
  EXPECT_EQ(log.Size(), 0u);
  // A result left by one member does not become the next one's arguments either.
  ArgumentCursor get = ArgumentBuffer::Acquire();
  groups.CallFunction("All", "GetValue", get);
  // GetValue leaves an int in the block. If the next member were given that block as it is, its
  // type word 101 would not match a function without parameters and a mismatch would be logged.
  EXPECT_EQ(log.Size(), 0u);
}

TEST(CallGroup, MissingGroupDoesNothingAndRemovalWorks) {
  CleanCogs clean;
  CogManager& m = CogManager::Instance();
  MakeComposer("CGRem", {});
  Cog* a = m.Create("CGRem");
  Cog* b = m.Create("CGRem");
  CallGroups groups;
  LogSpy log;
  groups.CallFunctionNoArgs("Game", "NewConnection");
  EXPECT_EQ(log.Size(), 0u);
  a->JoinCallGroup(groups, "X");
  b->JoinCallGroup(groups, "X");
  a->JoinCallGroup(groups, "Y");
  // Takes a out of X only; its membership in Y is still needed by the walk below.
  groups.Remove("X", a);
  EXPECT_EQ(*groups.Find("X"), std::set<uint32_t>{b->GetID()});
  groups.RemoveCog(b);
  // The emptied group remains as an entry, so Find returns a set and not null.
  EXPECT_TRUE(groups.Find("X")->empty());
  std::vector<Cog*> walked;
  // The iterator yields cogs, although the group stores IDs.
  for (auto it = groups.begin("Y"); it != groups.end("Y"); ++it) walked.push_back(*it);
  EXPECT_EQ(walked, std::vector<Cog*>{a});
  // For an unknown name both ends are equal, so a loop over it runs zero times.
  EXPECT_TRUE(groups.begin("None") == groups.end("None"));
  groups.Clear("Y");
  EXPECT_TRUE(groups.Find("Y")->empty());
}

TEST(CallGroup, DestroyAllEmptiesCallGroups) {
  CleanCogs clean;
  CogManager& m = CogManager::Instance();
  MakeComposer("CGAll", {{kProbeID, &Probes()}});
  CallGroups groups;
  m.Create("CGAll")->JoinCallGroup(groups, "Game");
  m.DestroyAll();
  // IDs start over after DestroyAll. A leftover entry for ID 1 would silently make this new cog a
  // member of Game.
  Cog* fresh = m.Create("CGAll");  // ID 1 again
  EXPECT_EQ(fresh->GetID(), 1u);
  // Null means the group itself is gone, unlike after Clear, which leaves an empty set behind.
  EXPECT_EQ(groups.Find("Game"), nullptr);
  Events().clear();
  ArgumentCursor args = ArgumentBuffer::AcquireWith(std::string("stale"));
  groups.CallFunction("Game", "SetText", args);
  EXPECT_TRUE(Events().empty());
}

namespace {
// A bound cog function receives only its cog, so the groups are reached through this global. It
// has to be set before Nest is called and is reset before the groups go out of scope.
CallGroups* gNested = nullptr;
// No cog here binds Nothing, and an unknown name is silent, so the inner call does no more than
// walk the group.
void CallInnerGroup(Cog*) { gNested->CallFunctionNoArgs("Inner", "Nothing"); }
}  // namespace

// A member whose function calls another group (or its own) does not make the outer call
// forget the dead members it found.
TEST(CallGroup, NestedCallKeepsTheOuterCallsDeadMembers) {
  CleanCogs clean;
  CogManager& m = CogManager::Instance();
  m.RegisterMappedFunction("CallInnerGroup", BindCogFunction(&CallInnerGroup));
  auto* composer = MakeComposer("CGNest", {});
  composer->AddMappedFunction("Nest", m.FindMappedFunction("CallInnerGroup"));
  // In the first round the nested call walks a different group; in the second it walks the very
  // group that the outer call is still going through.
  const char* inners[] = {"Inner", "Outer"};
  for (const char* inner : inners) {
    SCOPED_TRACE(inner);
    CallGroups groups;
    gNested = &groups;
    Cog* dead = m.Create("CGNest");
    Cog* live = m.Create("CGNest");
    Cog* other = m.Create("CGNest");
    // The dead cog is created first and has the lowest ID, so the outer call meets it before a
    // live member starts the nested call.
    dead->JoinCallGroup(groups, "Outer");
    live->JoinCallGroup(groups, "Outer");
    other->JoinCallGroup(groups, inner);
    uint32_t liveID = live->GetID(), otherID = other->GetID();
    dead->Destroy();
    m.DestroyQueued();
    groups.CallFunctionNoArgs("Outer", "Nest");
    // The dead ID must be missing in both rounds. The third cog is expected only when it joined
    // Outer itself.
    std::set<uint32_t> expected{liveID};
    if (std::string(inner) == "Outer") expected.insert(otherID);
    EXPECT_EQ(*groups.Find("Outer"), expected);
    gNested = nullptr;
    m.DestroyAll();
  }
}
