// IDs, lookup, destroy queue and composition groups of the cog manager.
#include <gtest/gtest.h>

#include <algorithm>

#include "../CogTestSupport.h"
#include "DREV/cog/BoundCogFunction.h"
#include "DREV/cog/CallGroups.h"
#include "DREV/cog/CogHooks.h"

using namespace DREV;
using namespace cogtest;

namespace {

// Pins down how the cog manager numbers, finds, queues, groups and updates cogs. A cog gets its ID
// when it is made, Destroy only puts it in a queue, and DestroyQueued deletes it, so tests save
// IDs beforehand and look cogs up by ID afterwards. Probe destructors append to a shared event
// list and can run a hook, which shows the order of deletion and lets a test change the manager in
// the middle of a pass. Hooks and recorders are static or global, so each test sets and clears
// them itself.
CogManager& M() { return CogManager::Instance(); }

struct IdStep {
  const char* op;  // "create", "destroyall", "queue+flush"
  // Read only by the create steps; the other steps carry 0.
  uint32_t expectID;
};

}  // namespace

TEST(CogManagerIds, GivenFromOneAndRestartedByDestroyAll) {
  CleanCogs clean;
  MakeComposer("IdA", {{kProbeID, &Probes()}});
  // Cogs 1 and 2 are made and 2 is deleted, yet the next cog gets 3. Only DestroyAll starts the
  // numbers again, so 1 and 2 follow it.
  const IdStep steps[] = {
      {"create", 1},     {"create", 2}, {"queue+flush", 0}, {"create", 3},  // never given twice
      {"destroyall", 0}, {"create", 1}, {"create", 2},
  };
  for (const IdStep& s : steps) {
    std::string op = s.op;
    if (op == "create") {
      Cog* c = M().Create("IdA");
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->GetID(), s.expectID);
      EXPECT_EQ(M().AccessCog(s.expectID), c);
    } else if (op == "destroyall") {
      M().DestroyAll();
      EXPECT_EQ(M().GetCogCount(), 0u);
      EXPECT_EQ(M().AccessCog(1), nullptr);
    } else {
      // Needs cog 2 to be alive, so this step has to come after two create steps.
      M().AccessCog(2)->Destroy();
      M().DestroyQueued();
      EXPECT_EQ(M().AccessCog(2), nullptr);
    }
  }
}

TEST(CogManagerIds, UnknownNameMakesNothingAndUsesNoID) {
  CleanCogs clean;
  MakeComposer("IdB", {});
  EXPECT_EQ(M().Create("NoSuchArchetype"), nullptr);
  EXPECT_EQ(M().Allocate("missing.xml"), nullptr);
  Cog* c = M().Create("IdB");
  ASSERT_NE(c, nullptr);
  // The two failed calls took no number, so the first real cog still gets 1.
  EXPECT_EQ(c->GetID(), 1u);
}

TEST(CogManagerQueue, QueuedCogWorksUntilEndOfTurnAndIsDeletedOnce) {
  CleanCogs clean;
  MakeComposer("QA", {{kProbeID, &Probes()}});
  Cog* c = M().Create("QA");
  c->Destroy();
  c->Destroy();
  // The third request goes by ID through the manager instead of the cog, and it too must find the
  // cog already queued.
  M().DestroyCog(c->GetID());
  EXPECT_EQ(M().GetQueuedCount(), 1u);
  // Still fully working while queued.
  ArgumentCursor args = ArgumentBuffer::AcquireWith(std::string("late"));
  c->CallFunction("SetText", args);
  args.Release();
  EXPECT_EQ(static_cast<Probe*>(c->GetComponent(kProbeID))->Text, "late");
  M().DestroyQueued();
  EXPECT_EQ(M().GetCogCount(), 0u);
  EXPECT_EQ(M().GetQueuedCount(), 0u);
  int deletions = 0;
  // The event carries the text the probe held when it died, so matching "late" also shows that the
  // call made while queued took effect.
  for (auto& e : Events()) deletions += e == "~Probe late";
  EXPECT_EQ(deletions, 1);
}

TEST(CogManagerQueue, DeletedInQueueOrder) {
  CleanCogs clean;
  MakeComposer("QB", {{kProbeID, &Probes()}});
  std::vector<Cog*> cogs;
  for (const char* t : {"a", "b", "c"}) {
    Cog* c = M().Create("QB");
    static_cast<Probe*>(c->GetComponent(kProbeID))->Text = t;
    cogs.push_back(c);
  }
  // Queued as c, a, b, unlike the order of making, so the expected events can only come from the
  // queue's order.
  cogs[2]->Destroy();
  cogs[0]->Destroy();
  cogs[1]->Destroy();
  M().DestroyQueued();
  EXPECT_EQ(Events(), (std::vector<std::string>{"~Probe c", "~Probe a", "~Probe b"}));
}

TEST(CogManagerQueue, DestructorThatQueuesAndCreatesCogsIsSafe) {
  CleanCogs clean;
  MakeComposer("QC", {{kProbeID, &Probes()}});
  Cog* a = M().Create("QC");
  Cog* b = M().Create("QC");
  Cog* c = M().Create("QC");
  // The pointers dangle once the cogs are deleted; later lookups must go by ID.
  uint32_t bID = b->GetID(), cID = c->GetID();
  static_cast<Probe*>(a->GetComponent(kProbeID))->Text = "a";
  int spawned = 0;
  // a's destructor queues b (already queued), c (not queued) and makes a new cog.
  Probe::onDestroy = [&] {
    // The hook runs for the other probes' destructors as well. The newest event tells whose turn
    // it is, so the body acts for a alone.
    if (Events().back() != "~Probe a") return;
    if (Cog* x = M().AccessCog(bID)) x->Destroy();
    if (Cog* x = M().AccessCog(cID)) x->Destroy();
    // The counter keeps this to a single new cog, however often the hook gets this far.
    if (spawned++ == 0) M().Create("QC");
  };
  a->Destroy();
  b->Destroy();
  M().DestroyQueued();
  // The hook is static and captures locals by reference, so it must be cleared before they go out
  // of scope.
  Probe::onDestroy = nullptr;
  // a, b and c are gone in this pass; the cog made by the destructor lives.
  EXPECT_EQ(M().AccessCog(bID), nullptr);
  EXPECT_EQ(M().AccessCog(cID), nullptr);
  // Three cogs made, one more made by the destructor, three deleted: one is left.
  EXPECT_EQ(M().GetCogCount(), 1u);
  EXPECT_EQ(M().GetQueuedCount(), 0u);
}

TEST(CogManagerQueue, DestroyAllSurvivesDestructorsThatMakeCogs) {
  CleanCogs clean;
  MakeComposer("QD", {{kProbeID, &Probes()}});
  // All three cogs are both living and queued when DestroyAll starts, so it must not delete any of
  // them twice.
  for (int i = 0; i < 3; ++i) M().Create("QD")->Destroy();
  int made = 0;
  Probe::onDestroy = [&] {
    // The limit lets the teardown end: two extra cogs are made and queued while the first three
    // are deleted, and without it each deletion would make another cog.
    if (made < 2) {
      ++made;
      M().Create("QD")->Destroy();
    }
  };
  M().DestroyAll();
  Probe::onDestroy = nullptr;
  EXPECT_EQ(M().GetCogCount(), 0u);
  EXPECT_EQ(M().GetQueuedCount(), 0u);
  // Cogs made during the teardown must not push the numbering on; the next one is 1 again.
  EXPECT_EQ(M().Create("QD")->GetID(), 1u);
}

TEST(CogManagerNames, DuplicateNameNeverUnregistersFirstHolder) {
  CleanCogs clean;
  MakeComposer("NA", {});
  // Stands in for the receiver of global names: it keeps the last ID reported for a name and
  // forgets the name when it is cleared.
  struct Globals : CogHooks {
    std::map<std::string, uint32_t> g;
    void SetGlobalCog(const std::string& n, uint32_t id) override { g[n] = id; }
    void ClearGlobal(const std::string& n) override { g.erase(n); }
  } hooks;
  M().SetHooks(&hooks);
  Cog* first = M().Allocate("NA");
  first->SetName("Hero");
  first->Init();
  Cog* second = M().Allocate("NA");
  second->SetName("Hero");
  second->Init();
  EXPECT_EQ(M().FindCogByName("Hero"), first);
  // The two views differ here: lookup by name keeps the first holder, while the hooks were last
  // told of the second.
  EXPECT_EQ(hooks.g["Hero"], second->GetID());
  second->Destroy();
  M().DestroyQueued();
  EXPECT_EQ(M().FindCogByName("Hero"), first);
  // When the second holder goes, the global is handed back to the first instead of being cleared.
  EXPECT_EQ(hooks.g["Hero"], first->GetID());
  first->Destroy();
  M().DestroyQueued();
  EXPECT_EQ(M().FindCogByName("Hero"), nullptr);
  EXPECT_EQ(hooks.g.count("Hero"), 0u);
  // The manager was given a pointer to a local object, so it is detached before that object ends.
  M().SetHooks(nullptr);
}

// A level change queues the old tower, camera and HUD and makes their replacements in the same
// turn: the names must end with the replacements, not with nobody.
TEST(CogManagerNames, ANameHeldByALeavingCogPassesToTheCogOfThatNameThatStays) {
  CleanCogs clean;
  MakeComposer("NB", {});
  struct Globals : CogHooks {
    std::map<std::string, uint32_t> g;
    void SetGlobalCog(const std::string& n, uint32_t id) override { g[n] = id; }
    void ClearGlobal(const std::string& n) override { g.erase(n); }
  } hooks;
  M().SetHooks(&hooks);
  auto make = [](const char* name) {
    Cog* c = M().Allocate("NB");
    c->SetName(name);
    c->Init();
    return c;
  };
  // Queued first, replaced after.
  Cog* old = make("Tower");
  old->Destroy();
  Cog* fresh = make("Tower");
  // A queued holder gives way as soon as a cog of the same name is made, before the queue is
  // flushed.
  EXPECT_EQ(M().FindCogByName("Tower"), fresh);
  M().DestroyQueued();
  EXPECT_EQ(M().FindCogByName("Tower"), fresh);
  EXPECT_EQ(hooks.g["Tower"], fresh->GetID());
  // Replaced first, queued after: the name moves when the holder is queued.
  Cog* next = make("Tower");
  // Here the holder is not leaving, so the newcomer has to wait although it bears the same name.
  EXPECT_EQ(M().FindCogByName("Tower"), fresh);
  fresh->Destroy();
  EXPECT_EQ(M().FindCogByName("Tower"), next);
  EXPECT_EQ(hooks.g["Tower"], next->GetID());
  M().DestroyQueued();
  EXPECT_EQ(M().FindCogByName("Tower"), next);
  EXPECT_EQ(hooks.g["Tower"], next->GetID());
  // Alone and queued, a holder keeps its name until it is deleted.
  next->Destroy();
  EXPECT_EQ(M().FindCogByName("Tower"), next);
  M().DestroyQueued();
  EXPECT_EQ(M().FindCogByName("Tower"), nullptr);
  // With no other cog of that name left, the global is removed, not left pointing at a dead ID.
  EXPECT_EQ(hooks.g.count("Tower"), 0u);
  M().SetHooks(nullptr);
}

TEST(GroupCogs, DestroyGroupQueuesOnlyItsLivingMembers) {
  CleanCogs clean;
  MakeComposer("GLevel", {}, "Level");
  MakeComposer("GFree", {}, "");
  Cog* a = M().Create("GLevel");
  Cog* b = M().Create("GLevel");
  Cog* free = M().Create("GFree");
  uint32_t aID = a->GetID(), bID = b->GetID(), freeID = free->GetID();
  M().DestroyGroup("Level");
  EXPECT_EQ(M().GetQueuedCount(), 2u);
  M().DestroyQueued();
  EXPECT_EQ(M().AccessCog(aID), nullptr);
  EXPECT_EQ(M().AccessCog(bID), nullptr);
  EXPECT_NE(M().AccessCog(freeID), nullptr);
  // The group keeps its entry but has no members; at() would throw if the key itself had gone.
  EXPECT_TRUE(M().GetGroups().at("Level").empty());
}

TEST(GroupCogs, GetGroupCogsDropsDeadIDs) {
  CleanCogs clean;
  MakeComposer("GDead", {}, "Pack");
  Cog* a = M().Create("GDead");
  Cog* b = M().Create("GDead");
  a->Destroy();
  M().DestroyQueued();
  // Listed until the group is looked at.
  EXPECT_EQ(M().GetGroups().at("Pack").size(), 2u);
  std::vector<Cog*> living = M().GetGroupCogs("Pack");
  ASSERT_EQ(living.size(), 1u);
  EXPECT_EQ(living[0], b);
  // The call shortened the stored list itself, not only the vector it returned.
  EXPECT_EQ(M().GetGroups().at("Pack"), std::vector<uint32_t>{b->GetID()});
  b->Destroy();
  M().DestroyQueued();
  EXPECT_TRUE(M().GetGroupCogs("Pack").empty());
  // A name that no composition used gives an empty list, just like a group whose cogs have all
  // died.
  EXPECT_TRUE(M().GetGroupCogs("NeverMade").empty());
}

TEST(GroupCogs, DestroyAllForgetsGroupsSoNewCogsAreNotOldMembers) {
  CleanCogs clean;
  MakeComposer("GOld", {}, "Old");
  MakeComposer("GNew", {}, "New");
  M().Create("GOld");
  M().DestroyAll();
  Cog* fresh = M().Create("GNew");  // gets ID 1, the old member's ID
  EXPECT_EQ(fresh->GetID(), 1u);
  EXPECT_TRUE(M().GetGroupCogs("Old").empty());
  // Had the old list survived, ID 1 would now mean the new cog and this call would queue it.
  M().DestroyGroup("Old");
  EXPECT_EQ(M().GetQueuedCount(), 0u);
}

namespace {
// Set by the updater below and reset by the test. It also marks that the extra cog has been made.
Cog* gMade = nullptr;
// An updater that makes a cog while the pass runs.
void MakeOnUpdate(Cog*) {
  // Without the check every pass would make one more cog. It still holds after the made cog is
  // deleted, since the pointer is only compared and never followed.
  if (!gMade) gMade = CogManager::Instance().Create("UTick");
}
}  // namespace

TEST(CogManagerUpdate, CogMadeDuringThePassIsUpdatedInIt) {
  CleanCogs clean;
  MakeComposer("UTick", {{kProbeID, &TickingProbes()}});
  Cog* a = M().Create("UTick");
  Probe* pa = static_cast<Probe*>(a->GetComponent(kProbeID));
  Cog* made = nullptr;
  gMade = nullptr;
  auto* c = new CogComposer;
  c->SetName("UMaker");
  // The composer is built by hand because the updater is a plain function, bound directly and not
  // looked up by a mapped name.
  c->AddUpdateFunction(BindCogFunction(&MakeOnUpdate));
  M().RegisterArchetype("UMaker", c);
  M().Create("UMaker");
  M().UpdateCogs();
  made = gMade;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(pa->ticks, 1);
  // The new cog joins while the pass is running and is still reached by it, so it ticks once, the
  // same as the older cog.
  EXPECT_EQ(static_cast<Probe*>(made->GetComponent(kProbeID))->ticks, 1);
  made->Destroy();
  M().DestroyQueued();
  M().UpdateCogs();
  EXPECT_EQ(pa->ticks, 2);
}

TEST(GroupCogs, ListOfAGroupStaysInProportionToItsLivingCogs) {
  CleanCogs clean;
  MakeComposer("GChurn", {}, "Churn");
  Cog* keep = M().Create("GChurn");
  for (int i = 0; i < 10000; ++i) {
    M().Create("GChurn")->Destroy();
    M().DestroyQueued();
  }
  // Read straight from the stored list, before GetGroupCogs can drop dead IDs, so the bound must
  // come from creation and deletion alone. Without it the list would hold 10001 IDs for one living
  // cog.
  EXPECT_LE(M().GetGroups().at("Churn").size(), 2 * kGroupCompactAt);
  EXPECT_EQ(M().GetGroupCogs("Churn"), std::vector<Cog*>{keep});
}

namespace {
// IDs in the order their updaters ran; cleared before each pass that is checked.
std::vector<uint32_t> gUpdated;
void RecordUpdate(Cog* cog) { gUpdated.push_back(cog->GetID()); }
}  // namespace

// Cogs leave the update list in any order and number (the list closes up after many have
// gone); the rest are updated in the order they were made, and new ones after them.
TEST(CogManagerUpdate, RemovalsKeepTheOrderOfTheRest) {
  struct Case {
    const char* what;
    int made;
    std::vector<int> removed;  // positions in order of making
  } cases[] = {
      {"none", 5, {}},
      {"the first", 5, {0}},
      {"the last", 5, {4}},
      {"every other", 10, {0, 2, 4, 6, 8}},
      {"all but one, enough to close the list up", 300, {}},
  };
  // Taken by plain reference because the large case has its removal list filled in below.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    CleanCogs clean;
    auto* composer = new CogComposer;
    composer->SetName("URec");
    composer->AddUpdateFunction(BindCogFunction(&RecordUpdate));
    M().RegisterArchetype("URec", composer);
    std::vector<Cog*> cogs;
    for (int i = 0; i < c.made; ++i) cogs.push_back(M().Create("URec"));
    if (c.made == 300) {
      for (int i = 0; i < 300; ++i) {
        // Leaves one survivor in the middle, with 150 removed before it and 149 after it.
        if (i != 150) c.removed.push_back(i);
      }
    }
    std::vector<uint32_t> expected;
    for (int i = 0; i < c.made; ++i) {
      // IDs are collected before anything is deleted, while the pointers are valid. For "every
      // other", positions 1, 3, 5, 7 and 9 stay, which are IDs 2, 4, 6, 8 and 10.
      if (std::find(c.removed.begin(), c.removed.end(), i) == c.removed.end()) expected.push_back(cogs[i]->GetID());
    }
    // Destroyed in reverse order of making, the hardest case for a list searched from the front.
    for (auto r = c.removed.rbegin(); r != c.removed.rend(); ++r) cogs[size_t(*r)]->Destroy();
    M().DestroyQueued();
    gUpdated.clear();
    M().UpdateCogs();
    EXPECT_EQ(gUpdated, expected);
    // A cog made after the removals must land behind the survivors, even if the list has just
    // closed up.
    Cog* later = M().Create("URec");
    expected.push_back(later->GetID());
    gUpdated.clear();
    M().UpdateCogs();
    EXPECT_EQ(gUpdated, expected);
  }
}
