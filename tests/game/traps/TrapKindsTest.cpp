// Every trap kind on the arena with stand-in Zorblins in its region: it charges, fires, does
// what its kind does (damage, status, push, fling, swallow, beam), recharges or counts its uses,
// and breaks after its hit points.
#include <cmath>

#include "DREV/base/GameClock.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/engine/CoreEngine.h"
#include "TrapFixture.h"
#include "game/tiles/TileComp.h"
#include "game/tiles/TileMap.h"
#include "game/traps/HomingBulletComp.h"
#include "game/traps/RegionExplosionDamage.h"
#include "game/traps/TrapBehaviors.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/effects/Beam.h"
#include "graphics/effects/Effect.h"
#include "graphics/model/Model.h"
#include "graphics/overlay/HudDisplay.h"
#include "graphics/particles/ParticleComp.h"
#include "physics/RegionComp.h"

using namespace DREV;
using gametest::TrapFixture;

namespace {

class TrapKindsTest : public TrapFixture {
 protected:
  // The offset is along the world's axes and is not turned by the trap's orientation. The defaults
  // give a point 1.5 to the side and 1 above the trap's position.
  Vector3 At(TrapData* trap, float dx = 1.5f, float dy = 1.0f, float dz = 0) {
    return trap->GetPositional()->Position + Vector3{dx, dy, dz};
  }
  // Steps until the trap has fired (reached resetting) or is gone.
  bool Fired(TrapData* trap, uint32_t id, int turns = 400) {
    // Alive has to be asked first: once the cog is gone, the short circuit keeps trap->State from
    // being read through a dead pointer. True means either ending, so the caller must know which
    // one its trap can reach.
    return StepUntil([&] { return !Alive(id) || trap->State == kTrapResetting; }, turns);
  }
  // Live cogs holding a component of that number.
  size_t CountOf(uint32_t compID) {
    size_t n = 0;
    // IDs start at 1, and the 64 is slack above the number created: with 100 cogs created, IDs 1
    // to 163 are tried. IDs without a live cog give null and are skipped.
    for (uint32_t id = 1; id < CogManager::Instance().GetCogsCreated() + 64; ++id) {
      Cog* c = CogManager::Instance().AccessCog(id);
      if (c && c->GetComponent(compID)) ++n;
    }
    return n;
  }
  size_t Beams() { return GraphicsDrev::Instance()->GetBeams().beams.size(); }
  double Now() { return Engine()->GetGameClock().GameSeconds(); }
};

TEST_F(TrapKindsTest, EveryKindBreaksAfterItsHitPointsAndIsCounted) {
  const char* kinds[] = {"Axe",     "BugZapper",  "Fan", "Flame",        "Hammer", "LaserTurret", "LightBulb",
                         "Missile", "PoisonMist", "Pit", "StatusEffect", "Spring", "Vortex",      "satellite"};
  int x = 10;
  for (const char* kind : kinds) {
    TrapData* trap = MakeTrap(kind, x, 100);
    // Six tiles between neighbours puts the fourteen traps at x = 10 to 88, so that none stands on
    // the place of another.
    x += 6;
    ASSERT_NE(trap, nullptr);
    // The ID and the attached cog's ID are copied now, because the trap may not be read after the
    // blow that breaks it.
    const uint32_t id = trap->GetOwner()->GetID();
    const uint32_t attached = uint32_t(trap->AttachedCogID);
    const int destroyed = Data()->trapsDestroyed;
    // Takes everything but one hit point: with a MaxHP of 10 the amount is -9. Damage is negative
    // throughout, and a step follows each blow so that the trap has a turn to act on its hit
    // points.
    trap->Damage({0, -(trap->MaxHP - 1.0f), kDamageZorblinBlow});
    StepTurns(1);
    EXPECT_TRUE(Alive(id)) << kind << " survives with one hit point";
    trap->Damage({0, -1.0f, kDamageZorblinBlow});
    StepTurns(1);
    EXPECT_FALSE(Alive(id)) << kind;
    EXPECT_EQ(Data()->trapsDestroyed, destroyed + 1) << kind;
    // An AttachedCogID of 0 means that this kind has no extra cog.
    if (attached != 0) { EXPECT_FALSE(Alive(attached)) << kind << ": its extra cog goes with it"; }
  }
}

TEST_F(TrapKindsTest, StatusEffectGivesItsEffectForItsMagnitude) {
  TrapData* trap = MakeTrap("StatusEffect", 30, 30);
  Cog* z = MakeZorblin(At(trap));
  ASSERT_TRUE(Fired(trap, trap->GetOwner()->GetID()));
  ASSERT_EQ(Stand(z)->effects.size(), 1u);
  EXPECT_EQ(Stand(z)->effects[0], 1) << "Dumb";
  // For this kind the magnitude is a duration and not an amount of damage, which is why no blow
  // may have been recorded either.
  EXPECT_FLOAT_EQ(Stand(z)->lastDuration, trap->EffectMagnitude);
  EXPECT_TRUE(Stand(z)->blows.empty());
  // Fired stops at the turn in which the trap reaches resetting, so exactly one charge is missing
  // and no recharge has been added yet.
  EXPECT_FLOAT_EQ(trap->Charge, trap->MaxCharge - 1);
}

TEST_F(TrapKindsTest, NoneNeverActivatesButStillRecharges) {
  TrapData* trap = MakeTrap("Axe", 30, 30);
  trap->SetBehavior("None");
  // A full trap could not show any recharge, so it starts at 1. The 120 turns are two seconds, in
  // which it must gain more than half a charge.
  trap->Charge = 1.0f;
  Cog* z = MakeZorblin(At(trap));
  StepTurns(120);
  EXPECT_EQ(trap->State, kTrapRest);
  EXPECT_TRUE(Stand(z)->blows.empty());
  EXPECT_GT(trap->Charge, 1.5f);
}

TEST_F(TrapKindsTest, HammerStrikesCountsItsUsesAndBreaksWhenTheyRunOut) {
  TrapData* trap = MakeTrap("Hammer", 30, 30);
  const uint32_t id = trap->GetOwner()->GetID();
  // Two uses: the first strike leaves 1, which the display must show, and the second leaves 0 and
  // breaks the hammer.
  trap->Charge = 2.0f;
  Cog* z = MakeZorblin(At(trap));
  auto* hud = static_cast<HudDisplay*>(trap->GetOwner()->GetComponent(COMP_HUDDISPLAY));
  ASSERT_TRUE(Fired(trap, id));
  ASSERT_EQ(Stand(z)->blows.size(), 1u);
  EXPECT_FLOAT_EQ(Stand(z)->blows[0].Amount, -trap->EffectMagnitude);
  EXPECT_EQ(Stand(z)->blows[0].Cause, kDamageTrap);
  // The display is read one turn after the strike, which gives it time to take over the new count.
  StepTurns(1);
  EXPECT_TRUE(hud->IsNumberShown());
  EXPECT_EQ(hud->GetText(), "1") << "the uses left, as a whole number";
  EXPECT_FALSE(hud->IsBarShown());
  const float charged = trap->Charge;
  StepTurns(60);
  EXPECT_FLOAT_EQ(trap->Charge, charged) << "a counter, not a charge: no recharge";
  const int destroyed = Data()->trapsDestroyed;
  ASSERT_TRUE(StepUntil([&] { return !Alive(id); }, 600)) << "the last use breaks it";
  EXPECT_EQ(Stand(z)->blows.size(), 2u);
  EXPECT_EQ(Data()->trapsDestroyed, destroyed + 1);
}

TEST_F(TrapKindsTest, PitHoldsSinksAndHurtsWhatIsStillInsideWhenItResets) {
  TrapData* trap = MakeTrap("Pit", 30, 30);
  Cog* kept = MakeZorblin(At(trap, 0.5f, 0.5f));
  Cog* gone = MakeZorblin(At(trap, -0.5f, 0.5f));
  // Saved before the pit opens, as the place to which this Zorblin is put back below.
  const Vector3 inside = Pos(kept)->Position;
  ASSERT_TRUE(StepUntil([&] { return trap->State == kTrapActivating; }, 60));
  StepTurns(1);
  ASSERT_FALSE(Stand(kept)->states.empty());
  EXPECT_EQ(Stand(kept)->states.back(), 4) << "knocked over";
  ASSERT_TRUE(Fired(trap, trap->GetOwner()->GetID()));
  StepTurns(1);
  EXPECT_LE(Pos(gone)->Velocity.y, -9.0f) << "falling";
  // The pit has fired but not yet paid: unlike the kinds that lose their charge on firing, it is
  // one charge lower only once it is back at rest.
  const float charge = trap->Charge;
  // One is held inside; the other falls out of the region before the reset.
  ASSERT_TRUE(StepUntil(
      [&] {
        // The condition also does work. It is evaluated as the turns go by and puts the Zorblin
        // back each time, since it would otherwise fall out of the region like the other one and
        // escape the damage at the reset.
        Pos(kept)->SetPosition(inside.x, inside.y, inside.z);
        return trap->State == kTrapRest;
      },
      400));
  ASSERT_EQ(Stand(kept)->blows.size(), 1u);
  EXPECT_FLOAT_EQ(Stand(kept)->blows[0].Amount, -trap->EffectMagnitude);
  EXPECT_TRUE(Stand(gone)->blows.empty()) << "it fell out of the region";
  EXPECT_FLOAT_EQ(trap->Charge, charge - 1.0f);
  EXPECT_EQ(trap->CachedModel->Animation.GetCurrentAnimationName(), "Inactive");
}

TEST_F(TrapKindsTest, AZorblinFallingThroughAPitStopsAtItsBottomAndIsRemoved) {
  TrapData* trap = MakeTrap("Pit", 30, 30);
  Cog* z = MakeZorblin(At(trap, 0.5f, 0.5f), false, "StandInFaller");
  const float top = trap->GetPositional()->Position.y;
  // Falling holds what is on its way down through the pit. The test first waits for an entry and
  // then for the list to empty, because an empty list alone would also be true before anything
  // fell in.
  ASSERT_TRUE(StepUntil([&] { return !trap->Falling.empty(); }, 400)) << "the pit lets it through the ground";
  ASSERT_TRUE(StepUntil([&] { return trap->Falling.empty(); }, 600)) << "until it reaches the bottom";
  // One unit below the pit's depth is allowed, for the distance covered in the last turn of the
  // fall.
  EXPECT_GE(Pos(z)->Position.y, top - PitTrap::kDepth - 1.0f);
  EXPECT_LT(Pos(z)->Position.y, top);
  bool fatal = false;
  // An amount of -10000 or lower marks the removal blow, as opposed to the ordinary
  // -EffectMagnitude. Other blows may come before or after it, so the whole list is searched.
  for (const auto& b : Stand(z)->blows) fatal = fatal || (b.Amount <= -10000.0f && b.Cause == kDamageTrap);
  EXPECT_TRUE(fatal) << "the pit has it";
  StepTurns(30);
  EXPECT_GE(Pos(z)->Position.y, top - PitTrap::kDepth - 1.0f) << "it stays at the bottom";
}

TEST_F(TrapKindsTest, LightBulbBlindsAndFlashes) {
  TrapData* trap = MakeTrap("LightBulb", 30, 30);
  Cog* z = MakeZorblin(At(trap));
  // Counted before the firing, so that effects already in the group do not matter and the flash is
  // exactly one more.
  const size_t effects = CogManager::Instance().GetGroupCogs("Effects").size();
  ASSERT_TRUE(Fired(trap, trap->GetOwner()->GetID()));
  ASSERT_EQ(Stand(z)->effects.size(), 1u);
  EXPECT_EQ(Stand(z)->effects[0], 2) << "Blind";
  EXPECT_EQ(CogManager::Instance().GetGroupCogs("Effects").size(), effects + 1) << "the flash";
}

TEST_F(TrapKindsTest, FlameSetsOnFireForTheLengthOfItsFlameAndEmitsFromFourNozzles) {
  TrapData* trap = MakeTrap("Flame", 30, 30);
  Cog* z = MakeZorblin(At(trap));
  // Waits for firing and not for resetting, because the flame works during the whole of its firing
  // state.
  ASSERT_TRUE(StepUntil([&] { return trap->State == kTrapFiring; }, 120));
  StepTurns(10);
  auto* particles = static_cast<ParticleComp*>(trap->GetOwner()->GetComponent(COMP_PARTICLECOMP));
  ASSERT_FALSE(particles->GetSystems().empty());
  EXPECT_GT(particles->GetSystems()[0]->Count(), 0);
  // Ten turns have passed, and asking for only five effects leaves room for the start of the
  // flame.
  EXPECT_GE(Stand(z)->effects.size(), 5u) << "every firing turn";
  EXPECT_EQ(Stand(z)->effects.back(), 4) << "OnFire";
  // The clock is read ten turns, about 0.17 s, into the flame. Of the 3 s animation some 2.8 s
  // remain, so a limit of 2 s has a margin and still rules out a flame that lasts a single turn.
  const double fired = Now();
  ASSERT_TRUE(Fired(trap, trap->GetOwner()->GetID()));
  EXPECT_GT(Now() - fired, 2.0) << "it burns while its Activate animation plays (3 s)";
}

TEST(FlameParticles, ShortFramesAddUpInsteadOfEmittingNothing) {
  // The fraction of a particle that one call cannot emit is kept here for the next. At 150
  // particles a second a frame of 1/300 s is worth 0.5, so the calls yield about 0, 1, 0, 1 and so
  // on. Without the carry each would round down to 0.
  float carry = 0;
  int total = 0;
  // 300 frames a second: each yields half a particle.
  for (int i = 0; i < 300; ++i) total += FlameTrap::ParticleCount(1.0f / 300.0f, carry);
  EXPECT_NEAR(total, 150, 1);
  // Cleared so that rounding left over from the loop cannot alter the next result, 0.1 s * 150 =
  // 15.
  carry = 0;
  EXPECT_EQ(FlameTrap::ParticleCount(0.1f, carry), 15);
  EXPECT_EQ(FlameTrap::ParticleCount(0, carry), 0);
  // Converting a NaN to an integer is undefined in C++, so the function has to catch it before the
  // conversion and return 0.
  EXPECT_EQ(FlameTrap::ParticleCount(std::nanf(""), carry), 0);
}

TEST_F(TrapKindsTest, PoisonMistFiresWhenFullWithNobodyNear) {
  TrapData* trap = MakeTrap("PoisonMist", 30, 30);
  ASSERT_TRUE(Fired(trap, trap->GetOwner()->GetID(), 120));
  EXPECT_FLOAT_EQ(trap->Charge, trap->MaxCharge - 1.0f);
  StepTurns(2);
  EXPECT_TRUE(StepUntil([&] { return trap->State == kTrapRest; }, 400));
  StepTurns(5);
  EXPECT_EQ(trap->State, kTrapRest) << "not full again yet";
}

TEST_F(TrapKindsTest, MissileLeavesAsItsExplosionWithoutCountingAsDestroyed) {
  TrapData* trap = MakeTrap("Missile", 30, 30);
  // Set before the first step, so that the smoke of the first emitter is out from the beginning
  // and only the second may run.
  trap->gfxTime1 = 0;
  const uint32_t id = trap->GetOwner()->GetID();
  Cog* z = MakeZorblin(At(trap, 3));
  auto* particles = static_cast<ParticleComp*>(trap->GetOwner()->GetComponent(COMP_PARTICLECOMP));
  ASSERT_TRUE(StepUntil([&] { return trap->State == kTrapActivating; }, 60));
  StepTurns(10);
  EXPECT_FLOAT_EQ(particles->GetEmitter(0)->EmitRate, 0.0f) << "gfxTime1 0 never uses the first emitter";
  EXPECT_FLOAT_EQ(particles->GetEmitter(1)->EmitRate, 25.0f);
  // Losing its hit points adds one to this count, as the first test checks, but leaving as an
  // explosion must not.
  const int destroyed = Data()->trapsDestroyed;
  ASSERT_TRUE(StepUntil([&] { return !Alive(id); }, 300));
  EXPECT_EQ(Data()->trapsDestroyed, destroyed);
  // The explosion is a cog of its own that outlives the missile, so it is found by its component
  // and its blow is awaited separately. That blow carries the cause of an explosion and not that
  // of a trap.
  EXPECT_EQ(CountOf(COMP_REGIONEXPLOSIONDAMAGE), 1u);
  ASSERT_TRUE(StepUntil([&] { return !Stand(z)->blows.empty(); }, 120)) << "the explosion hurts";
  EXPECT_EQ(Stand(z)->blows[0].Cause, kDamageExplosion);
  EXPECT_LT(Stand(z)->blows[0].Amount, 0.0f);
}

TEST_F(TrapKindsTest, BugZapperZapsAndSparksOnItsOwnTimer) {
  TrapData* trap = MakeTrap("BugZapper", 30, 30);
  // A recognisable value, compared again at the end: the sparks must count down in SparkTimer and
  // not use up this setting.
  trap->gfxTime1 = 0.75f;
  Cog* z = MakeZorblin(At(trap));
  StepTurns(2);
  EXPECT_GE(Beams(), 3u) << "idle sparks";
  // The first sparks have flown and the timer has been set again. Two turns take only about 0.03 s
  // from it, so it must still be at 2.9 or more.
  EXPECT_GE(trap->SparkTimer, 2.9f);
  ASSERT_TRUE(Fired(trap, trap->GetOwner()->GetID()));
  EXPECT_GE(Beams(), 8u) << "the zap's eight beams";
  ASSERT_EQ(Stand(z)->blows.size(), 1u);
  EXPECT_FLOAT_EQ(Stand(z)->blows[0].Amount, -trap->EffectMagnitude);
  EXPECT_FLOAT_EQ(trap->gfxTime1, 0.75f) << "the archetype's figure is left alone";
}

TEST_F(TrapKindsTest, AxeSwingsOnceAndHitsHarderWithMoreCharge) {
  struct Case {
    float charge, damage;
  };
  int x = 30;
  // Halving the charge halves the damage: 10 gives 2 and 5 gives 1, with the magnitude held at 15
  // in both cases.
  for (const Case c : {Case{10, 2}, Case{5, 1}}) {
    TrapData* trap = MakeTrap("Axe", x, 30);
    x += 10;
    trap->EffectMagnitude = 15;
    // Without recharge the swing uses exactly the charge of the case, and the final check can
    // expect exactly one less, 10 to 9 and 5 to 4.
    trap->RechargeRate = 0;
    trap->Charge = c.charge;
    Cog* z = MakeZorblin(At(trap, 2, 1, 1));
    ASSERT_TRUE(Fired(trap, trap->GetOwner()->GetID()));
    ASSERT_EQ(Stand(z)->blows.size(), 1u);
    EXPECT_NEAR(Stand(z)->blows[0].Amount, -c.damage, 1e-4f) << c.charge;
    EXPECT_GT(Pos(z)->Velocity.Length(), 1.0f) << "swung aside";
    EXPECT_FLOAT_EQ(trap->Charge, c.charge - 1);
  }
}

TEST_F(TrapKindsTest, FanBlowsAlongItsFacingAndDrainsOnlyWhileItBlows) {
  TrapData* trap = MakeTrap("Fan", 30, 30);
  // Four units in front of the fan, on its -z side, so the wind must carry it to a smaller z.
  Cog* z = MakeZorblin(At(trap, 0, 1, -4));
  const float start = Pos(z)->Position.z;
  ASSERT_TRUE(StepUntil([&] { return trap->State == kTrapFiring; }, 60));
  StepTurns(20);
  ASSERT_FALSE(Stand(z)->states.empty());
  EXPECT_EQ(Stand(z)->states.back(), 4);
  EXPECT_LT(Pos(z)->Position.z, start) << "blown along -z, the fan's facing";
  EXPECT_LT(trap->Charge, trap->MaxCharge);
  auto* particles = static_cast<ParticleComp*>(trap->GetOwner()->GetComponent(COMP_PARTICLECOMP));
  // After twenty turns of blowing the direction must still be -z. Applying the facing again in
  // each turn would keep rotating it away from there.
  EXPECT_NEAR(particles->GetEmitter(0)->EmitDirection.z, -1.0f, 1e-4f) << "turned by the facing once";
}

TEST_F(TrapKindsTest, FanWindStopsAtTheFirstRaisedTile) {
  TrapData* trap = MakeTrap("Fan", 60, 40);
  StepTurns(1);
  // With nothing in the way the wind reaches five tiles. The region's box and the particles'
  // lifetime follow the same number: the box ends at -5 tile lengths and a particle lives 5 * 0.1
  // = 0.5 s.
  EXPECT_EQ(FanTrap::WindReach(*trap), 5);
  const float s = Map()->WorldTileScale.z;
  EXPECT_NEAR(trap->Region->GetBounds().GetLocalBox().min.z, -5 * s, 1e-3f);
  auto* particles = static_cast<ParticleComp*>(trap->GetOwner()->GetComponent(COMP_PARTICLECOMP));
  EXPECT_NEAR(particles->GetEmitter(0)->PartLifeTime.Max, 0.5f, 1e-5f);
  // The fan faces -z; its centre tile is (60, 40) or next to it. A wall two tiles ahead.
  auto* tiles = static_cast<TileComp*>(trap->GetOwner()->GetComponent(COMP_TILECOMP));
  const auto [cx, cz] = tiles->GetCentreTile();
  // The wall stands two tiles ahead of the centre, which leaves one free tile. The reach drops to
  // 1, the box ends at -1 tile length and the particles live 0.1 s. A turn is needed before the
  // fan takes notice.
  ASSERT_NE(CreateAtTile("wall", cx, cz - 2), nullptr);
  StepTurns(1);
  EXPECT_EQ(FanTrap::WindReach(*trap), 1);
  EXPECT_NEAR(trap->Region->GetBounds().GetLocalBox().min.z, -1 * s, 1e-3f);
  EXPECT_NEAR(particles->GetEmitter(0)->PartLifeTime.Max, 0.1f, 1e-5f);
}

TEST_F(TrapKindsTest, SpringThrowsUpAndCountsItsThrows) {
  TrapData* trap = MakeTrap("Spring", 30, 30);
  Cog* z = MakeZorblin(At(trap, 0.5f, 0.5f));
  ASSERT_TRUE(StepUntil([&] { return trap->State == kTrapActivating; }, 60));
  // The throw is 0.1 * 9 * magnitude, and the leading 0.9 allows a tenth to be lost before the
  // speed is read. For a magnitude of 50 the throw is 45 and anything above 40.5 passes.
  EXPECT_GT(Pos(z)->Velocity.y, 0.9f * 0.1f * 9.0f * trap->EffectMagnitude) << "flung up";
  ASSERT_FALSE(Stand(z)->states.empty());
  EXPECT_EQ(Stand(z)->states.back(), 4);
  // Read while the spring is still activating; the throw is paid for by the time it rests again.
  const float charge = trap->Charge;
  ASSERT_TRUE(StepUntil([&] { return trap->State == kTrapRest; }, 400));
  EXPECT_FLOAT_EQ(trap->Charge, charge - 1.0f);
  StepTurns(60);
  EXPECT_FLOAT_EQ(trap->Charge, charge - 1.0f) << "no recharge";
}

TEST_F(TrapKindsTest, SpringWithoutATowerKeepsItsOrientationAndParts) {
  TrapData* trap = MakeTrap("Spring", 30, 30);
  const Quat q = trap->GetPositional()->Orientation;
  // A w of 1 is the identity rotation, so the spring has not been turned.
  EXPECT_FLOAT_EQ(q.w, 1.0f);
  const auto& visible = trap->CachedModel->GetVisibility();
  // An ASSERT, because the entries 1 and 2 are indexed next and would lie outside a shorter list.
  ASSERT_GE(visible.size(), 3u);
  EXPECT_NE(visible[1], 0);
  EXPECT_NE(visible[2], 0);
}

TEST_F(TrapKindsTest, SpringFacesAwayFromTheTowerAndHidesItsCoil) {
  // The tower comes first because the facing is read straight after MakeTrap, with no step
  // between. The spring is 16 tiles further along x, so away from the tower is the direction (1,
  // 0, 0).
  ASSERT_NE(CreateAtTile("tower", 64, 64), nullptr);
  TrapData* trap = MakeTrap("Spring", 80, 64);  // east of the tower
  const Vector3 facing = Quat::GetDirection(trap->GetPositional()->Orientation);
  EXPECT_NEAR(facing.x, 1.0f, 1e-3f);
  const auto& visible = trap->CachedModel->GetVisibility();
  EXPECT_EQ(visible[1], 0);
  EXPECT_EQ(visible[2], 0);
}

TEST_F(TrapKindsTest, VortexPullsKnocksAndSwallowsWhatComesClose) {
  TrapData* trap = MakeTrap("Vortex", 30, 30);
  ASSERT_NE(trap->AttachedCogID, 0);
  Cog* spawn = CogManager::Instance().AccessCog(uint32_t(trap->AttachedCogID));
  ASSERT_NE(spawn, nullptr);
  EXPECT_NEAR(Pos(spawn)->Position.y, trap->GetPositional()->Position.y + 5.0f, 1e-3f);
  Cog* far = MakeZorblin(At(trap, 8, 1));
  Cog* close = MakeZorblin(At(trap, 0, 5));  // at the whirl itself: distance 0
  ASSERT_TRUE(StepUntil([&] { return trap->State == kTrapFiring; }, 120));
  StepTurns(2);
  EXPECT_TRUE(std::isfinite(Pos(close)->Position.x)) << "no NaN at distance 0";
  bool swallowed = false;
  for (const auto& b : Stand(close)->blows) swallowed = swallowed || b.Amount <= -10000.0f;
  EXPECT_TRUE(swallowed);
  // A swallowed Zorblin is also moved far up out of the arena, while the far one is only knocked
  // over.
  EXPECT_GT(Pos(close)->Position.y, 9000.0f) << "taken away";
  ASSERT_FALSE(Stand(far)->states.empty());
  EXPECT_EQ(Stand(far)->states.back(), 4);
  EXPECT_LT(trap->Charge, trap->MaxCharge);
}

TEST_F(TrapKindsTest, VortexWithoutItsSpawnDoesNothing) {
  TrapData* trap = MakeTrap("Vortex", 30, 30);
  CogManager::Instance().DestroyCog(uint32_t(trap->AttachedCogID));
  // Lets the destruction of the spawn take effect before a Zorblin enters the region.
  StepTurns(1);
  Cog* z = MakeZorblin(At(trap, 3, 1));
  StepTurns(120);
  EXPECT_EQ(trap->State, kTrapRest);
  EXPECT_TRUE(Stand(z)->states.empty());
  // The streamed message is evaluated only if the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(TrapKindsTest, LaserTurretAimsAndItsBulletHits) {
  TrapData* trap = MakeTrap("LaserTurret", 30, 30);
  // Off the turret's position on all three axes, so the bullet can arrive only if the aim is
  // right.
  Cog* z = MakeZorblin(At(trap, 12, 2, 6));
  ASSERT_TRUE(StepUntil([&] { return CountOf(COMP_HOMINGBULLETCOMP) > 0; }, 300)) << "a bullet leaves";
  ASSERT_TRUE(StepUntil([&] { return !Stand(z)->blows.empty(); }, 300)) << "and reaches the Zorblin";
  EXPECT_FLOAT_EQ(Stand(z)->blows[0].Amount, -12.0f);
  EXPECT_EQ(Stand(z)->blows[0].Cause, kDamageExplosion);
  EXPECT_LT(trap->Charge, trap->MaxCharge);
}

TEST_F(TrapKindsTest, LaserTurretWithOneChargeDoesNotAimAndRests) {
  TrapData* trap = MakeTrap("LaserTurret", 30, 30);
  // Holds the charge at 1 for the whole test. The turret still activates, but must return to rest
  // without sending a bullet.
  trap->RechargeRate = 0;
  trap->Charge = 1.0f;
  MakeZorblin(At(trap, 8, 2, 4));
  ASSERT_TRUE(StepUntil([&] { return trap->State == kTrapActivating; }, 120));
  ASSERT_TRUE(StepUntil([&] { return trap->State == kTrapRest; }, 400));
  EXPECT_EQ(CountOf(COMP_HOMINGBULLETCOMP), 0u);
}

// The button override is static and would carry over into later tests, so TearDown sets both
// values back to -1. In these tests the first value holds the firing button and the second the
// scrapping one, with 1 for pressed and 0 for released.
class SatelliteTest : public TrapKindsTest {
 protected:
  void TearDown() override {
    SatelliteTrap::SetButtonOverride(-1, -1);
    TrapKindsTest::TearDown();
  }
};

TEST_F(SatelliteTest, ArrivesFiresWhileHeldPaysAndIsScrapped) {
  // Both buttons are released before the satellite exists, so that real input cannot fire or scrap
  // it.
  SatelliteTrap::SetButtonOverride(0, 0);
  const int before = Credits();
  TrapData* trap = MakeTrap("satellite", 30, 30);
  EXPECT_EQ(Credits(), before + 50);
  EXPECT_EQ(Popups("Satellite Activated!"), 1);
  EXPECT_FALSE(Data()->IsCursorActive());
  Cog* cursor = SatelliteTrap::Cursor(*trap);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(CogManager::Instance().FindCogByName("Satellite"), cursor);
  auto* boom = static_cast<RegionExplosionDamage*>(cursor->GetComponent(COMP_REGIONEXPLOSIONDAMAGE));
  ASSERT_NE(boom, nullptr);
  EXPECT_TRUE(SatelliteTrap::OrbitingIn(*trap));
  SatelliteTrap::SetButtonOverride(0, 1);
  StepTurns(5);
  EXPECT_GT(trap->CurrentHP, 0.0f) << "not scrapped while it arrives";
  // Released again before the arrival ends, or the button still held would scrap the satellite as
  // soon as it is in place.
  SatelliteTrap::SetButtonOverride(0, 0);
  ASSERT_TRUE(StepUntil([&] { return !SatelliteTrap::OrbitingIn(*trap); }, 200));
  // Held for a second: the beam burns and ten credits go.
  Data()->SetCredits(100);
  // The meter gathers parts of credits between turns and is static too, so it is cleared for an
  // exact count. At ten credits a second, 60 turns take 100 down to 90, give or take one for the
  // turn in which the firing began.
  SatelliteTrap::CreditMeter() = 0;
  SatelliteTrap::SetButtonOverride(1, 0);
  ASSERT_TRUE(StepUntil([&] { return trap->State == kTrapFiring; }, 30));
  StepTurns(60);
  EXPECT_NEAR(Credits(), 90, 1);
  EXPECT_FALSE(boom->Held) << "its explosion burns while the beam is on";
  EXPECT_GE(Beams(), 1u);
  SatelliteTrap::SetButtonOverride(0, 0);
  StepTurns(2);
  EXPECT_NE(trap->State, kTrapFiring) << "released, it stops";
  EXPECT_TRUE(boom->Held);
  // Both IDs are copied while the cogs live; the trap must take its cursor cog with it when it is
  // scrapped.
  const uint32_t id = trap->GetOwner()->GetID(), cursorID = cursor->GetID();
  const int destroyed = Data()->trapsDestroyed;
  SatelliteTrap::SetButtonOverride(0, 1);
  StepTurns(2);
  EXPECT_FALSE(Alive(id));
  EXPECT_FALSE(Alive(cursorID));
  EXPECT_EQ(Data()->trapsDestroyed, destroyed + 1);
  EXPECT_TRUE(Data()->IsCursorActive());
  EXPECT_EQ(Popups("Reciever Destroyed!"), 1);
}

TEST_F(SatelliteTest, WithNoCreditsItScrapsItselfInItsFirstFiringTurn) {
  SatelliteTrap::SetButtonOverride(0, 0);
  TrapData* trap = MakeTrap("satellite", 30, 30);
  const uint32_t id = trap->GetOwner()->GetID();
  // Set after MakeTrap, because the arrival itself pays 50 credits, which would otherwise be there
  // to burn.
  Data()->SetCredits(0);
  SatelliteTrap::SetButtonOverride(1, 0);
  const int destroyed = Data()->trapsDestroyed;
  ASSERT_TRUE(StepUntil([&] { return !Alive(id); }, 60));
  EXPECT_EQ(Data()->trapsDestroyed, destroyed + 1);
}

TEST_F(SatelliteTest, TwoSatellitesKeepTheirOwnCursorsAndALostCursorStopsTheFiring) {
  SatelliteTrap::SetButtonOverride(0, 0);
  TrapData* a = MakeTrap("satellite", 30, 30);
  TrapData* b = MakeTrap("satellite", 40, 30);
  Cog* ca = SatelliteTrap::Cursor(*a);
  Cog* cb = SatelliteTrap::Cursor(*b);
  ASSERT_NE(ca, nullptr);
  ASSERT_NE(cb, nullptr);
  EXPECT_NE(ca, cb);
  CogManager::Instance().DestroyCog(cb->GetID());
  // The lost cursor has to be gone before the button is pressed.
  StepTurns(1);
  SatelliteTrap::SetButtonOverride(1, 0);
  const int credits = Credits();
  StepTurns(30);
  EXPECT_EQ(b->State == kTrapFiring, false) << "nothing to fire from";
  // Both satellites obey the same button and draw on the same credits. The one without a cursor is
  // not firing, so the loss must come from the other.
  EXPECT_LT(Credits(), credits) << "the other one still burns";
}

}  // namespace
