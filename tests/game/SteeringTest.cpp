// Steering: the push toward the walking speed, the climb over the terrain, the kick from
// standstill, the paused clock, and a walk that reaches its point over a slope.
#include "DREV/math/Quat.h"
#include "GameTestSupport.h"
#include "game/core/Steering.h"
#include "physics/PhysicsComp.h"

using namespace DREV;
using namespace gametest;

namespace {

class SteeringTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    CogManager::Instance().RegisterFactory(COMP_PHYSICSCOMP, &PhysicsCompFactory::Instance());
    MakeComposer("Walker", {COMP_PHYSICSCOMP});
  }
  Cog* Walker(Vector3 at, Vector3 velocity = {}) {
    Cog* cog = CogManager::Instance().CreateAt("Walker", at);
    PosOf(cog)->Velocity = velocity;
    return cog;
  }
  static PhysicsComp* PhysOf(Cog* cog) { return static_cast<PhysicsComp*>(cog->GetComponent(COMP_PHYSICSCOMP)); }
  static constexpr float kDt = 1.0f / 60.0f;
};

TEST_F(SteeringTest, OnFlatGroundThePushAimsAtTheWalkingSpeedWithALittleLift) {
  struct Case {
    Vector3 at, target, velocity;
    float speed;
    Vector3 aim;  // the velocity the push aims at
  } cases[] = {
      {{0, 0, 0}, {100, 0, 0}, {5, 0, 0}, 10, {9.9503f, 0.0995f, 0}},
      {{0, 0, 0}, {0, 0, -50}, {0, 0, -3}, 4, {0, 0.0995f, -3.9801f}},
      {{7, 0, 7}, {7, 5, 7}, {2, 0, 0}, 10, {0, 1, 0}},  // at the target: straight up
  };
  for (const Case& c : cases) {
    Cog* cog = Walker(c.at, c.velocity);
    PhysOf(cog)->SetForce(0, 0, 0);
    MoveToward(cog, c.target, c.speed, kDt);
    const Vector3 f = PhysOf(cog)->GetForce();
    const Vector3 expect = c.aim - c.velocity;  // mass 1, dt * 60 = 1
    EXPECT_NEAR(f.x, expect.x, 1e-3);
    EXPECT_NEAR(f.y, expect.y, 1e-3);
    EXPECT_NEAR(f.z, expect.z, 1e-3);
    Vector3 facing = Quat::GetDirection(PosOf(cog)->Orientation);
    Vector3 want = c.aim.Normalized();
    EXPECT_NEAR(facing.x, want.x, 1e-3);
    EXPECT_NEAR(facing.z, want.z, 1e-3);
  }
}

TEST_F(SteeringTest, AStandingWalkerGetsAKickAndAPausedOneOnlyTurns) {
  Cog* still = Walker({0, 0, 0});
  MoveToward(still, {10, 0, 0}, 10, kDt);
  EXPECT_NEAR(PosOf(still)->Velocity.x, 9.9503f, 1e-3);
  EXPECT_NEAR(PhysOf(still)->GetForce().x, 0, 1e-4);  // already at the aim

  Cog* paused = Walker({0, 0, 0}, {3, 0, 0});
  MoveToward(paused, {0, 0, 10}, 10, 0.0f);
  EXPECT_EQ(PhysOf(paused)->GetForce(), Vector3(0, 0, 0));
  // It faces the scaled aim (0, 0.0995, 9.95).
  EXPECT_NEAR(Quat::GetDirection(PosOf(paused)->Orientation).z, 0.99995f, 1e-4);
}

TEST_F(SteeringTest, AWalkerReachesItsPointOverASlope) {
  SlopeGround slope(0.3f);  // rises 0.3 a unit along x
  Ground::SetCurrent(&slope);
  Cog* cog = Walker({0, 0, 0});
  const Vector3 target{40, 0, 30};
  float aimY = 0;
  bool reached = false;
  for (int step = 0; step < 60 * 20 && !reached; ++step) {
    Positional* p = PosOf(cog);
    PhysOf(cog)->SetForce(0, 0, 0);
    MoveToward(cog, target, 10, kDt);
    if (step == 10) aimY = PhysOf(cog)->GetForce().y + p->Velocity.y;
    // Integrate as a body held on the ground: velocity by the force, height from the terrain.
    p->Velocity += PhysOf(cog)->GetForce() * (kDt / PhysOf(cog)->MassVal);
    p->Position += p->Velocity * kDt;
    p->Position.y = slope.GetHeight(p->Position.x, p->Position.z);
    const float dx = target.x - p->Position.x, dz = target.z - p->Position.z;
    reached = dx * dx + dz * dz < 0.25f;
  }
  EXPECT_TRUE(reached);
  // Climbing: the rise one unit ahead along the heading (0.8, 0, 0.6) is 0.24, plus the 0.1 lift.
  EXPECT_NEAR(aimY, 0.34f / std::sqrt(1.0f + 0.34f * 0.34f), 1e-3);
}

}  // namespace
