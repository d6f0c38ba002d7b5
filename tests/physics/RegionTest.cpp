// Trigger regions: who is inside as bodies cross, the region's own cog, non-physical cogs, the
// staggered refresh, box turning; and explosion pushes with their fall-off.
#include <cmath>

#include "DREV/math/Random.h"
#include "PhysicsTestSupport.h"
#include "physics/PhysicsExplosion.h"
#include "physics/RegionComp.h"

using namespace DREV;
using namespace phystest;

namespace {

// Exercises trigger regions and explosions on cogs placed by hand in a 1024-unit quad tree. Four
// archetypes are registered; Zone builds the cog that carries a region, and Body from the base
// fixture places the cogs it may contain. UpdateRegions then refreshes the sets of cog IDs that
// the tests read through IsInside and GetInside. A blast is a region and an explosion on one cog,
// so its test calls UpdateRegions before it updates the blast. That test also moves the clock
// itself, since the push depends on elapsed time and on the length of the turn.
class RegionTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    // The base has to run first: it has the drev register its component types, and MakeComposer
    // looks factories up by ID at once.
    PhysicsFixture::SetUp();
    MakeComposer("Zone", {COMP_REGIONCOMP});
    MakeComposer("Body", {COMP_PHYSICSCOMP});
    // A collision component without a physics one makes this the non-physical cog of the tests.
    MakeComposer("Tree", {COMP_COLLISIONCOMP});
    MakeComposer("Blast", {COMP_REGIONCOMP, COMP_PHYSICSEXPLOSION});
  }
  static RegionComp* RegionOf(Cog* cog) { return static_cast<RegionComp*>(cog->GetComponent(COMP_REGIONCOMP)); }
  // A cog with a sphere region of radius r; the region is set up before it attaches.
  Cog* Zone(const std::string& archetype, Vector3 at, float r, bool ignoreNonPhysical = false) {
    Cog* cog = CogManager::Instance().Allocate(archetype);
    PosOf(cog)->Position = at;
    RegionComp* region = RegionOf(cog);
    region->SetBaseRadius(r);
    region->IgnoreNonPhysicalObjects = ignoreNonPhysical;
    cog->Init();
    return cog;
  }
};

TEST_F(RegionTest, TheInsideSetFollowsABodyAcrossTheRegion) {
  Cog* zone = Zone("Zone", {500, 0, 500}, 5);
  Cog* body = Body("Body", {480, 0, 500}, 1);
  // Without gravity and dampening the body keeps its speed and height, so its x after each step is
  // a whole number.
  PhysOf(body)->UseGravity = false;
  PhysOf(body)->DisableForceDampening = true;
  PosOf(body)->Velocity = {60, 0, 0};  // one unit a step
  std::vector<int> insideAt;
  for (int i = 0; i < 40; ++i) {
    drev->Step();
    drev->UpdateRegions();
    if (RegionOf(zone)->IsInside(body->GetID())) insideAt.push_back(int(std::lround(PosOf(body)->Position.x)));
  }
  // Spheres meet while the centres are closer than 5 + 1.
  ASSERT_FALSE(insideAt.empty());
  // The body visits 481 to 520. At 494 the distance is exactly 6 and does not count, so the first
  // hit is 495 and the last 505, eleven positions in all.
  EXPECT_EQ(insideAt.front(), 495);
  EXPECT_EQ(insideAt.back(), 505);
  EXPECT_EQ(insideAt.size(), 11u);
  EXPECT_FALSE(RegionOf(zone)->IsInside(zone->GetID()));
}

TEST_F(RegionTest, OwnCogIsNeverListedAndNonPhysicalCogsOnlyWhenAsked) {
  Cog* plain = Zone("Zone", {500, 0, 500}, 5);
  Cog* strict = Zone("Zone", {500, 0, 500}, 5, true);
  Cog* body = Body("Body", {501, 0, 500}, 1);
  Cog* tree = Body("Tree", {499, 0, 500}, 1);
  drev->UpdateRegions();
  const auto& a = RegionOf(plain)->GetInside();
  EXPECT_TRUE(a.count(body->GetID()));
  EXPECT_TRUE(a.count(tree->GetID()));
  EXPECT_TRUE(a.count(strict->GetID()));  // the other region's volume is there too
  EXPECT_FALSE(a.count(plain->GetID()));
  const auto& b = RegionOf(strict)->GetInside();
  // Comparing the whole set also shows that the strict region leaves out the tree, the plain zone
  // and its own cog.
  EXPECT_EQ(b, (std::set<uint32_t>{body->GetID()}));
}

// A region's bounds are filed in the same tree as the cogs, so collecting by planes alone would
// return them too. The cog's own Positional must still be seen.
TEST_F(RegionTest, RegionBoundsStayOutOfTheVisibilityPass) {
  Cog* zone = Zone("Zone", {500, 0, 500}, 5);
  Plane all[6];
  for (Plane& p : all) p = Plane{0, 0, 0, 1};  // everything is inside
  std::vector<Positional*> seen = tree->CollectVisible(all);
  EXPECT_NE(std::find(seen.begin(), seen.end(), PosOf(zone)), seen.end());
  EXPECT_EQ(std::find(seen.begin(), seen.end(), &RegionOf(zone)->GetBounds()), seen.end());
  tree->MarkVisible(all);
  EXPECT_TRUE(PosOf(zone)->InView);
  EXPECT_FALSE(RegionOf(zone)->GetBounds().InView);
}

TEST_F(RegionTest, RefreshesAreStaggeredByTheEngineGenerator) {
  const struct {
    float frequency;
    int minCalls, maxCalls;
  } rows[] = {{0, 1, 1}, {0.5f, 30, 38}, {1.0f, 60, 75}};
  for (const auto& r : rows) {
    Cog* zone = Zone("Zone", {500, 0, 500}, 5);
    RegionComp* region = RegionOf(zone);
    region->UpdateFrequency = r.frequency;
    for (uint32_t seed : {1u, 7u, 12345u}) {
      SeedRandom(seed);
      region->SetTimer(r.frequency);  // due now
      // Passing no elapsed time keeps the timer at the stagger value alone, so it can be checked
      // directly.
      region->Refresh(0);
      float t = region->GetTimer();
      EXPECT_GE(t, -0.25f * r.frequency - 1e-6f);
      EXPECT_LE(t, 0.0f);
      // The calls until the next refresh, one step of time each.
      int calls = 0;
      do {
        ++calls;
        t += 1.0f / 60;
      } while (t < r.frequency);
      EXPECT_GE(calls, r.minCalls);
      EXPECT_LE(calls, r.maxCalls);
    }
    // The same seed gives the same stagger.
    SeedRandom(99);
    region->SetTimer(r.frequency);
    region->Refresh(0);
    float first = region->GetTimer();
    SeedRandom(99);
    region->SetTimer(r.frequency);
    region->Refresh(0);
    // Exact equality is meant here: the same seed must yield the same random number, bit for bit.
    EXPECT_EQ(region->GetTimer(), first);
    // Clears this row's zone so that the next row starts with a single region again.
    CogManager::Instance().DestroyAll();
  }
}

TEST_F(RegionTest, ATurningBoxRegionIsTurnedFromItsBaseSizeEachTime) {
  Cog* cog = CogManager::Instance().Allocate("Zone");
  PosOf(cog)->Position = {500, 0, 500};
  RegionComp* region = RegionOf(cog);
  region->GetBounds().BoundingType = 1;
  region->SetBaseBox({{-2, -1, -1}, {2, 1, 1}});
  cog->Init();
  EXPECT_EQ(region->GetBounds().GetLocalBox().max, (Vector3{2, 1, 1}));
  const float c = std::cos(0.3927f), s = std::sin(0.3927f);  // a turn of 45 degrees about y
  // The scalar part comes first. The second entry applies the double-angle formulas to c and s,
  // giving 90 degrees, so the sequence is 45, 90, 45 and 0 degrees.
  Quat turns[] = {{c, 0, s, 0}, {c * c - s * s, 0, 2 * c * s, 0}, {c, 0, s, 0}, {1, 0, 0, 0}};
  for (const Quat& q : turns) {
    PosOf(cog)->Orientation = q;
    drev->UpdateRegions();
  }
  // Back at no turn: the box it started with, however often it was turned.
  EXPECT_NEAR(region->GetBounds().GetLocalBox().max.x, 2, 1e-5);
  EXPECT_NEAR(region->GetBounds().GetLocalBox().max.z, 1, 1e-5);
  // With the offset turned along and the bounds following the cog.
  region->OffsetPosition = {0, 0, -3};
  PosOf(cog)->Orientation = {c * c - s * s, 0, 2 * c * s, 0};  // 90 degrees
  drev->UpdateRegions();
  Vector3 at = region->GetBounds().Position;
  // The offset of 3 along z ends up along x after a quarter turn. Only its length is checked, so
  // the test does not fix which way a positive turn goes.
  EXPECT_NEAR(std::fabs(at.x - 500), 3, 1e-4);
  EXPECT_NEAR(at.z, 500, 1e-4);
  // The quarter turn swaps the half sizes 2 and 1 between x and z.
  EXPECT_NEAR(region->GetBounds().GetLocalBox().max.x, 1, 1e-5);
  EXPECT_NEAR(region->GetBounds().GetLocalBox().max.z, 2, 1e-5);
}

// Time and distance each leave the force whole up to 1. Beyond that the expected factors follow 10
// to the power of minus twice the value, and the two multiply: 2 seconds and 2 units give 1e-4
// times 1e-4, or 1e-8.
TEST_F(RegionTest, ExplosionForceFallsOffWithTimeAndDistance) {
  Cog* blast = Zone("Blast", {500, 0, 500}, 20);
  auto* explosion = static_cast<PhysicsExplosion*>(blast->GetComponent(COMP_PHYSICSEXPLOSION));
  const struct {
    float elapsed, distance, factor;
  } rows[] = {
      {0.5f, 0.5f, 1},     {0.5f, 1.0f, 1},     {1.0f, 1.0f, 1},      {0.5f, 3.0f, 1e-6f},
      {2.0f, 0.5f, 1e-4f}, {2.0f, 2.0f, 1e-8f}, {1.5f, 1.0f, 0.001f},
  };
  for (const auto& r : rows) {
    // The tolerance scales with the factor, because a fixed one would let the tiny values pass
    // unchecked.
    EXPECT_NEAR(explosion->MagnitudeAt(r.elapsed, r.distance) / 100.0f, r.factor, r.factor * 1e-3f)
        << r.elapsed << " " << r.distance;
  }
  explosion->ForceLossTime = explosion->ForceLossDist = false;
  EXPECT_FLOAT_EQ(explosion->MagnitudeAt(5, 5), 100);
}

TEST_F(RegionTest, ExplosionsPushInsideBodiesAwayFromTheFocusAfterTheirDelay) {
  // Set before the blast is made, as its elapsed time counts from here: 10.5 below means half a
  // second, still within the undiminished first second.
  clock.mGameSeconds = 10;
  Cog* blast = Zone("Blast", {500, 0, 500}, 20);
  auto* explosion = static_cast<PhysicsExplosion*>(blast->GetComponent(COMP_PHYSICSEXPLOSION));
  // With distance loss on, a body 3 units away would get a millionth of the force, too little for
  // the checks below.
  explosion->ForceLossDist = false;
  Cog* near = Body("Body", {503, 0, 500}, 1);
  // At 60 units it is well beyond the reach of 20 + 1, so it must stay unpushed.
  Cog* far = Body("Body", {500, 0, 560}, 1);
  Cog* wall = Body("Tree", {497, 0, 500}, 1);
  drev->UpdateRegions();
  ASSERT_TRUE(RegionOf(blast)->IsInside(near->GetID()));
  ASSERT_TRUE(RegionOf(blast)->IsInside(wall->GetID()));
  clock.mDeltaSeconds = 0.5;

  clock.mGameSeconds = 10.2;  // before the start offset
  blast->Update();
  EXPECT_EQ(PhysOf(near)->GetForce(), (Vector3{}));

  clock.mGameSeconds = 10.5;
  blast->Update();
  EXPECT_NEAR(PhysOf(near)->GetForce().x, 100 * 0.5f, 1e-3);  // magnitude times the turn
  EXPECT_NEAR(PhysOf(near)->GetForce().z, 0, 1e-6);
  EXPECT_EQ(PhysOf(far)->GetForce(), (Vector3{}));

  // Along a fixed direction, only cogs with the affected component.
  PhysOf(near)->SetForce(0, 0, 0);
  explosion->CenterOnFocalPoint = false;
  // The length of 2 must not count: the expected 50 is 100 times the half-second turn, so the
  // direction is normalized first.
  explosion->ForceDirection = {0, 2, 0};
  explosion->AffectedCompID = COMP_PHYSICSCOMP;
  blast->Update();
  EXPECT_NEAR(PhysOf(near)->GetForce().y, 50, 1e-3);
  // The near body has no collision component, so it is now skipped even though it is still inside.
  explosion->AffectedCompID = COMP_COLLISIONCOMP;
  PhysOf(near)->SetForce(0, 0, 0);
  blast->Update();
  EXPECT_EQ(PhysOf(near)->GetForce(), (Vector3{}));
}

}  // namespace
