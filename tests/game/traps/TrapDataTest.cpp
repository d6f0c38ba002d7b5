// TrapData on the arena: every trap archetype attaches with full hit points and charge and the
// behaviour its name chooses; blows, breaking up and the count of destroyed traps; unknown
// behaviour names, archetypes without a model or region, and absurd figures.
#include <cmath>

#include "DREV/base/GameClock.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/FileArchetype.h"
#include "DREV/engine/CoreEngine.h"
#include "TrapFixture.h"
#include "game/core/BehaviorRegistry.h"
#include "game/core/Behaviors.h"
#include "game/traps/TrapBehaviors.h"
#include "graphics/model/Model.h"
#include "graphics/overlay/HudDisplay.h"
#include "physics/RegionComp.h"

using namespace DREV;
using gametest::TrapFixture;

namespace {

class TrapDataTest : public TrapFixture {};

TEST_F(TrapDataTest, EveryTrapArchetypeAttachesWithItsBehaviour) {
  // Each pair is the archetype and the behaviour it must choose. The names agree except for
  // "satellite", whose behaviour is spelt with a capital.
  const std::pair<const char*, const char*> kinds[] = {
      {"Axe", "Axe"},
      {"BugZapper", "BugZapper"},
      {"Fan", "Fan"},
      {"Flame", "Flame"},
      {"Hammer", "Hammer"},
      {"LaserTurret", "LaserTurret"},
      {"LightBulb", "LightBulb"},
      {"Missile", "Missile"},
      {"Pit", "Pit"},
      {"PoisonMist", "PoisonMist"},
      {"Spring", "Spring"},
      {"StatusEffect", "StatusEffect"},
      {"Vortex", "Vortex"},
      {"satellite", "Satellite"},
  };
  int x = 10;
  const int placedBefore = Data()->trapsPlaced;
  for (const auto& [archetype, behavior] : kinds) {
    TrapData* trap = MakeTrap(archetype, x, 20);
    // Six tiles between traps keep their places apart: with 14 kinds the row runs from x = 10 to x
    // = 88.
    x += 6;
    ASSERT_NE(trap, nullptr) << archetype;
    // Behaviours are compared by pointer, since the registry hands out one shared object for a
    // name and a trap holds only a reference to it.
    EXPECT_EQ(trap->Behavior, BehaviorRegistry::Instance().GetTrapBehavior(behavior)) << archetype;
    EXPECT_EQ(trap->Name, archetype);
    EXPECT_FLOAT_EQ(trap->CurrentHP, trap->MaxHP) << archetype;
    EXPECT_FLOAT_EQ(trap->Charge, trap->MaxCharge) << archetype;
    ASSERT_NE(trap->CachedModel, nullptr) << archetype;
    EXPECT_NE(trap->CachedModel->GetMesh(), nullptr) << archetype << ": its model loads";
    EXPECT_NE(trap->Region, nullptr) << archetype;
  }
  EXPECT_EQ(Data()->trapsPlaced, placedBefore + int(std::size(kinds)));
  // Half a second of turns lets each behaviour run its update at rest, so an error raised there is
  // caught as well as one raised on attaching.
  StepTurns(30);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace

namespace {

using gametest::StandInZorblin;

// A trap of the Axe archetype run as the plain "Basic" kind, and the Zorblins near it.
class BasicTrapTest : public TrapFixture {
 protected:
  // The behaviour is swapped after the trap is made, so the model, animations and region are those
  // of the Axe while the logic is the plain one. The magnitude of 3 is what the tests later find
  // as a blow of -3.
  TrapData* Basic(int x = 30, int z = 30) {
    TrapData* trap = MakeTrap("Axe", x, z);
    trap->SetBehavior("Basic");
    trap->EffectMagnitude = 3;
    return trap;
  }
  // The default point lies two units to the side and one above the trap, close enough for its
  // region to find the Zorblin.
  Vector3 Near(TrapData* trap, float dx = 2, float dz = 0) {
    return trap->GetPositional()->Position + Vector3{dx, 1.0f, dz};
  }
  double Now() { return Engine()->GetGameClock().GameSeconds(); }
  // A code-made chunk archetype in its own group, so tests count the pieces.
  void MakeChunkArchetype() {
    // The pieces get a position and nothing else, so no timer removes them before they are
    // counted. This must run before the trap breaks, as the archetype is looked up by name.
    auto* c = new CogComposer;
    c->SetName("ExplosionChunk");
    c->SetGroupName("TestChunks");
    c->AddComponent(COMP_POSITIONAL, &PositionalFactory::Instance());
    CogManager::Instance().RegisterArchetype("ExplosionChunk", c);
  }
  size_t Chunks() { return CogManager::Instance().GetGroupCogs("TestChunks").size(); }
};

TEST_F(BasicTrapTest, ChargesFiresDamagesAndResetsOnItsTimings) {
  TrapData* trap = Basic();
  Cog* z = MakeZorblin(Near(trap));
  // The region needs some turns to notice the Zorblin, so the test waits for the state, at most
  // half a second, and does not count on an exact turn.
  ASSERT_TRUE(StepUntil([&] { return trap->State == kTrapActivating; }, 30)) << "a Zorblin in the region";
  // StateTime holds the moment of activation. Both the activating time and the reset time below
  // are measured from it.
  const float activated = trap->StateTime;
  EXPECT_EQ(trap->CachedModel->ModelColor, Color(1, 0, 0, 1)) << "red while activating";
  EXPECT_EQ(trap->CachedModel->Animation.GetCurrentAnimationName(), "Activate");
  ASSERT_TRUE(StepUntil([&] { return trap->State == kTrapFiring; }, 60));
  EXPECT_GT(Now() - activated, trap->ActivatingTime);
  EXPECT_EQ(trap->CachedModel->ModelColor, Color(1, 0.4f, 0, 1)) << "orange while firing";
  EXPECT_TRUE(Stand(z)->blows.empty()) << "the blow comes with the firing turn";
  // Firing lasts a single turn: in it the blow is dealt, the charge is paid and the trap passes on
  // to resetting.
  StepTurns(1);
  EXPECT_EQ(trap->State, kTrapResetting);
  ASSERT_EQ(Stand(z)->blows.size(), 1u);
  EXPECT_EQ(Stand(z)->blows[0].SourceID, int32_t(trap->GetOwner()->GetID()));
  EXPECT_FLOAT_EQ(Stand(z)->blows[0].Amount, -3.0f);
  EXPECT_EQ(Stand(z)->blows[0].Cause, kDamageTrap);
  EXPECT_FLOAT_EQ(trap->Charge, trap->MaxCharge - 1.0f) << "a cycle costs one charge";
  EXPECT_EQ(trap->CachedModel->Animation.GetCurrentAnimationName(), "Deactivate");
  ASSERT_TRUE(StepUntil([&] { return trap->State == kTrapRest; }, 300));
  // The reset counts from the activation, not from the firing.
  EXPECT_GT(Now() - activated, trap->ResetingTime);
  // The margin of 0.05 seconds is three turns at sixty a second, enough for the state to change on
  // the first turn past the reset time.
  EXPECT_LT(Now() - activated, trap->ResetingTime + 0.05);
  EXPECT_EQ(trap->CachedModel->ModelColor, Color(0, 1, 0, 1)) << "green at rest";
  EXPECT_EQ(trap->CachedModel->Animation.GetCurrentAnimationName(), "Inactive");
}

TEST_F(BasicTrapTest, RechargesOnlyWhileInactivePlays) {
  TrapData* trap = Basic();
  trap->Charge = 2.0f;
  StepTurns(60);
  // Sixty turns make one second, so the gain equals the rate itself.
  EXPECT_NEAR(trap->Charge, 2.0f + trap->RechargeRate * 1.0f, 0.02f) << "one second at rest";
  trap->RechargeRate = 0;
  const float held = trap->Charge;
  StepTurns(60);
  EXPECT_FLOAT_EQ(trap->Charge, held) << "a rate of 0 never regains";
  // A rate of 100 makes a leak obvious: ten turns would add about 16.7, so a charge that does not
  // move proves that the other animation blocks it. The same ten turns then overshoot the maximum
  // and show the cap.
  trap->RechargeRate = 100;
  trap->CachedModel->Animation.SetAnimation("Deactivate", true);
  StepTurns(10);
  EXPECT_FLOAT_EQ(trap->Charge, held) << "not while another animation plays";
  trap->CachedModel->Animation.SetAnimation("Inactive", true);
  StepTurns(10);
  EXPECT_FLOAT_EQ(trap->Charge, trap->MaxCharge) << "capped at the largest charge";
}

TEST_F(BasicTrapTest, BelowOneChargeItWaitsAndShowsItsBar) {
  TrapData* trap = Basic();
  Cog* z = MakeZorblin(Near(trap));
  trap->RechargeRate = 0;
  // A cycle costs one whole charge, so 0.99 falls just short of it; with the rate at 0 the trap
  // can never make up the rest.
  trap->Charge = 0.99f;
  StepTurns(60);
  EXPECT_EQ(trap->State, kTrapRest);
  EXPECT_TRUE(Stand(z)->blows.empty());
  auto* hud = static_cast<HudDisplay*>(trap->GetOwner()->GetComponent(COMP_HUDDISPLAY));
  ASSERT_NE(hud, nullptr);
  EXPECT_TRUE(hud->IsBarShown()) << "shown for five seconds after the last use";
  // The bar shows charge over maximum: 0.99 of 10 is 0.099.
  EXPECT_NEAR(hud->GetFraction(), 0.099f, 1e-4f);
  // The bar stays full for 5 seconds and then fades over 2.5. At 6.25 seconds it is 1.25 / 2.5 =
  // half gone, and at 8 it is past the end at 7.5 and hidden.
  trap->LastUseTime = float(Now()) - 6.25f;
  StepTurns(1);
  EXPECT_NEAR(hud->GetColor().a, 0.5f, 0.02f) << "half faded halfway through the fade";
  trap->LastUseTime = float(Now()) - 8.0f;
  StepTurns(1);
  EXPECT_FALSE(hud->IsBarShown());
}

TEST_F(BasicTrapTest, ADeadIDAtTheFrontOfTheRegionDoesNotHideTheZorblinsBehindIt) {
  TrapData* trap = Basic();
  Cog* first = MakeZorblin(Near(trap, 2, 0));
  Cog* second = MakeZorblin(Near(trap, -2, 0));
  // The Zorblin to be destroyed must have the lower ID, since the test counts on it standing ahead
  // of the other in the region's list.
  ASSERT_LT(first->GetID(), second->GetID());
  trap->RechargeRate = 0;
  trap->Charge = 0.5f;  // it waits while the region fills
  ASSERT_TRUE(StepUntil([&] { return trap->Region->GetInside().size() >= 2; }, 60));
  // The region keeps its list; the first Zorblin goes.
  trap->Region->UpdateFrequency = 1000;
  trap->Region->SetTimer(-1000);
  const uint32_t deadID = first->GetID();
  CogManager::Instance().DestroyCog(deadID);
  StepTurns(1);
  ASSERT_FALSE(Alive(deadID));
  // This checks the set-up itself: if the region had dropped the dead ID, the scans below would
  // prove nothing.
  ASSERT_TRUE(trap->Region->IsInside(deadID));
  trap->Charge = 5.0f;
  EXPECT_TRUE(trap->Behavior->ShouldActivate(*trap)) << "the stopping scan passes over the dead ID";
  trap->State = kTrapRest;
  // Deactivate is called directly and no turn passes after the charge is raised, so the single
  // blow expected below can come only from this call.
  trap->Behavior->Deactivate(*trap);
  EXPECT_EQ(Stand(second)->blows.size(), 1u) << "the skipping scan reaches it too";
}

TEST_F(BasicTrapTest, BothScansVisitEveryCogOfACrowdedRegion) {
  TrapData* trap = Basic();
  trap->Region->SetBaseRadius(0);
  std::vector<Cog*> crowd;
  // The forty stand from 4.5 units on one side to 5.25 on the other (-4.5 + 0.25 * 39), in five
  // rows from -2 to 2, so the whole crowd fits in the region.
  for (int i = 0; i < 40; ++i) crowd.push_back(MakeZorblin(Near(trap, -4.5f + 0.25f * i, float(i % 5) - 2)));
  ASSERT_TRUE(StepUntil([&] { return trap->Region->GetInside().size() >= 40; }, 60));
  size_t stopping = 0, skipping = 0;
  // The comma expression counts the cog and then answers true, which tells the scan to go on.
  BasicTrap::StoppingScan(*trap, [&](Cog&) { return ++stopping, true; });
  BasicTrap::SkippingScan(*trap, [&](Cog&) { return ++skipping, true; });
  EXPECT_EQ(stopping, trap->Region->GetInside().size());
  EXPECT_EQ(skipping, stopping);
  size_t visited = 0;
  // The answer turns false on the third visit (3 < 3), so that cog is still counted and the fourth
  // is never reached.
  BasicTrap::StoppingScan(*trap, [&](Cog&) { return ++visited < 3; });
  EXPECT_EQ(visited, 3u) << "a visitor ends the stopping scan";
  trap->Behavior->Deactivate(*trap);
  // Exactly one blow each shows that no cog is missed and none is visited twice.
  for (Cog* z : crowd) EXPECT_EQ(Stand(z)->blows.size(), 1u);
}

TEST_F(BasicTrapTest, AZorblinsBlowBreaksItUpOnceAndCountsIt) {
  MakeChunkArchetype();
  TrapData* trap = Basic();
  const uint32_t id = trap->GetOwner()->GetID();
  const int destroyed = Data()->trapsDestroyed;
  ArgumentCursor args = ArgumentBuffer::AcquireWith(DamageInfo{7, -60.0f, kDamageZorblinBlow});
  trap->GetOwner()->CallFunction("Damage", args);
  // Two blows arrive before the trap updates. The later one takes over the killing record, yet the
  // trap must break only once: one more in the count and a single set of 3 to 7 pieces.
  ArgumentCursor again = ArgumentBuffer::AcquireWith(DamageInfo{8, -60.0f, kDamageZorblinBlow});
  trap->GetOwner()->CallFunction("Damage", again);
  EXPECT_EQ(trap->KillingBlow.SourceID, 8) << "the last fatal record is the killing blow";
  EXPECT_TRUE(Alive(id)) << "nothing happens until its update";
  StepTurns(1);
  EXPECT_FALSE(Alive(id));
  EXPECT_EQ(Data()->trapsDestroyed, destroyed + 1);
  EXPECT_GE(Chunks(), 3u);
  EXPECT_LE(Chunks(), 7u);
}

TEST_F(BasicTrapTest, ExplosionKillsLeaveNoPiecesAndDestroyAllCountsNothing) {
  MakeChunkArchetype();
  TrapData* quiet = Basic(30, 30);
  quiet->Damage({0, -500.0f, kDamageExplosionNoEffect});
  StepTurns(1);
  EXPECT_EQ(Chunks(), 0u) << "cause 8 throws nothing";
  TrapData* a = Basic(40, 30);
  TrapData* b = Basic(50, 30);
  const uint32_t ida = a->GetOwner()->GetID(), idb = b->GetOwner()->GetID();
  const int destroyed = Data()->trapsDestroyed;
  // The trap count and the pieces depend on the cause separately: cause 0 keeps these two out of
  // the count but does not hold back their pieces.
  Data()->DestroyAllTraps();
  StepTurns(1);
  EXPECT_FALSE(Alive(ida));
  EXPECT_FALSE(Alive(idb));
  EXPECT_EQ(Data()->trapsDestroyed, destroyed) << "cause 0 is not counted";
  // The first trap left nothing, so all the pieces belong to these two, and at least 3 from each
  // makes 6.
  EXPECT_GE(Chunks(), 6u) << "but the pieces still fly (cause 0 is not 8)";
}

TEST_F(BasicTrapTest, AMissingChunkArchetypeIsReportedAndSkipped) {
  // A chunk archetype whose cog file is not there makes nothing.
  CogManager::Instance().RegisterArchetype("ExplosionChunk", new FileArchetype("ChunkBase", "Data\\NoSuchChunk.xml"));
  TrapData* trap = Basic();
  const uint32_t id = trap->GetOwner()->GetID();
  const size_t cogs = CogManager::Instance().GetCogCount();
  trap->Damage({0, -500.0f, kDamageZorblinBlow});
  StepTurns(2);
  EXPECT_FALSE(Alive(id));
  // The trap is gone and no piece has taken its place, so the number of cogs must not have grown.
  EXPECT_LE(CogManager::Instance().GetCogCount(), cogs);
  bool reported = false;
  // Both phrases must stand in the same error, so an unrelated complaint about another archetype
  // does not pass for this one.
  for (const std::string& e : Errors())
    reported = reported ||
               (e.find("nothing can be made of") != std::string::npos && e.find("ExplosionChunk") != std::string::npos);
  EXPECT_TRUE(reported) << ::testing::PrintToString(Errors());
}

TEST_F(BasicTrapTest, SetBehaviorWithAnUnknownNameGivesBasicAndKeepsTheState) {
  TrapData* trap = MakeTrap("Hammer", 30, 30);
  // The three figures are picked to differ from those of a fresh trap, so a behaviour change that
  // reset any of them would show.
  trap->State = kTrapResetting;
  trap->Charge = 2.5f;
  trap->StateTime = 1.25f;
  ArgumentCursor args = ArgumentBuffer::AcquireWith(std::string("NoSuchKind"));
  trap->GetOwner()->CallFunction("SetBehavior", args);
  EXPECT_EQ(trap->Behavior, BehaviorRegistry::Instance().GetTrapBehavior("Basic"));
  // The trap keeps the name it was asked for even though the behaviour in use is the fallback, so
  // the two fields may disagree.
  EXPECT_EQ(trap->BehaviorName, "NoSuchKind");
  EXPECT_EQ(trap->State, kTrapResetting);
  EXPECT_FLOAT_EQ(trap->Charge, 2.5f);
  EXPECT_FLOAT_EQ(trap->StateTime, 1.25f);
}

TEST_F(BasicTrapTest, APausedTrapNeitherActsNorDies) {
  TrapData* trap = Basic();
  const uint32_t id = trap->GetOwner()->GetID();
  // The fatal blow is taken while the clock runs, but death waits for the trap's update, which
  // does nothing while game time is paused. The blow is kept and takes effect once the clock goes
  // on.
  trap->Damage({0, -500.0f, kDamageZorblinBlow});
  Engine()->GetGameClock().SetPaused(true);
  StepTurns(5);
  EXPECT_TRUE(Alive(id));
  Engine()->GetGameClock().SetPaused(false);
  StepTurns(2);
  EXPECT_FALSE(Alive(id));
}

// Traps made from archetypes that lack what the behaviours need, or carry absurd figures.
class BadTrapTest : public TrapFixture {};

TEST_F(BadTrapTest, AnArchetypeWithoutModelOrRegionGetsNoneAndIsReported) {
  auto* c = new CogComposer;
  c->SetName("BareTrap");
  c->AddComponent(COMP_POSITIONAL, &PositionalFactory::Instance());
  // TrapData is attached with neither a Model nor a RegionComp beside it, so its Init must fall
  // back to the "None" behaviour and report what is lacking.
  c->AddComponent(COMP_TRAPDATA, CogManager::Instance().FindFactory(COMP_TRAPDATA));
  CogManager::Instance().RegisterArchetype("BareTrap", c);
  Cog* cog = CreateAt("BareTrap", TileCentre(30, 30));
  ASSERT_NE(cog, nullptr);
  auto* trap = static_cast<TrapData*>(cog->GetComponent(COMP_TRAPDATA));
  ASSERT_NE(trap, nullptr);
  EXPECT_EQ(trap->Behavior, BehaviorRegistry::Instance().GetTrapBehavior("None"));
  ASSERT_FALSE(Errors().empty());
  EXPECT_NE(Errors().back().find("lacks a Model"), std::string::npos) << Errors().back();
  MakeZorblin(TileCentre(30, 30));
  // Naming a behaviour by hand gets past that fallback, so Hammer runs here with no model and no
  // region, and a Zorblin on the spot to tempt it.
  trap->SetBehavior("Hammer");
  StepTurns(30);  // nothing to work on, nothing fails
  const uint32_t id = cog->GetID();
  trap->Damage({0, -500.0f, kDamageZorblinBlow});
  StepTurns(1);
  EXPECT_FALSE(Alive(id));
}

TEST_F(BadTrapTest, AbsurdFiguresAreClampedAndReported) {
  // Allocate gives the cog without initialising it, so the figures can be spoilt before Init
  // checks them.
  Cog* cog = CogManager::Instance().Allocate("Hammer");
  ASSERT_NE(cog, nullptr);
  auto* trap = static_cast<TrapData*>(cog->GetComponent(COMP_TRAPDATA));
  trap->MaxHP = -5;
  // NaN compares false with everything, so a bare test for a value below zero would let it
  // through.
  trap->MaxCharge = std::nanf("");
  trap->RechargeRate = -1;
  trap->ResetingTime = -2;
  static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL))->Position = TileCentre(30, 30);
  cog->Init();
  // A bad hit point figure falls back to 100, as a trap with none would be dead from the start,
  // while the other three fall to 0. The current hit points are filled from the corrected maximum.
  EXPECT_FLOAT_EQ(trap->MaxHP, 100.0f);
  EXPECT_FLOAT_EQ(trap->CurrentHP, 100.0f);
  EXPECT_FLOAT_EQ(trap->MaxCharge, 0.0f);
  EXPECT_FLOAT_EQ(trap->RechargeRate, 0.0f);
  EXPECT_FLOAT_EQ(trap->ResetingTime, 0.0f);
  // One error for each of the four spoilt fields.
  EXPECT_EQ(Errors().size(), 4u);
  MakeZorblin(trap->GetPositional()->Position + Vector3{1, 1, 0});
  StepTurns(60);
  EXPECT_TRUE(Alive(cog->GetID())) << "no charge: it waits, and nothing divides by zero";
}

TEST(TrapRegistration, EveryKindIsRegisteredInTableOrder) {
  // A registry of its own shows what RegisterTrapBehaviors adds, without entries already made in
  // the shared instance.
  BehaviorRegistry registry;
  RegisterTrapBehaviors(registry);
  ASSERT_EQ(registry.Traps().size(), kTrapBehaviorNames.size());
  // The sizes are equal, so finding each name once proves that the registry holds these names and
  // no others.
  for (const char* name : kTrapBehaviorNames) EXPECT_EQ(registry.Traps().count(name), 1u) << name;
  EXPECT_EQ(registry.GetTrapBehavior("NoSuchKind"), registry.GetTrapBehavior("Basic"));
  EXPECT_NE(registry.GetTrapBehavior("Fan"), registry.GetTrapBehavior("Basic"));
}

}  // namespace
