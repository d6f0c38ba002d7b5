// Collisions: the world planes and the terrain, bounces, friction, rest, object impulses, the
// calls that reach the cogs, handlers that change the world during the step, and the two ways
// of finding object contacts.
#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "PhysicsTestSupport.h"
#include "common/HeightMapFixture.h"
#include "physics/HeightMapPlanes.h"

using namespace DREV;
using namespace phystest;

namespace {

// Puts bodies in contact with the world planes, terrains and each other, then compares their
// positions, velocities and rest flags with the calls their cogs received. Ball is a cog with
// physics, Rock one without. Some tests call Collide on a single body to look at one contact
// alone; others run whole steps, so that integration, resting and collision act in their normal
// order. The calls end up in the shared Hits list, which HitsOf filters. Tests that loop over rows
// destroy all cogs after each row, because a leftover body could touch the next one.
class CollisionTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    MakeComposer("Ball", {COMP_PHYSICSCOMP, COMP_COLLISIONCOMP, kRecorderID});
    MakeComposer("Rock", {COMP_COLLISIONCOMP, kRecorderID});
  }
  // With gravity and damping off, only a collision changes the velocity, so the results can be
  // compared with exact impulse formulas.
  Cog* FloatingBall(Vector3 p, Vector3 v, float mass = 1) {
    Cog* cog = Body("Ball", p, 1, v);
    PhysOf(cog)->UseGravity = false;
    PhysOf(cog)->DisableForceDampening = true;
    PhysOf(cog)->SetMass(mass);
    PhysOf(cog)->SetInertiaSphere(1);
    return cog;
  }
  // With object true it returns contacts with other bodies, with false those with the terrain and
  // the world planes. The hits are copied, so a result survives Hits().clear().
  std::vector<Hit> HitsOf(Cog* cog, bool object) const {
    std::vector<Hit> out;
    for (const Hit& h : Hits()) {
      if (h.cog == cog->GetID() && h.object == object) out.push_back(h);
    }
    return out;
  }
  FlatTerrain flat;
};

TEST_F(CollisionTest, ASphereOnTheWorldFloorIsPutOnItAndToldSo) {
  // The floor is at y = -5. A centre at -4.5 with radius 1 is 0.5 too low, so it is lifted to -4,
  // and the contact point lies one radius below that, at -5.
  Cog* ball = Body("Ball", {500, -4.5f, 500});
  EXPECT_TRUE(CollOf(ball)->Collide());
  EXPECT_FLOAT_EQ(PosOf(ball)->Position.y, -4);
  auto map = HitsOf(ball, false);
  ASSERT_EQ(map.size(), 1u);
  EXPECT_FLOAT_EQ(map[0].data.position.y, -4);
  EXPECT_FLOAT_EQ(map[0].data.contact.y, -5);
  EXPECT_EQ(map[0].data.normal, (Vector3{0, 1, 0}));
  EXPECT_EQ(CollOf(ball)->GetMapContactCount(), 1);
  // Slow enough to rest: the next test only clears the flag.
  EXPECT_TRUE(PosOf(ball)->Flags & kRestFlag);
  EXPECT_FALSE(CollOf(ball)->Collide());
  EXPECT_FALSE(PosOf(ball)->Flags & kRestFlag);
  EXPECT_EQ(HitsOf(ball, false).size(), 1u);
}

TEST_F(CollisionTest, TheWorldWallsKeepBodiesInside) {
  // The walls stand at 0 and 1024 in x and z, so a ball of radius 1 is put back to 1 or 1023. In
  // the last row the centre is already 6 beyond the wall; it still gets the inward normal and is
  // brought back by 7.
  const struct {
    Vector3 at;
    Vector3 normal;
    Vector3 placed;
  } rows[] = {
      {{0.5f, 100, 500}, {1, 0, 0}, {1, 100, 500}},
      {{500, 100, 0.25f}, {0, 0, 1}, {500, 100, 1}},
      {{1023.5f, 100, 500}, {-1, 0, 0}, {1023, 100, 500}},
      {{500, 100, 1030}, {0, 0, -1}, {500, 100, 1023}},
  };
  for (const auto& r : rows) {
    Hits().clear();
    Cog* ball = Body("Ball", r.at);
    CollOf(ball)->Collide();
    ASSERT_EQ(HitsOf(ball, false).size(), 1u);
    EXPECT_EQ(HitsOf(ball, false)[0].data.normal, r.normal);
    EXPECT_NEAR(PosOf(ball)->Position.x, r.placed.x, 1e-4);
    EXPECT_NEAR(PosOf(ball)->Position.z, r.placed.z, 1e-4);
    CogManager::Instance().DestroyAll();
  }
}

// The highest centre after the first bounce of a ball dropped from 50 units above the ground.
float BounceApex(CollisionTest& t, PhysicsDrev& drev, float e, int steps) {
  (void)t;
  Cog* ball = CogManager::Instance().CreateAt("Ball", {500, 51, 500});
  auto* p = static_cast<Positional*>(ball->GetComponent(COMP_POSITIONAL));
  p->SetRadius(1);
  p->UpdateTree();
  auto* body = static_cast<PhysicsComp*>(ball->GetComponent(COMP_PHYSICSCOMP));
  auto* coll = static_cast<CollisionComp*>(ball->GetComponent(COMP_COLLISIONCOMP));
  body->DisableForceDampening = true;
  coll->Restitution = e;
  // Heights count only from the first upward velocity on; otherwise the starting height of 51
  // would be the maximum. A ball that never moves upward returns its final height, which suits a
  // restitution of 0.
  bool bounced = false;
  float apex = -100;
  for (int i = 0; i < steps; ++i) {
    drev.Step();
    if (p->Velocity.y > 0) bounced = true;
    if (bounced) apex = std::max(apex, p->Position.y);
  }
  return bounced ? apex : p->Position.y;
}

TEST_F(CollisionTest, BounceHeightFollowsTheRestitution) {
  drev->SetTerrain(&flat);
  // The rebound speed scales with e and the height with its square. The centre drops 50, from 51
  // to 1, so e = 0.8 should bring it back to 1 + 0.64 * 50 = 33.
  const struct {
    float e;
    float apex;
  } rows[] = {{1.0f, 51}, {0.8f, 1 + 0.64f * 50}, {0.5f, 1 + 0.25f * 50}, {0.0f, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.e);
    float apex = BounceApex(*this, *drev, r.e, 200);
    // Discrete steps do not hit the exact apex, so the margin grows with the height: for 33 it is
    // 1.32 + 0.3 = 1.62.
    EXPECT_NEAR(apex, r.apex, 0.04f * r.apex + 0.3f);
    CogManager::Instance().DestroyAll();
  }
}

TEST_F(CollisionTest, FrictionStopsASlidingBody) {
  drev->SetTerrain(&flat);
  for (float mu : {0.0f, 0.1f}) {
    Cog* ball = Body("Ball", {100, 1, 500}, 1, {30, 0, 0});
    PhysOf(ball)->DisableForceDampening = true;
    // Without a rebound the ball stays on the ground, so friction acts on a steady contact.
    CollOf(ball)->Restitution = 0;
    CollOf(ball)->KineticFriction = mu;
    Steps(120);
    Positional* p = PosOf(ball);
    if (mu == 0) {
      EXPECT_NEAR(p->Velocity.x, 30, 0.01f);
      // 120 steps at 1/60 s are 2 seconds, and 30 units a second carry the ball from 100 to 160.
      EXPECT_NEAR(p->Position.x, 160, 0.6f);
    } else {
      EXPECT_FLOAT_EQ(p->Velocity.x, 0);
      EXPECT_LT(p->Position.x, 110);
    }
    EXPECT_NEAR(p->Position.y, 1, 0.1f);
    CogManager::Instance().DestroyAll();
  }
}

TEST_F(CollisionTest, HeadOnCollisionsConserveMomentumByBothPaths) {
  const struct { float m1, m2, e; } rows[] = {{1, 1, 1}, {1, 3, 1}, {2, 1, 0.5f}, {1, 1, 0}, {0.01f, 100, 1}};
  // The quad tree and the plain lists are two ways of finding the pair; the response must not
  // depend on which one found it.
  for (bool tree : {true, false}) {
    drev->GetSettings().UseQuadTree = tree;
    for (const auto& r : rows) {
      SCOPED_TRACE(std::to_string(tree) + " " + std::to_string(r.m1) + " " + std::to_string(r.m2));
      Cog* a = FloatingBall({500, 100, 500}, {10, 0, 0}, r.m1);
      Cog* b = FloatingBall({501.5f, 100, 500}, {-10, 0, 0}, r.m2);
      CollOf(a)->Restitution = r.e;
      CollOf(b)->Restitution = 1;  // the smaller one counts
      // One call settles the pair: it also changes the velocity of b, whose own Collide is not
      // run.
      CollOf(a)->Collide();
      float v1 = PosOf(a)->Velocity.x, v2 = PosOf(b)->Velocity.x;
      // These two conditions fix both velocities. For masses 1 and 3 with e = 1, the momentum is
      // 10 - 30 = -20 and the bodies must part at 20, which gives v1 = -20 and v2 = 0.
      EXPECT_NEAR(r.m1 * v1 + r.m2 * v2, r.m1 * 10 - r.m2 * 10, 1e-3f * (r.m1 + r.m2) * 10);
      EXPECT_NEAR(v2 - v1, r.e * 20, 1e-3f * 20);
      EXPECT_FLOAT_EQ(PosOf(a)->Velocity.y, 0);
      CogManager::Instance().DestroyAll();
    }
  }
}

TEST_F(CollisionTest, EqualBodiesExchangeVelocitiesAndSeparatingOnesOnlyMoveApart) {
  Cog* a = FloatingBall({500, 100, 500}, {10, 0, 0});
  Cog* b = FloatingBall({501.5f, 100, 500}, {-10, 0, 0});
  CollOf(a)->Collide();
  EXPECT_NEAR(PosOf(a)->Velocity.x, -10, 1e-4);
  EXPECT_NEAR(PosOf(b)->Velocity.x, 10, 1e-4);
  // Now moving apart but still overlapping: moved out and told, no impulse.
  Hits().clear();
  CollOf(a)->Collide();
  EXPECT_NEAR(PosOf(a)->Velocity.x, -10, 1e-4);
  EXPECT_NEAR(PosOf(b)->Velocity.x, 10, 1e-4);
  ASSERT_EQ(HitsOf(a, true).size(), 1u);
  EXPECT_EQ(HitsOf(a, true)[0].other, b->GetID());
  // Only the body whose Collide runs is told of the contact; the other one gets no call.
  EXPECT_TRUE(HitsOf(b, true).empty());
}

TEST_F(CollisionTest, TheRestThresholdStopsSlowBodiesOnly) {
  const struct {
    float speed;
    bool rests;
  } rows[] = {{0, true}, {4.9f, true}, {5.1f, false}, {20, false}};
  for (const auto& r : rows) {
    Cog* ball = Body("Ball", {500, -4.2f, 500}, 1, {0, -r.speed, 0});
    // At full restitution a fast ball leaves at the speed it came with, 5.1 down becoming 5.1 up.
    // A velocity of 0 can therefore only come from the rest rule, which takes effect somewhere
    // between 4.9 and 5.1.
    CollOf(ball)->Restitution = 1;
    CollOf(ball)->Collide();
    EXPECT_EQ(bool(PosOf(ball)->Flags & kRestFlag), r.rests) << r.speed;
    EXPECT_FLOAT_EQ(PosOf(ball)->Velocity.y, r.rests ? 0 : r.speed);
    CogManager::Instance().DestroyAll();
  }
}

TEST_F(CollisionTest, ARestingBodySkipsOneStepAndIsTestedAgain) {
  drev->SetTerrain(&flat);
  Cog* ball = Body("Ball", {500, 1, 500});
  Steps(1);
  EXPECT_TRUE(PosOf(ball)->Flags & kRestFlag);
  float y = PosOf(ball)->Position.y;
  size_t calls = Hits().size();
  Steps(1);  // integration skipped, the flag cleared
  EXPECT_FLOAT_EQ(PosOf(ball)->Position.y, y);
  EXPECT_EQ(Hits().size(), calls);
  // The flag lasts for one skipped step only. If it stayed set, a body would go on hanging in
  // place after its support was gone.
  EXPECT_FALSE(PosOf(ball)->Flags & kRestFlag);
  Steps(1);  // falls a little, touches, rests again
  EXPECT_TRUE(PosOf(ball)->Flags & kRestFlag);
  EXPECT_GT(Hits().size(), calls);
  EXPECT_NEAR(PosOf(ball)->Position.y, 1, 1e-4);
}

TEST_F(CollisionTest, CallsReachTheTestedCogByNameWithTheirArguments) {
  Cog* rock = Body("Rock", {500, 100, 500}, 2);
  // The rock's top is at 102 and the ball's lowest point at 101.5. The rock has no physics and
  // takes no share of the 0.5 overlap, so the ball is moved the whole way, to 103.
  Cog* ball = FloatingBall({500, 102.5f, 500}, {0, -10, 0});
  CollOf(ball)->Collide();
  auto obj = HitsOf(ball, true);
  ASSERT_EQ(obj.size(), 1u);
  EXPECT_EQ(obj[0].other, rock->GetID());
  EXPECT_EQ(obj[0].data.normal, (Vector3{0, 1, 0}));
  EXPECT_FLOAT_EQ(obj[0].data.position.y, 103);
  EXPECT_FLOAT_EQ(obj[0].data.contact.y, 102);
  EXPECT_TRUE(HitsOf(rock, true).empty());
  // The rock cannot move: the ball bounces off it.
  EXPECT_NEAR(PosOf(ball)->Velocity.y, 10, 1e-4);
  EXPECT_FLOAT_EQ(PosOf(rock)->Position.y, 100);
  EXPECT_EQ(CollOf(ball)->GetObjectContactCount(), 1);
}

TEST_F(CollisionTest, AnObstacleBoxPushesOutAlongAUsableNormal) {
  // The box reaches 1 from its centre and the ball has radius 1, so a pushed-out ball ends 2 from
  // the box centre along the normal. With the ball's centre inside, the nearest face supplies the
  // normal: 499.2 is 0.2 from the -x face and goes to 498. At the very centre all six faces are
  // equally near, and -x is the expected choice.
  const struct {
    Vector3 at;
    Vector3 normal;
    Vector3 placed;
  } rows[] = {
      {{500, 101.5f, 500}, {0, 1, 0}, {500, 102, 500}},   // above the top face
      {{500, 100.8f, 500}, {0, 1, 0}, {500, 102, 500}},   // centre inside, nearest the top
      {{499.2f, 100, 500}, {-1, 0, 0}, {498, 100, 500}},  // inside, nearest the -x face
      {{500, 100, 500.9f}, {0, 0, 1}, {500, 100, 502}},   // inside, nearest the +z face
      {{500, 100, 500}, {-1, 0, 0}, {498, 100, 500}},     // the very centre
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(ToString(r.at));
    Hits().clear();
    Cog* box = Body("Rock", {500, 100, 500});
    PosOf(box)->BoundingType = 1;
    PosOf(box)->SetLocalBox({{-1, -1, -1}, {1, 1, 1}});
    // The bounds were changed after the cog had been filed, so it has to be filed again for the
    // tree to find it by its box.
    PosOf(box)->UpdateTree();
    Cog* ball = FloatingBall(r.at, {});
    CollOf(ball)->Collide();
    auto obj = HitsOf(ball, true);
    ASSERT_EQ(obj.size(), 1u);
    EXPECT_EQ(obj[0].data.normal, r.normal);
    EXPECT_NEAR(PosOf(ball)->Position.x, r.placed.x, 1e-4);
    EXPECT_NEAR(PosOf(ball)->Position.y, r.placed.y, 1e-4);
    EXPECT_NEAR(PosOf(ball)->Position.z, r.placed.z, 1e-4);
    CogManager::Instance().DestroyAll();
  }
}

TEST_F(CollisionTest, OverlapIsSharedByMassSoALightBodyIsNotThrownAway) {
  Cog* light = FloatingBall({500, 100, 500}, {}, 0.01f);
  Cog* heavy = FloatingBall({501.5f, 100, 500}, {}, 100);
  // A body's share is the other's mass over the sum, so the light one takes 100 / 100.01 of the
  // overlap and the heavy one 0.01 / 100.01.
  CollOf(light)->Collide();
  // Moved by its share of the 0.5 overlap: nearly all of it, never 10 000 times it.
  EXPECT_NEAR(PosOf(light)->Position.x, 500 - 0.5f * 100 / 100.01f, 1e-3);
  CogManager::Instance().DestroyAll();
  light = FloatingBall({500, 100, 500}, {}, 0.01f);
  heavy = FloatingBall({501.5f, 100, 500}, {}, 100);
  CollOf(heavy)->Collide();
  EXPECT_NEAR(PosOf(heavy)->Position.x, 501.5f + 0.5f * 0.01f / 100.01f, 1e-4);
  // Only the body under test is moved; the light one keeps its place even though most of the
  // overlap remains.
  EXPECT_FLOAT_EQ(PosOf(light)->Position.x, 500);
}

TEST_F(CollisionTest, TerrainContactsWithAndWithoutResponseAndTheTerrainSwitch) {
  drev->SetTerrain(&flat);
  {
    Cog* ball = Body("Ball", {500, 20, 500});
    Steps(240);
    EXPECT_NEAR(PosOf(ball)->Position.y, 1, 0.05f);
    EXPECT_GT(flat.calls, 0);
    CogManager::Instance().DestroyAll();
  }
  {
    // Told of every contact, but nothing holds it up: through the terrain and the floor.
    Hits().clear();
    Cog* ball = Body("Ball", {500, 20, 500});
    CollOf(ball)->UseHeightmapCollision = false;
    Steps(240);
    EXPECT_LT(PosOf(ball)->Position.y, -10);
    EXPECT_GE(HitsOf(ball, false).size(), 2u);
    CogManager::Instance().DestroyAll();
  }
  {
    Console::Instance().Execute("ToggleTerrainCheck");
    EXPECT_TRUE(drev->TerrainChecksOff());
    int calls = flat.calls;
    Cog* ball = Body("Ball", {500, 20, 500});
    Steps(240);
    // With the terrain out of play the ball drops to the world floor at -5 and rests one radius
    // above it. The unchanged call count below shows that the terrain was not even asked for
    // planes.
    EXPECT_NEAR(PosOf(ball)->Position.y, -4, 0.05f);
    EXPECT_EQ(flat.calls, calls);
    Console::Instance().Execute("ToggleTerrainCheck");
    EXPECT_FALSE(drev->TerrainChecksOff());
  }
}

TEST_F(CollisionTest, ObstaclesWithoutPhysicsAreStaticAndNeverTested) {
  // Half a unit too deep for its radius: if it were tested it would be lifted to -4, so staying at
  // -4.5 shows that it was left alone.
  Cog* rock = Body("Rock", {500, -4.5f, 500});
  Cog* ball = Body("Ball", {600, 100, 600});
  EXPECT_TRUE(drev->StaticColliders().Contains(CollOf(rock)));
  EXPECT_TRUE(drev->DynamicColliders().Contains(CollOf(ball)));
  Steps(1);
  EXPECT_TRUE(HitsOf(rock, false).empty());
  EXPECT_FLOAT_EQ(PosOf(rock)->Position.y, -4.5f);
  CogManager::Instance().QueueDestroy(rock);
  CogManager::Instance().DestroyQueued();
  EXPECT_EQ(drev->StaticColliders().Size(), 0u);
}

TEST_F(CollisionTest, HandlersThatDestroyAndCreateCogsDuringTheStepNeitherSkipNorRepeatBodies) {
  // A row of overlapping balls resting on the floor.
  std::vector<Cog*> balls;
  // Centres 1.5 apart with radius 1 make each ball overlap its neighbours by 0.5, while -4 is just
  // touching the floor.
  for (int i = 0; i < 6; ++i) balls.push_back(Body("Ball", {500 + 1.5f * float(i), -4, 500}));
  for (Cog* b : balls) PhysOf(b)->UseGravity = false;
  int created = 0;
  std::vector<uint32_t> newIDs;
  // Destroys the other body and adds a new one in the middle of the pass over the colliders, so
  // the collection changes while it is being walked. The cap of 20 bounds the number of new balls.
  OnHit() = [&](const Hit& h) {
    if (!h.object) return;
    CogManager::Instance().DestroyCog(h.other);
    if (created < 20) {
      ++created;
      Cog* c = CogManager::Instance().CreateAt("Ball", {300, -4, 300});
      newIDs.push_back(c->GetID());
    }
  };
  Steps(1);
  // The handler refers to local variables of this test, so it must not stay installed after they
  // are gone; it would also disturb the second step.
  OnHit() = nullptr;
  // No map call would mean that a ball was skipped when the collection changed, two that it was
  // visited again.
  for (Cog* b : balls) EXPECT_EQ(HitsOf(b, false).size(), 1u) << b->GetID();
  // The new balls also touch the floor, so they would have a map call here if they had been tested
  // in the step that created them.
  for (uint32_t id : newIDs) {
    for (const Hit& h : Hits()) EXPECT_NE(h.cog, id);
  }
  EXPECT_GT(created, 0);
  CogManager::Instance().DestroyQueued();
  Hits().clear();
  Steps(1);
  // The cogs left are all balls, so the dynamic colliders must match them in number; a larger
  // count would mean an entry outlived its cog.
  EXPECT_EQ(drev->DynamicColliders().Size(), size_t(CogManager::Instance().GetCogCount()));
}

TEST_F(CollisionTest, QuadTreeAndListsFindTheSameContactsOnAFixedScene) {
  // Bodies on a jittered grid, some overlapping; responses off, so every body sees the same
  // scene whichever path runs.
  std::vector<Cog*> cogs;
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) {
      // The spacing of 2.2 is twice the radius of 1.1, so without the offsets neighbours in a row
      // would be at least just touching. The offsets follow from i and j, which keeps the scene
      // the same on every run. For j = 0, i = 2 gives x = 105.2 and i = 3 gives 106.8, and that
      // pair overlaps.
      float x = 100 + 2.2f * float(i) + (((i * 7 + j * 3) % 5) * 0.2f);
      float z = 100 + 2.2f * float(j) + (((i * 3 + j * 5) % 4) * 0.25f);
      // The rocks put static colliders into the scene too, so both kinds of body are looked up by
      // each path.
      Cog* c = Body((i + j) % 5 == 0 ? "Rock" : "Ball", {x, 50 + float((i + j) % 3) * 0.5f, z}, 1.1f);
      CollOf(c)->UseObjectCollision = false;
      CollOf(c)->CollideWithHeightmap = false;
      if (PhysOf(c)) PhysOf(c)->UseGravity = false;
      cogs.push_back(c);
    }
  }
  auto contacts = [&](bool tree) {
    drev->GetSettings().UseQuadTree = tree;
    Hits().clear();
    std::set<std::tuple<uint32_t, uint32_t, int, int, int>> out;
    // The tree path rests slow bodies after a contact; every run starts awake.
    for (Cog* c : cogs) PosOf(c)->Flags = 0;
    for (Cog* c : cogs) {
      if (PhysOf(c)) CollOf(c)->Collide();
    }
    for (const Hit& h : Hits()) {
      // Normals are compared in thousandths, which hides rounding differences, and the set removes
      // the order in which the two paths come across the contacts.
      out.insert({h.cog, h.other, int(std::lround(h.data.normal.x * 1000)), int(std::lround(h.data.normal.y * 1000)),
                  int(std::lround(h.data.normal.z * 1000))});
    }
    return out;
  };
  auto byTree = contacts(true);
  auto byList = contacts(false);
  // Guards the comparison below: two empty sets would be equal as well.
  EXPECT_GT(byTree.size(), 20u);
  EXPECT_EQ(byTree, byList);
}

}  // namespace

namespace {

TEST_F(CollisionTest, AnObstacleWithoutAFinitePositionIsNotTouched) {
  for (bool tree : {true, false}) {
    drev->GetSettings().UseQuadTree = tree;
    Cog* rock = Body("Rock", {500, 100, 500}, 2);
    Cog* ball = FloatingBall({500, 102.5f, 500}, {0, -10, 0});
    // The ball starts 0.5 deep in the rock, so the pair would normally collide. A NaN used in the
    // distance or the normal would spread into the ball's own position and velocity, and from
    // there into later steps.
    PosOf(rock)->Position.y = NAN;  // written by a script, after filing
    Steps(3);
    EXPECT_TRUE(IsFinite(PosOf(ball)->Position));
    EXPECT_TRUE(IsFinite(PosOf(ball)->Velocity));
    EXPECT_TRUE(HitsOf(ball, true).empty());
    CogManager::Instance().DestroyAll();
    Hits().clear();
  }
}

}  // namespace

namespace {

using namespace DREV;

// Without a terrain set by hand the physics collides with the active height map: a ball dropped
// over a plateau 40 high comes to rest on it, not on the world floor, and one over the low
// ground beside it rests lower; with no map at all, it falls to the floor.
TEST_F(CollisionTest, TheActiveHeightMapIsTheDefaultTerrain) {
  // 65 x 65 vertices 16 apart (1024 wide): height 40 west of x = 512, 10 east of it.
  drevtest::ActiveHeightMap level(65, 65, 16.0f, [](int c, int) { return c < 32 ? 40 : 10; });
  // Columns are 16 apart, so x = 200 lies over the plateau (column 12) and x = 800 over the low
  // ground (column 50). Each ball should come to rest one radius above its surface, at 41 and 11.
  Cog* high = Body("Ball", {200, 60, 500});
  Cog* low = Body("Ball", {800, 60, 500});
  for (int i = 0; i < 600; ++i) drev->Step();
  EXPECT_NEAR(PosOf(high)->Position.y, 41.0f, 0.2f);
  EXPECT_NEAR(PosOf(low)->Position.y, 11.0f, 0.2f);
  EXPECT_FALSE(HitsOf(high, false).empty()) << "the map contact reaches the cog";
}

TEST_F(CollisionTest, WithNoHeightMapTheDefaultTerrainHasNoPlanes) {
  std::vector<Plane> planes;
  HeightMapPlanes::Instance().GetCollisionPlanes({10, 0, 10}, planes, 5);
  EXPECT_TRUE(planes.empty());
  // The default terrain is this shared object and not null, even with no map active; it then
  // simply adds no planes to the list.
  EXPECT_EQ(drev->GetTerrain(), &HeightMapPlanes::Instance());
}

}  // namespace
