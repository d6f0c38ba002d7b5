// A Zorblin on the arena: its drop by parachute, damage and the hit flash, the state and effect
// changes through its named functions, its jump, and what the data controller books for it.
#include <cmath>
#include <fstream>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/call/BoundFunction.h"
#include "DREV/call/EnumArgument.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "ZorblinWorld.h"
#include "common/TempDir.h"
#include "game/core/BehaviorRegistry.h"
#include "game/core/DataController.h"
#include "game/core/Ground.h"
#include "game/tiles/TileMap.h"
#include "graphics/model/SkinModel.h"
#include "physics/CollisionData.h"
#include "physics/PhysicsComp.h"

using namespace DREV;

namespace gametest {
namespace {

// Drives real Zorblins through their named functions and steps the arena to see the results.
// Damage only lowers the hit points and notes the blow; the removal and the booking of kills and
// credits follow in an update, so tests step before they read them. A new Zorblin starts out
// dropping, so tests that need it on its feet call Land first. Its pointer is dead once it is
// removed, so IDs are copied beforehand.
class BaseZorblinTest : public ZorblinArena {
 protected:
  // The arena must be up before the tower can be put on it. A failed ASSERT here keeps the test
  // body from running.
  void SetUp() override {
    ZorblinArena::SetUp();
    ASSERT_TRUE(MakeTower());
  }
  // The arguments go through the buffer to a function found by name, so the compiler does not
  // check them against its parameters. Callers must pass the exact types themselves, hence
  // int32_t(...), EnumArg and 99999u in the calls below.
  template <class... A>
  void Call(BaseZorblin* z, const std::string& name, const A&... args) {
    ArgumentCursor c = ArgumentBuffer::AcquireWith(args...);
    z->Owner()->CallFunction(name, c);
  }
  float GroundUnder(const BaseZorblin* z) const {
    const Vector3 p = PositionOf(z);
    return GroundNow()->GetHeight(p.x, p.z);
  }
};

TEST_F(BaseZorblinTest, ItDropsByParachuteAndLandsOnTheGround) {
  BaseZorblin* z = Zorblin("Basic", 30, 30);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->State, kZorDropping);
  EXPECT_NEAR(PositionOf(z).y - GroundUnder(z), 50.0f, 0.5f);
  ASSERT_GT(z->ParachuteID, 0);
  // Copied now, because landing sets ParachuteID to -1 and the cog could then no longer be
  // checked.
  const uint32_t chute = uint32_t(z->ParachuteID);
  EXPECT_TRUE(Alive(chute));
  EXPECT_EQ(LiveZorblins(), 1);
  EXPECT_EQ(z->CurrentTile, (TilePair{30, 30}));
  EXPECT_EQ(z->TargetTile, z->CurrentTile);
  ASSERT_TRUE(Land(z)) << "state " << z->State;
  EXPECT_LT(PositionOf(z).y - GroundUnder(z), 3.0f);
  EXPECT_EQ(z->ParachuteID, -1);
  // The parachute has been let go at the landing, but its cog needs another turn to disappear.
  StepTurns(1);
  EXPECT_FALSE(Alive(chute));
  EXPECT_EQ(LiveZorblins(), 1);
}

TEST_F(BaseZorblinTest, DamageToZeroKillsInTheNextUpdateAndBooksTheCauseOnce) {
  BaseZorblin* z = Zorblin("Basic", 30, 30);
  ASSERT_NE(z, nullptr);
  const uint32_t id = z->Owner()->GetID();
  const int credits = Credits();
  const Color before = z->CachedModel->ModelColor;
  // Exactly the ten hit points of this kind, so they end at 0.
  Call(z, "Damage", DamageInfo{0, -10.0f, kDamageTrap});
  EXPECT_FLOAT_EQ(z->CurHP, 0.0f);
  EXPECT_FALSE(z->Flashing) << "a killing blow does not flash";
  EXPECT_FLOAT_EQ(z->CachedModel->ModelColor.g, before.g);
  EXPECT_EQ(z->KillingBlow.Cause, kDamageTrap);
  // This comes before any update has removed the Zorblin. The later cause replaces the first, so
  // the kill is booked under physics and not under the trap.
  Call(z, "Damage", DamageInfo{0, -3.0f, kDamagePhysics});
  EXPECT_EQ(z->KillingBlow.Cause, kDamagePhysics) << "a dead Zorblin only takes the new killing blow";
  StepTurns(2);
  EXPECT_FALSE(Alive(id));
  EXPECT_EQ(Kills(), 1);
  EXPECT_EQ(Data()->physicsKills, 1);
  EXPECT_EQ(Credits(), credits + 5);
  EXPECT_EQ(LiveZorblins(), 0);
  // Further turns must not book the same death again.
  StepTurns(5);
  EXPECT_EQ(Kills(), 1);
}

TEST_F(BaseZorblinTest, BookingsByHowTheZorblinEnds) {
  struct Case {
    const char* what;
    int how;  // 0 destroyed by a script, 1 KillAllZorblins, 2 a suicide, 3 killed by a Zorblin's blow
    int kills, creditsGained, suicides;
  } cases[] = {
      {"destroyed without damage", 0, 0, 0, 0},
      {"killed by the rule command", 1, 1, 0, 0},
      {"suicide", 2, 1, 0, 1},
      {"a Zorblin's blow", 3, 1, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one arena and its counters add up, so each case compares with the figures
    // from before it.
    const int kills = Kills(), credits = Credits(), suicides = Data()->suicideKills;
    BaseZorblin* z = Zorblin("Basic", 40, 40);
    ASSERT_NE(z, nullptr);
    const uint32_t id = z->Owner()->GetID();
    EXPECT_EQ(LiveZorblins(), 1);
    switch (c.how) {
      // Removal without damage lowers the live count but is no kill.
      case 0: z->Owner()->Destroy(); break;
      // Counts as a kill but pays no credits.
      case 1: Data()->KillAllZorblins(); break;
      // The Zorblin is named as its own attacker and loses exactly what it has left. This is
      // booked as a kill and a suicide, without credits.
      case 2: Call(z, "Damage", DamageInfo{int32_t(id), -z->CurHP, kDamageSuicide}); break;
      default: Call(z, "Damage", DamageInfo{7, -100.0f, kDamageZorblinBlow}); break;
    }
    StepTurns(3);
    EXPECT_FALSE(Alive(id));
    EXPECT_EQ(Kills() - kills, c.kills);
    EXPECT_EQ(Credits() - credits, c.creditsGained);
    EXPECT_EQ(Data()->suicideKills - suicides, c.suicides);
    EXPECT_EQ(LiveZorblins(), 0);
  }
}

TEST_F(BaseZorblinTest, AZorblinOfTheLevelBeforeBooksNothingInTheNext) {
  BaseZorblin* z = Zorblin("Basic", 40, 40);
  ASSERT_NE(z, nullptr);
  Call(z, "Damage", DamageInfo{0, -50.0f, kDamageTrap});
  // The reset falls between the deadly blow and the update that would book it. The old Zorblin
  // still dies, but may not add a kill or credits, nor push the new live count from 0 to -1.
  Data()->Reset();
  const int credits = Credits();
  StepTurns(2);
  EXPECT_EQ(Kills(), 0);
  EXPECT_EQ(Credits(), credits);
  EXPECT_EQ(LiveZorblins(), 0);
}

TEST_F(BaseZorblinTest, TwoHitsKeepTheColourBeforeTheFirstAndTheFlashFadesInHalfASecond) {
  BaseZorblin* z = Zorblin("Basic", 30, 30);
  ASSERT_NE(z, nullptr);
  // An unusual colour, so that the exact return to it can be told from a return to some default.
  z->CachedModel->ModelColor = {0.5f, 0.6f, 0.7f, 1.0f};
  Call(z, "Damage", DamageInfo{0, -1.0f, kDamageTrap});
  EXPECT_TRUE(z->Flashing);
  EXPECT_FLOAT_EQ(z->CachedModel->ModelColor.g, 0.25f);
  StepTurns(10);
  EXPECT_GT(z->CachedModel->ModelColor.g, 0.25f);
  // The model is partly faded at this moment. Saving its colour again would make the reddish tint
  // permanent, so SavedColor has to keep the green of 0.6 from before the first hit.
  Call(z, "Damage", DamageInfo{0, -1.0f, kDamageTrap});
  EXPECT_FLOAT_EQ(z->CachedModel->ModelColor.g, 0.25f) << "the fade restarts from full red";
  EXPECT_FLOAT_EQ(z->SavedColor.g, 0.6f);
  // Forty turns are about 0.67 s, past the half second that the fade takes.
  StepTurns(40);
  EXPECT_FALSE(z->Flashing);
  EXPECT_FLOAT_EQ(z->CachedModel->ModelColor.r, 0.5f);
  EXPECT_FLOAT_EQ(z->CachedModel->ModelColor.g, 0.6f);
  EXPECT_FLOAT_EQ(z->CurHP, 8.0f);
}

TEST_F(BaseZorblinTest, ChangeStateTakesAnEnumerationAndScriptsAnInt) {
  BaseZorblin* z = Zorblin("Basic", 30, 30);
  ASSERT_NE(z, nullptr);
  BoundFunction* f = z->Owner()->FindFunction("ChangeState");
  ASSERT_NE(f, nullptr);
  // The hash stands for the parameter types, so it changes with the signature. It holds one byte
  // per parameter, the first one lowest: ChangeEffect takes an enumeration (4) and a float (102 =
  // 0x66, as for Hop), which gives 0x6604.
  EXPECT_EQ(f->ParamHash(), 4u);
  EXPECT_EQ(z->Owner()->FindFunction("ChangeStateScript")->ParamHash(), 101u);
  EXPECT_EQ(z->Owner()->FindFunction("ChangeEffect")->ParamHash(), 0x6604u);
  EXPECT_EQ(z->Owner()->FindFunction("Damage")->ParamHash(), 12u);
  EXPECT_EQ(z->Owner()->FindFunction("CollideObj")->ParamHash(), 0xD764u);
  EXPECT_EQ(z->Owner()->FindFunction("Hop")->ParamHash(), 102u);
  Call(z, "ChangeState", EnumArg{kZorHeld});
  EXPECT_EQ(z->State, kZorHeld);
  EXPECT_NEAR(z->StateTime, Now(), 1e-4);
  EXPECT_EQ(z->ParachuteID, -1) << "leaving the drop lets the parachute go";
  Call(z, "ChangeStateScript", int32_t(kZorAirborne));
  EXPECT_EQ(z->State, kZorAirborne);
}

TEST_F(BaseZorblinTest, HopJumpsStraightUpAndGoesAirborne) {
  BaseZorblin* z = Zorblin("Basic", 30, 30);
  ASSERT_TRUE(Land(z));
  // The hop adds to the vertical speed already there, so the difference is what must be 20.
  const float vy = z->GetPositional()->Velocity.y;
  Call(z, "Hop", 20.0f);
  EXPECT_EQ(z->State, kZorAirborne);
  EXPECT_NEAR(z->GetPositional()->Velocity.y - vy, 20.0f, 1e-3);
  // Without gravity the Zorblin would not come down again, and the second Land would run out of
  // turns.
  EXPECT_TRUE(z->CachedPhysics->UseGravity);
  EXPECT_TRUE(Land(z)) << "it rights itself and goes on";
}

TEST_F(BaseZorblinTest, StatusEffectsChangeTheFiguresForTheirDuration) {
  struct Case {
    EffectState effect;
    float speed, strength, hp;
    bool collides;
    float lossPerSecond;
  } cases[] = {
      {kEffectDumb, 1.0f, 1.0f, 1.0f, true, 0},          {kEffectBlind, 0.5f, 1.0f, 1.0f, true, 0},
      {kEffectMetallic, 1.0f, 1.0f, 1.0f, false, 0},     {kEffectOnFire, 1.0f, 1.0f, 1.0f, true, 12},
      {kEffectPoisoned, 1.0f / 3, 1.0f, 1.0f, true, 12}, {kEffectAura, 1.0f, 2.0f, 2.0f, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.effect));
    // Four tiles between the Zorblins of different effects keeps them from touching each other.
    BaseZorblin* z = Zorblin("Basic", 20, 20 + 4 * int(c.effect));
    ASSERT_TRUE(Land(z));
    // Fire and poison take 12 hit points a second, more than the ten this kind starts with, so it
    // would die before the effect ran out.
    z->CurHP = z->MaxHP = 100;
    const float speed = z->MoveSpeed, strength = z->AttackStrength, mass = z->CachedPhysics->GetMass();
    Call(z, "ChangeEffect", c.effect, 1.0f);
    EXPECT_EQ(z->CurrentEffect, c.effect);
    EXPECT_NEAR(z->MoveSpeed, speed * c.speed, 1e-4);
    EXPECT_NEAR(z->AttackStrength, strength * c.strength, 1e-4);
    EXPECT_NEAR(z->MaxHP, 100 * c.hp, 1e-3);
    EXPECT_EQ(z->ReactsToCollision, c.collides);
    if (c.effect == kEffectMetallic) { EXPECT_FLOAT_EQ(z->CachedPhysics->GetMass(), mass * 5); }
    // Metallic is the one effect here without a cog of its own; it shows in a fivefold mass and in
    // ignoring collisions.
    const bool hasCog = c.effect != kEffectMetallic;
    EXPECT_EQ(z->EffectCogID > 0, hasCog);
    const int32_t mark = z->EffectCogID;
    // Giving the same effect again may restart its time but not apply its factors twice: poison
    // would otherwise slow to 1/9 of the speed instead of 1/3.
    Call(z, "ChangeEffect", c.effect, 1.0f);
    EXPECT_NEAR(z->MoveSpeed, speed * c.speed, 1e-4) << "a refresh changes nothing more";
    const float hp = z->CurHP;
    // Half a second at 12 a second is 6 hit points. The 0.3 covers a turn more or less, which is
    // worth 0.2.
    StepTurns(30);
    EXPECT_NEAR(hp - z->CurHP, c.lossPerSecond * 0.5f, 0.3f);
    // Together with the 30 turns before, this makes 70 turns, about 1.17 s after the refresh and
    // past the duration of 1 s. The figures must then be back at their old values.
    StepTurns(40);
    EXPECT_EQ(z->CurrentEffect, kEffectNone) << "it runs out after its duration";
    EXPECT_NEAR(z->MoveSpeed, speed, 1e-4);
    EXPECT_NEAR(z->AttackStrength, strength, 1e-4);
    EXPECT_TRUE(z->ReactsToCollision);
    EXPECT_FLOAT_EQ(z->CachedPhysics->GetMass(), mass);
    StepTurns(1);
    if (hasCog) { EXPECT_FALSE(Alive(uint32_t(mark))); }
  }
}

TEST_F(BaseZorblinTest, APermanentEffectIgnoresChangesAndNeverRunsOut) {
  BaseZorblin* z = Zorblin("Basic", 30, 30);
  ASSERT_TRUE(Land(z));
  Call(z, "ChangeEffect", kEffectBlind, 0.5f);
  // Set only after the blindness has been given, since a permanent effect refuses changes. The 90
  // turns below are 1.5 s, well past the 0.5 s given.
  z->PermanentStatusEffect = true;
  const float speed = z->MoveSpeed;
  Call(z, "ChangeEffect", kEffectAura, 5.0f);
  EXPECT_EQ(z->CurrentEffect, kEffectBlind);
  StepTurns(90);
  EXPECT_EQ(z->CurrentEffect, kEffectBlind);
  EXPECT_FLOAT_EQ(z->MoveSpeed, speed);
}

TEST_F(BaseZorblinTest, FireSpreadsByTouchWithItsFullDurationButNotToAPermanentEffect) {
  BaseZorblin* a = Zorblin("Basic", 30, 30);
  // Four tiles apart, so that the only contacts are the two sent by hand below.
  BaseZorblin* b = Zorblin("Basic", 34, 30);
  BaseZorblin* c = Zorblin("Basic", 38, 30);
  ASSERT_TRUE(Land(a) && Land(b) && Land(c));
  Call(a, "ChangeEffect", kEffectOnFire, 4.0f);
  c->PermanentStatusEffect = true;
  CollisionData touch{PositionOf(a), PositionOf(a), {1, 0, 0}};
  Call(a, "CollideObj", b->Owner()->GetID(), touch);
  Call(a, "CollideObj", c->Owner()->GetID(), touch);
  EXPECT_EQ(b->CurrentEffect, kEffectOnFire);
  // The touched Zorblin gets the whole four seconds counted from now, not what is left of the
  // other's.
  EXPECT_FLOAT_EQ(b->EffectDuration, 4.0f);
  EXPECT_NEAR(b->EffectStartTime, Now(), 1e-4);
  EXPECT_GT(b->EffectCogID, 0);
  EXPECT_EQ(c->CurrentEffect, kEffectNone);
}

TEST_F(BaseZorblinTest, CollisionsWithNothingOrWhileMetallicChangeNothing) {
  BaseZorblin* z = Zorblin("Basic", 30, 30);
  ASSERT_NE(z, nullptr);
  CollisionData touch{PositionOf(z), PositionOf(z), {0, 1, 0}};
  Call(z, "CollideObj", 99999u, touch);
  EXPECT_EQ(z->State, kZorDropping) << "an ID of no cog is ignored";
  Call(z, "ChangeEffect", kEffectMetallic, 10.0f);
  // Fast enough to hurt, as the next test shows for 120, so only the metallic effect can explain
  // that state and hit points stay as they are.
  z->GetPositional()->Velocity = {0, -150, 0};
  Call(z, "CollideMap", touch);
  EXPECT_EQ(z->State, kZorDropping);
  EXPECT_FLOAT_EQ(z->CurHP, 10.0f);
}

TEST_F(BaseZorblinTest, AFastLandingCostsItsSpeedAndTheKnock) {
  BaseZorblin* z = Zorblin("Squad", 30, 30);
  ASSERT_NE(z, nullptr);
  // Enough to survive the landing, so that the loss can be read: the speed of 120 costs 120 and
  // the knock 5, which leaves 375.
  z->CurHP = 500;
  z->GetPositional()->Velocity = {0, -120, 0};
  CollisionData ground{PositionOf(z), PositionOf(z), {0, 1, 0}};
  Call(z, "CollideMap", ground);
  EXPECT_EQ(z->State, kZorAirborne);
  EXPECT_NEAR(z->CurHP, 500 - 120 - 5, 1e-3);
}

TEST_F(BaseZorblinTest, TurnOffAIStandsStillAndTurnOnAIWalksAgain) {
  BaseZorblin* z = Zorblin("Basic", 40, 64);
  ASSERT_TRUE(Land(z));
  Call(z, "TurnOffAI");
  // Taken after the AI is off; within two seconds the Zorblin may drift less than 2 units from
  // here.
  const Vector3 p = PositionOf(z);
  StepTurns(120);
  EXPECT_EQ(z->State, kZorDeciding);
  EXPECT_LT((PositionOf(z) - p).Length(), 2.0f);
  Call(z, "TurnOnAI");
  // Four seconds of walking must bring it more than 4 units away, clearly beyond the drift allowed
  // above.
  StepTurns(240);
  EXPECT_GT((PositionOf(z) - p).Length(), 4.0f);
}

TEST_F(BaseZorblinTest, ADestroyedZorblinTakesItsParachuteAndMarkAlong) {
  BaseZorblin* z = Zorblin("Basic", 30, 30);
  ASSERT_NE(z, nullptr);
  // The Zorblin is not landed first, because only during the drop does it have a parachute and an
  // effect mark at the same time.
  Call(z, "ChangeEffect", kEffectDumb, 10.0f);
  const uint32_t chute = uint32_t(z->ParachuteID), mark = uint32_t(z->EffectCogID);
  Call(z, "Damage", DamageInfo{0, -100.0f, kDamageTrap});
  StepTurns(3);
  EXPECT_FALSE(Alive(chute)) << "no parachute is left in the air";
  EXPECT_FALSE(Alive(mark));
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// Feeds the arena things that a level should not contain and checks that the game reports them or
// falls back without stopping.
class BadInputTest : public ZorblinArena {};

TEST_F(BadInputTest, AZorblinWithoutABodyIsReportedAndRemovedUncounted) {
  drevtest::TempDir dir;
  const char* head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n";
  // The stream is a temporary that is closed at the end of this statement, so the file is complete
  // when LoadComposition reads it.
  std::ofstream(dir.File("Bodiless.xml"))
      << head
      << "<FileComposition><string name=\"CogName\">Bodiless</string><string name=\"GroupName\">zorblins</string>"
         "<list name=\"Components\" size=\"2\" type=\"CompID\"><CompID>1</CompID><CompID>100</CompID></list>"
         "<list name=\"Functions\" size=\"0\" type=\"Funcmapping\"></list>"
         "<list name=\"UpdateList\" size=\"0\" type=\"func\"></list>"
         "<list name=\"Archetypes\" size=\"0\" type=\"Archetype\"></list></FileComposition></Stream>\n";
  CogManager::Instance().LoadComposition(dir.File("Bodiless.xml"));
  Cog* cog = CreateAt("Bodiless", {100, 20, 100});
  ASSERT_NE(cog, nullptr);
  const uint32_t id = cog->GetID();
  // The cog exists for a turn before it is removed, but must not enter the live count even then,
  // or the level would wait for a Zorblin that cannot be killed.
  EXPECT_EQ(LiveZorblins(), 0);
  StepTurns(1);
  EXPECT_FALSE(Alive(id));
  EXPECT_EQ(LiveZorblins(), 0);
  EXPECT_EQ(Kills(), 0);
  bool reported = false;
  // Other errors may be in the list too, so it is searched for one that names the composition.
  for (const std::string& e : Errors()) reported = reported || e.find("Bodiless") != std::string::npos;
  EXPECT_TRUE(reported);
}

TEST_F(BadInputTest, AnUnknownKindPlaysAsKindZeroAndALostAnimationLengthStillTakesTime) {
  ASSERT_TRUE(MakeTower());
  BaseZorblin* z = Zorblin("Basic", 64, 56);
  ASSERT_NE(z, nullptr);
  z->ZorID = 99;
  // The behaviour is held in a field of its own and does not follow from changing ZorID, so it is
  // looked up again. The unknown 99 must give the very same behaviour as 0.
  z->KindBehavior = BehaviorRegistry::Instance().GetKindBehavior(99);
  EXPECT_EQ(z->KindBehavior, BehaviorRegistry::Instance().GetKindBehavior(0));
  EXPECT_EQ(BehaviorRegistry::Instance().GetPathBehavior(99), BehaviorRegistry::Instance().GetPathBehavior(0));
  ASSERT_TRUE(Land(z));
  // A model without an "Attack" animation: a blow still takes its time.
  z->CachedModel = nullptr;
  // The long limit covers the walk to the target. Without an animation length the attack must
  // still last over half a second, and the hit falls at its middle.
  ASSERT_TRUE(StepUntil(2000, [&] { return z->State == kZorAttacking; }));
  EXPECT_GT(z->AttackTime, 0.5f);
  EXPECT_FLOAT_EQ(z->HitTime, z->AttackTime * 0.5f);
}

TEST_F(BadInputTest, ABlowReachesOnlyTheNeighbouringTiles) {
  ASSERT_TRUE(MakeTower());
  BaseZorblin* z = Zorblin("Basic", 64, 40);
  ASSERT_TRUE(Land(z));
  // Keeps the Zorblin from choosing another target, so that the one set by hand is still there
  // when the attack begins.
  z->TurnOffAI();
  StepTurns(2);
  z->TargetTile = {z->CurrentTile.first, z->CurrentTile.second + 2};
  z->SetState(kZorAttacking);
  // One turn is enough for the attack to see that its target is too far and to fall back to
  // deciding.
  StepTurns(1);
  EXPECT_EQ(z->State, kZorDeciding) << "two tiles off is out of reach";
}

}  // namespace
}  // namespace gametest
