// The explosion, bomb, homing bullet, status region and damagable pieces on the arena, and the
// traps against real Zorblins: kills booked as trap kills, kinds the fan and the vortex spare.
#include <cmath>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "TrapFixture.h"
#include "game/camera/GameCamera.h"
#include "game/traps/BombComp.h"
#include "game/traps/Damagable.h"
#include "game/traps/HomingBulletComp.h"
#include "game/traps/RegionExplosionDamage.h"
#include "game/traps/StatusRegion.h"
#include "game/traps/TrapBehaviors.h"
#include "game/zorblins/BaseZorblin.h"
#include "physics/CollisionData.h"
#include "physics/PhysicsComp.h"
#include "physics/RegionComp.h"

using namespace DREV;
using gametest::TrapFixture;

namespace {

class PiecesTest : public TrapFixture {
 protected:
  Vector3 Ground(int x = 40, int z = 40) { return TileCentre(x, z) + Vector3{0, 1, 0}; }
  // A cog of a code-made composer of a Positional and the given components.
  Cog* Make(const std::string& name, std::initializer_list<uint32_t> ids) {
    // The archetype is registered once per name, and a later call with that name ignores its list
    // of components. A name must therefore go with the same list throughout.
    if (!CogManager::Instance().FindArchetype(name)) {
      auto* c = new CogComposer;
      c->SetName(name);
      c->AddComponent(COMP_POSITIONAL, &PositionalFactory::Instance());
      for (uint32_t id : ids) c->AddComponent(id, CogManager::Instance().FindFactory(id));
      CogManager::Instance().RegisterArchetype(name, c);
    }
    return CogManager::Instance().Allocate(name);
  }
  // The position is set before Init so that the components start from the right place, and
  // UpdateTree then brings the spatial tree in line with it. Figures that Init reads must be set
  // before this call.
  Cog* Place(Cog* cog, const Vector3& at) {
    Pos(cog)->Position = at;
    cog->Init();
    Pos(cog)->UpdateTree();
    return cog;
  }
  // An explosion of the bomb's archetype, its figures set before it starts.
  RegionExplosionDamage* Explosion(const Vector3& at, float amount, float dropoff, bool continuous = false) {
    Cog* cog = CogManager::Instance().Allocate("BombExplosion");
    // An ASSERT returns without a value and does not compile in a function that returns a pointer,
    // so a missing archetype is reported with EXPECT.
    EXPECT_NE(cog, nullptr);
    auto* boom = static_cast<RegionExplosionDamage*>(cog->GetComponent(COMP_REGIONEXPLOSIONDAMAGE));
    boom->DamageAmount = amount;
    boom->DropoffRate = dropoff;
    boom->ContinuousDamage = continuous;
    // Damage begins a tenth of a second after the start, about six turns, so tests can still set
    // further fields on the returned component, and they wait for the first blow with StepUntil.
    boom->DamageStartTime = 0.1f;
    Place(cog, at);
    return boom;
  }
  size_t Explosions() {
    size_t n = 0;
    // Counts living explosions by trying the ids from 1 to a margin of 64 past the number of cogs
    // created; ids with no cog behind them give null and are passed over.
    for (uint32_t id = 1; id < CogManager::Instance().GetCogsCreated() + 64; ++id) {
      Cog* c = CogManager::Instance().AccessCog(id);
      if (c && c->GetComponent(COMP_REGIONEXPLOSIONDAMAGE)) ++n;
    }
    return n;
  }
};

TEST_F(PiecesTest, ExplosionDamageFallsOffWithDistanceAndNeverHeals) {
  const Vector3 at = Ground();
  Cog* near = MakeZorblin(at + Vector3{4, 0, 0});
  Cog* far = MakeZorblin(at + Vector3{0, 0, 12});
  Explosion(at, 100, 10);
  ASSERT_TRUE(StepUntil([&] { return !Stand(near)->blows.empty(); }, 60));
  // The damage is the amount less the drop-off times the distance: 100 - 10 * 4 = 60, recorded as
  // a negative change in hit points.
  EXPECT_NEAR(Stand(near)->blows[0].Amount, -60.0f, 0.01f);
  EXPECT_EQ(Stand(near)->blows[0].Cause, kDamageExplosion);
  // At distance 12 the sum is 100 - 10 * 12 = -20, which is held at 0 so that it does not turn
  // into healing. The blow is still delivered, with an amount of 0, in the same turn as the near
  // one.
  ASSERT_EQ(Stand(far)->blows.size(), 1u);
  EXPECT_FLOAT_EQ(Stand(far)->blows[0].Amount, 0.0f);
  StepTurns(30);
  EXPECT_EQ(Stand(near)->blows.size(), 1u) << "one blow";
}

TEST_F(PiecesTest, AContinuousExplosionSpreadsItsDamageOverTheTurns) {
  const Vector3 at = Ground();
  Cog* z = MakeZorblin(at + Vector3{1, 0, 0});
  // A drop-off of 0 makes the damage independent of distance, leaving a plain rate of 20 a second.
  RegionExplosionDamage* boom = Explosion(at, 20, 0, true);
  boom->ContinuousTerrainDeformRate = 0.5f;
  ASSERT_TRUE(StepUntil([&] { return !Stand(z)->blows.empty(); }, 60));
  std::vector<float> deforms;
  for (int i = 0; i < 60; ++i) {
    StepTurns(1);
    // Notes each new value of the last deform time, so the list grows by one for every crater made
    // while the loop runs.
    if (deforms.empty() || boom->LastDeformTime != deforms.back()) deforms.push_back(boom->LastDeformTime);
  }
  // The wait above ended on the first blow, and sixty turns follow it, so 61 shares of 20 / 60 are
  // expected, about 20.33.
  EXPECT_NEAR(Stand(z)->Taken(), 20.0f + 20.0f / 60.0f, 0.5f) << "twenty a second";
  // One second at one crater per half second allows the value seen first and two changes.
  EXPECT_LE(deforms.size(), 3u) << "a crater at most every half second";
}

TEST(ExplosionCrater, RadiusAndDecalFollowTheRegion) {
  // Both values fit 2.5 times the region's radius plus 5: 7.5 + 5 = 12.5 and 12.5 + 5 = 17.5.
  EXPECT_FLOAT_EQ(RegionExplosionDamage::CraterRadius(3), 12.5f);
  EXPECT_FLOAT_EQ(RegionExplosionDamage::CraterRadius(5), 17.5f);
}

TEST_F(PiecesTest, AShakingExplosionShakesTheCameraAndGoesOnWithoutOne) {
  RegionExplosionDamage* boom = Explosion(Ground(), 10, 0);
  // Setting this after the explosion was placed is early enough, since the flag is read when the
  // explosion starts and not in Init.
  boom->ShakeCamera = true;
  Cog* camera = CogManager::Instance().FindCogByName("Camera");
  ASSERT_NE(camera, nullptr);
  auto* view = static_cast<GameCamera*>(camera->GetComponent(COMP_GAMECAMERA));
  ASSERT_TRUE(StepUntil([&] { return boom->Started; }, 60));
  EXPECT_GT(view->GetShakeLeft(), 0.0f);
  // With the camera gone the next explosion has nothing to shake; it must still start and log no
  // error.
  CogManager::Instance().DestroyCog(camera->GetID());
  StepTurns(1);
  RegionExplosionDamage* second = Explosion(Ground(50, 50), 10, 0);
  second->ShakeCamera = true;
  ASSERT_TRUE(StepUntil([&] { return second->Started; }, 60));
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(PiecesTest, ABombExplodesOnceWhenItLandsTimesOutOrHitsATrap) {
  Cog* bomb = CogManager::Instance().Allocate("bomb");
  ASSERT_NE(bomb, nullptr);
  Place(bomb, Ground() + Vector3{0, 20, 0});
  const uint32_t id = bomb->GetID();
  const size_t before = Explosions();
  ASSERT_TRUE(StepUntil([&] { return !Alive(id); }, 600)) << "it falls and lands";
  EXPECT_EQ(Explosions(), before + 1);

  // Landing and running out of time in one turn is still one explosion.
  Cog* second = CogManager::Instance().Allocate("bomb");
  Place(second, Ground(50, 50));
  auto* comp = static_cast<BombComp*>(second->GetComponent(COMP_BOMBCOMP));
  comp->ExplodeTime = 0;
  // Counted afresh, because the explosion of the first bomb may still be alive.
  const size_t now = Explosions();
  // Landing and the timeout are both triggered by hand before a turn passes, so the two causes
  // fall together and must share one explosion.
  comp->CollideMap({});
  comp->Update();
  StepTurns(1);
  EXPECT_EQ(Explosions(), now + 1);

  TrapData* trap = MakeTrap("Hammer", 60, 60);
  const uint32_t trapID = trap->GetOwner()->GetID();
  Cog* third = CogManager::Instance().Allocate("bomb");
  Place(third, trap->GetPositional()->Position + Vector3{0, 3, 0});
  // The collision is reported directly instead of waiting for the bomb to fall. The trap's killing
  // blow is set within the call, while the trap itself is checked for removal after a turn.
  static_cast<BombComp*>(third->GetComponent(COMP_BOMBCOMP))->CollideObj(trapID, {});
  EXPECT_EQ(trap->KillingBlow.Cause, kDamageBombFlattening);
  StepTurns(1);
  EXPECT_FALSE(Alive(trapID));
}

TEST_F(PiecesTest, AHomingBulletReachesAMovingTarget) {
  Cog* target = MakeZorblin(Ground() + Vector3{30, 3, 0});
  // The target moves across the bullet's path, so a bullet that flew to the starting position
  // would miss it.
  Pos(target)->Velocity = {0, 0, 5};
  Cog* bullet = Make("TestBullet", {COMP_HOMINGBULLETCOMP});
  Place(bullet, Ground());
  const uint32_t id = bullet->GetID();
  auto* comp = static_cast<HomingBulletComp*>(bullet->GetComponent(COMP_HOMINGBULLETCOMP));
  comp->damageAmount = 7;
  comp->damageType = kDamageExplosion;
  comp->SetTarget(target->GetID());
  ASSERT_TRUE(StepUntil([&] { return !Alive(id); }, 600));
  ASSERT_EQ(Stand(target)->blows.size(), 1u);
  // damageAmount is given as a positive figure and reaches the target with its sign turned, 7
  // becoming -7.
  EXPECT_FLOAT_EQ(Stand(target)->blows[0].Amount, -7.0f);
  EXPECT_EQ(Stand(target)->blows[0].SourceID, int32_t(id));
}

TEST_F(PiecesTest, ABulletWhoseTargetGoesDisappearsAndOneWithNoTimeHitsAtOnce) {
  // The distance of 60 keeps the bullet in flight during the five turns before its target is
  // destroyed.
  Cog* target = MakeZorblin(Ground() + Vector3{60, 3, 0});
  Cog* bullet = Make("TestBullet", {COMP_HOMINGBULLETCOMP});
  Place(bullet, Ground());
  const uint32_t id = bullet->GetID();
  static_cast<HomingBulletComp*>(bullet->GetComponent(COMP_HOMINGBULLETCOMP))->SetTarget(target->GetID());
  StepTurns(5);
  CogManager::Instance().DestroyCog(target->GetID());
  StepTurns(2);
  EXPECT_FALSE(Alive(id));

  Cog* still = MakeZorblin(Ground() + Vector3{10, 3, 0});
  struct Case {
    bool fixedTime;
    float time;
    Vector3 offset;
  };
  // The first case has distance to cover in no time, the second has no distance at all. Either
  // could end in a division by zero, hence the check that the position stays finite.
  for (const Case c : {Case{true, 0, {5, 0, 0}}, Case{false, -1, {0, 0, 0}}}) {
    Cog* b = Make("TestBullet", {COMP_HOMINGBULLETCOMP});
    auto* comp = static_cast<HomingBulletComp*>(b->GetComponent(COMP_HOMINGBULLETCOMP));
    comp->fixedTime = c.fixedTime;
    comp->timeTillHit = c.time;
    Place(b, Pos(still)->Position + c.offset);
    comp->SetTarget(still->GetID());
    const size_t blows = Stand(still)->blows.size();
    comp->Update();
    EXPECT_EQ(Stand(still)->blows.size(), blows + 1) << "at once";
    EXPECT_TRUE(comp->HasHit());
    EXPECT_TRUE(std::isfinite(Pos(b)->Position.x));
    StepTurns(1);
  }
}

TEST_F(PiecesTest, AStatusRegionInfectsForItsUsesThenGoes) {
  const Vector3 at = Ground();
  Cog* a = MakeZorblin(at + Vector3{1, 0, 0});
  Cog* b = MakeZorblin(at + Vector3{-1, 0, 0});
  Cog* cloud = Make("TestCloud", {COMP_REGIONCOMP, COMP_STATUSREGION});
  auto* region = static_cast<RegionComp*>(cloud->GetComponent(COMP_REGIONCOMP));
  region->SetBaseRadius(5);
  auto* status = static_cast<StatusRegion*>(cloud->GetComponent(COMP_STATUSREGION));
  status->StatusEffectType = 5;
  status->EffectDuration = 6;
  status->MaxUses = 3;
  Place(cloud, at);
  const uint32_t id = cloud->GetID();
  ASSERT_TRUE(StepUntil([&] { return !Alive(id); }, 60)) << "three uses on two stand-ins";
  EXPECT_GE(Stand(a)->effects.size() + Stand(b)->effects.size(), 3u);
  EXPECT_EQ(Stand(a)->effects[0], 5);
  EXPECT_FLOAT_EQ(Stand(a)->lastDuration, 6.0f);
}

TEST_F(PiecesTest, AStatusRegionWithoutUsesKeepsInfectingWhenItIsNotToGo) {
  Cog* a = MakeZorblin(Ground() + Vector3{1, 0, 0});
  Cog* cloud = Make("TestCloud", {COMP_REGIONCOMP, COMP_STATUSREGION});
  static_cast<RegionComp*>(cloud->GetComponent(COMP_REGIONCOMP))->SetBaseRadius(5);
  auto* status = static_cast<StatusRegion*>(cloud->GetComponent(COMP_STATUSREGION));
  status->MaxUses = 0;
  status->KillAfterUses = false;
  Place(cloud, Ground());
  StepTurns(30);
  EXPECT_TRUE(Alive(cloud->GetID()));
  EXPECT_GT(Stand(a)->effects.size(), 5u);
  // With no uses to begin with, infecting must not count the figure down below 0.
  EXPECT_EQ(status->MaxUses, 0);
}

TEST_F(PiecesTest, ADamagableSurvivesAtZeroAndGoesBelowIt) {
  Cog* prop = Make("TestProp", {COMP_DAMAGABLE});
  static_cast<Damagable*>(prop->GetComponent(COMP_DAMAGABLE))->MaxHP = 5;
  Place(prop, Ground());
  const uint32_t id = prop->GetID();
  auto* d = static_cast<Damagable*>(prop->GetComponent(COMP_DAMAGABLE));
  // Init fills the current hit points from MaxHP, which is why MaxHP is set before the prop is
  // placed.
  EXPECT_FLOAT_EQ(d->CurrentHP, 5.0f);
  ArgumentCursor args = ArgumentBuffer::AcquireWith(DamageInfo{0, -5.0f, kDamageZorblinBlow});
  prop->CallFunction("Damage", args);
  StepTurns(1);
  EXPECT_TRUE(Alive(id)) << "exactly 0 survives";
  // The first blow took 5 - 5 = 0 and the prop lived; this one takes it to -1. Removal thus needs
  // a value below 0, not 0 itself.
  ArgumentCursor again = ArgumentBuffer::AcquireWith(DamageInfo{0, -1.0f, kDamageZorblinBlow});
  prop->CallFunction("Damage", again);
  StepTurns(1);
  EXPECT_FALSE(Alive(id));
}

// Real Zorblins in front of traps.
class RealZorblinTest : public TrapFixture {
 protected:
  // Returns null when the kind or its component is missing, so callers check the result before
  // using it.
  BaseZorblin* Zorblin(const std::string& kind, const Vector3& at) {
    Cog* cog = CogManager::Instance().CreateAt(kind, at);
    EXPECT_NE(cog, nullptr) << kind;
    auto* z = cog ? static_cast<BaseZorblin*>(cog->GetComponent(COMP_BASEZORBLIN)) : nullptr;
    if (!z) return nullptr;
    // Held where it is: standing, with no path to walk.
    z->TurnOffAI();
    z->SetState(kZorDeciding);
    auto* body = static_cast<PhysicsComp*>(cog->GetComponent(COMP_PHYSICSCOMP));
    body->UseGravity = false;
    // The position is set again because creation can start a Zorblin at another height than the
    // one asked for; with gravity off and no velocity it then stays here.
    Pos(cog)->Position = at;
    Pos(cog)->Velocity = {};
    Pos(cog)->UpdateTree();
    return z;
  }
};

TEST_F(RealZorblinTest, AZorblinKilledByATrapIsBookedAsATrapKill) {
  TrapData* trap = MakeTrap("Axe", 30, 30);
  trap->SetBehavior("Basic");
  trap->EffectMagnitude = 1000;
  BaseZorblin* z = Zorblin("Basic", trap->GetPositional()->Position + Vector3{1.5f, 1, 0});
  ASSERT_NE(z, nullptr);
  const uint32_t id = z->GetOwner()->GetID();
  const int trapKills = Data()->trapKills;
  ASSERT_TRUE(StepUntil([&] { return !Alive(id); }, 600));
  // The data controller's figure is compared with its value before the trap struck, while Kills()
  // is expected to start from zero.
  EXPECT_EQ(Data()->trapKills, trapKills + 1);
  EXPECT_EQ(Kills(), 1);
}

TEST_F(RealZorblinTest, TheFanPushesABomberWithoutSpendingCharge) {
  TrapData* trap = MakeTrap("Fan", 30, 30);
  BaseZorblin* z = Zorblin("Bomber", trap->GetPositional()->Position + Vector3{0, 1, -4});
  ASSERT_NE(z, nullptr);
  ASSERT_EQ(z->ZorID, kZorBomber);
  ASSERT_TRUE(StepUntil([&] { return trap->State == kTrapFiring; }, 60));
  StepTurns(20);
  // Firing at a Bomber costs the fan nothing, so after twenty turns the charge is still at its
  // maximum.
  EXPECT_FLOAT_EQ(trap->Charge, trap->MaxCharge) << "it keeps blowing";
  EXPECT_NE(z->State, kZorAirborne) << "not knocked over";
}

TEST_F(RealZorblinTest, TheVortexHoldsAPsychicWithoutSpendingCharge) {
  TrapData* trap = MakeTrap("Vortex", 30, 30);
  BaseZorblin* psychic = Zorblin("Psychic", trap->GetPositional()->Position + Vector3{6, 1, 0});
  BaseZorblin* basic = Zorblin("Basic", trap->GetPositional()->Position + Vector3{-6, 1, 0});
  ASSERT_NE(psychic, nullptr);
  ASSERT_NE(basic, nullptr);
  ASSERT_TRUE(StepUntil([&] { return trap->State == kTrapFiring; }, 120)) << "the Basic one triggers it";
  const uint32_t basicID = basic->GetOwner()->GetID();
  CogManager::Instance().DestroyCog(basicID);
  StepTurns(2);
  // Read after the Basic one has gone, since firing at that one may have cost charge; from here
  // the Psychic is the sole target.
  const float charge = trap->Charge;
  StepTurns(30);
  // The Psychic keeps the vortex firing although it is neither thrown nor paid for with charge.
  EXPECT_EQ(trap->State, kTrapFiring) << "a Zorblin is still found";
  EXPECT_FLOAT_EQ(trap->Charge, charge);
  EXPECT_NE(psychic->State, kZorAirborne);
}

TEST_F(RealZorblinTest, AStatusRegionSkipsZorblinsThatAlreadyHaveItsEffect) {
  BaseZorblin* z = Zorblin("Basic", TileCentre(40, 40) + Vector3{0, 1, 0});
  ASSERT_NE(z, nullptr);
  Cog* cloud = CogManager::Instance().Allocate("MobilePoisonMist");
  ASSERT_NE(cloud, nullptr);
  Pos(cloud)->Position = Pos(z->GetOwner())->Position;
  cloud->Init();
  auto* status = static_cast<StatusRegion*>(cloud->GetComponent(COMP_STATUSREGION));
  // Taken after Init and before the first infection, as the figure itself is counted down with
  // each use.
  const int uses = status->MaxUses;
  ASSERT_TRUE(StepUntil([&] { return z->CurrentEffect == kEffectPoisoned; }, 120));
  // The cloud stays over the Zorblin for these turns; without the skip, uses would go on being
  // spent on it.
  StepTurns(20);
  EXPECT_EQ(status->MaxUses, uses - 1) << "one use: the Zorblin is poisoned already";
}

}  // namespace
