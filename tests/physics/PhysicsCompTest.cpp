// Integration of rigid bodies: fall under gravity and damping, forces, spin, mass, and bodies
// whose state stops being finite.
#include <cmath>

#include "PhysicsTestSupport.h"

using namespace DREV;
using namespace phystest;

namespace {

class PhysicsCompTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    MakeComposer("Body", {COMP_PHYSICSCOMP});
  }
};

// Semi-implicit Euler with the damping force of each step acting in the next one:
// v(n+1) = v(n) (1 - k dt / m) + g dt, from rest.
struct Fall {
  double v, y;
};
// Sums the recurrence above over n steps. Position moves by the new velocity, so without damping y
// is g dt² (1 + 2 + ... + n): the first step already falls by g dt², not by half of it.
Fall ClosedForm(double g, double k, double m, int n) {
  const double dt = 1.0 / 60.0;
  if (k == 0) return {g * dt * n, g * dt * dt * n * (n + 1) / 2.0};
  // a is the share of the velocity kept per step and vInf the speed at which damping balances
  // gravity. With g = -70, k = 8 and m = 1 they are 1 - 8/60 = 0.867 and -8.75.
  double a = 1.0 - k * dt / m, vInf = g * m / k;
  double v = vInf * (1.0 - std::pow(a, n));
  // The sum of the n velocities times dt: n steps at vInf, less the geometric series a + a² + ...
  // + a^n that was missing while speeding up.
  double y = dt * vInf * (n - a * (1.0 - std::pow(a, n)) / (1.0 - a));
  return {v, y};
}

TEST_F(PhysicsCompTest, FreeFallFollowsTheClosedFormWithAndWithoutDamping) {
  const struct {
    float mass;
    bool noDamping;
    int steps;
  } rows[] = {
      {1, false, 1},  {1, false, 10}, {1, false, 60}, {2, false, 1}, {2, false, 10},
      {2, false, 60}, {1, true, 1},   {1, true, 10},  {1, true, 60},
  };
  for (const auto& r : rows) {
    Cog* cog = Body("Body", {500, 300, 500});
    PhysicsComp* body = PhysOf(cog);
    body->SetMass(r.mass);
    body->DisableForceDampening = r.noDamping;
    Steps(r.steps);
    Fall want = ClosedForm(-70, r.noDamping ? 0 : 8, r.mass, r.steps);
    Positional* p = PosOf(cog);
    SCOPED_TRACE("mass " + std::to_string(r.mass) + " steps " + std::to_string(r.steps));
    // The tolerance grows with the expected value, with a small fixed part for values near zero.
    EXPECT_NEAR(p->Velocity.y, want.v, 1e-3 * std::fabs(want.v) + 1e-5);
    EXPECT_NEAR(p->Position.y - 300, want.y, 1e-3 * std::fabs(want.y) + 1e-5);
    EXPECT_FLOAT_EQ(p->Position.x, 500);
    // Removes the body, so that each row steps a single one.
    CogManager::Instance().DestroyAll();
  }
}

TEST_F(PhysicsCompTest, DampedFallTendsToTheTerminalSpeedAndUndampedDoesNot) {
  Cog* damped = Body("Body", {100, 900, 100});
  Cog* free = Body("Body", {200, 900, 200});
  PhysOf(free)->DisableForceDampening = true;
  // Ten seconds. The damped body has long settled at 70 / 8 = 8.75, while the free one has reached
  // 70 * 10 = 700.
  Steps(600);
  EXPECT_NEAR(PosOf(damped)->Velocity.y, -8.75f, 1e-3);
  EXPECT_NEAR(PosOf(free)->Velocity.y, -700.0f, 1e-2);
}

TEST_F(PhysicsCompTest, ForcesAccelerationsAndAirResistance) {
  Cog* cog = Body("Body", {500, 500, 500});
  PhysicsComp* body = PhysOf(cog);
  // Gravity and damping are switched off so that each velocity below comes from the one force
  // being tried.
  body->UseGravity = false;
  body->DisableForceDampening = true;
  body->SetMass(2);

  body->AddAcceleration(6, 0, 0);  // independent of the mass
  // The acceleration is stored as a force, using the mass at the time of the call: 6 * 2 = 12. The
  // step divides it by the mass again, giving 6 / 60.
  EXPECT_FLOAT_EQ(body->GetForce().x, 12);
  Steps(1);
  EXPECT_FLOAT_EQ(PosOf(cog)->Velocity.x, 6.0f / 60);
  EXPECT_FLOAT_EQ(body->GetLastForce().x, 12);
  // A step uses up the gathered force and keeps it only as the last force, so one-off forces have
  // to be added again for every step.
  EXPECT_FLOAT_EQ(body->GetForce().x, 0);

  // A constant acceleration acts every step.
  body->SetConstantAcceleration(0, 0, 60);
  // Two steps at 60 per second squared add 2 * 60 / 60 = 2.
  Steps(2);
  EXPECT_NEAR(PosOf(cog)->Velocity.z, 2.0f, 1e-5);

  // Air resistance pulls against the velocity.
  body->SetConstantAcceleration(0, 0, 0);
  body->UseAirResistance = true;
  body->AirResistScalar = 60;
  PosOf(cog)->Velocity = {0, 0, 1};
  // At speed 1 the scalar gives a force of 60; over mass 2 that is 30, which takes 0.5 off the
  // velocity in one step.
  Steps(1);
  EXPECT_NEAR(PosOf(cog)->Velocity.z, 0.5f, 1e-5);
}

TEST_F(PhysicsCompTest, ApplyForceScalesByTheTurnAndIsNothingWhilePaused) {
  Cog* cog = Body("Body", {500, 500, 500});
  PhysicsComp* body = PhysOf(cog);
  // ApplyForce multiplies by the length of the turn, and the direction counts only by its heading:
  // 10 * 0.5 = 5 along y, not 15 for the 3 in the vector.
  clock.mDeltaSeconds = 0.5;
  body->ApplyForce(10, {0, 3, 0});
  EXPECT_FLOAT_EQ(body->GetForce().y, 5);
  // A zero direction has no heading and must leave the force as it was rather than divide by zero.
  body->ApplyForce(10, {0, 0, 0});
  EXPECT_FLOAT_EQ(body->GetForce().y, 5);
  clock.mPaused = 1;
  body->ApplyForce(10, {1, 0, 0});
  EXPECT_FLOAT_EQ(body->GetForce().x, 0);
  clock.mPaused = 0;
}

// The axis is (-z, 0, x) of the direction, scaled to the rate. For (3, 7, 4) the height is
// ignored, the level part has length 5, and rate 5 gives (-4, 0, 3). A vertical or zero direction
// has no level part, so the spin is zero.
TEST_F(PhysicsCompTest, SpinIsAcrossTheDirectionOfTravel) {
  const struct {
    Vector3 direction;
    float rate;
    Vector3 expected;
  } rows[] = {
      {{1, 0, 0}, 5, {0, 0, 5}}, {{0, 0, 2}, 3, {-3, 0, 0}}, {{0, 1, 0}, 5, {0, 0, 0}},
      {{0, 0, 0}, 5, {0, 0, 0}}, {{3, 7, 4}, 5, {-4, 0, 3}},
  };
  Cog* cog = Body("Body", {500, 500, 500});
  for (const auto& r : rows) {
    PhysOf(cog)->SetSpin(r.direction, r.rate);
    Vector3 w = PhysOf(cog)->GetAngularVelocity();
    EXPECT_NEAR(w.x, r.expected.x, 1e-5);
    EXPECT_NEAR(w.y, r.expected.y, 1e-5);
    EXPECT_NEAR(w.z, r.expected.z, 1e-5);
  }
}

TEST_F(PhysicsCompTest, SpinIsDampedStoppedBelowTheMinimumAndTurnsTheBody) {
  const struct {
    float speed;
    // One step keeps 0.995 of the speed and then stops anything below 0.1. The second row starts
    // above the limit, but 0.1005 * 0.995 falls just under it, which shows that the limit is
    // applied after damping.
    float after;
  } rows[] = {{0.1f, 0}, {0.1005f, 0}, {0.2f, 0.199f}, {5, 4.975f}};
  for (const auto& r : rows) {
    for (bool fixed : {false, true}) {
      Cog* cog = Body("Body", {500, 500, 500});
      PhysicsComp* body = PhysOf(cog);
      body->UseGravity = false;
      body->DisableRotation = fixed;
      body->SetAngularVelocity({0, 0, r.speed});
      Steps(1);
      EXPECT_NEAR(body->GetAngularVelocity().z, r.after, 1e-6);
      const Quat& q = PosOf(cog)->Orientation;
      // With rotation disabled the spin is damped just the same, but the orientation must stay
      // exactly as it was.
      if (fixed) {
        EXPECT_EQ(q, Quat{});
      } else {
        // Half the angle turned in one step, about z, renormalised.
        float half = 0.5f * r.speed / 60;
        // Uses the speed from before damping, so even a spin that is stopped in this step still
        // turns the body once.
        EXPECT_NEAR(q.z, half / std::sqrt(1 + half * half), 1e-6);
        EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1, 1e-6);
      }
      CogManager::Instance().DestroyAll();
    }
  }
}

TEST_F(PhysicsCompTest, MassAndInertia) {
  Cog* cog = Body("Body", {500, 500, 500});
  PhysicsComp* body = PhysOf(cog);
  EXPECT_FLOAT_EQ(body->GetInverseMass(), 1);
  // The inertia of a solid sphere, 2/5 m r², for mass 1 and radius 1.
  EXPECT_FLOAT_EQ(body->GetInertia().m[0][0], 0.4f);
  EXPECT_FLOAT_EQ(body->GetInertia().m[3][3], 0);
  body->SetMass(4);
  EXPECT_FLOAT_EQ(body->GetInverseMass(), 0.25f);
  EXPECT_FLOAT_EQ(body->GetInertia().m[0][0], 0.4f);  // not recomputed
  body->SetMass(0);
  // A mass of zero has no inverse, so the one from mass 4 is kept; mass and inverse no longer
  // belong together after this.
  EXPECT_FLOAT_EQ(body->GetInverseMass(), 0.25f);
  body->SetInertiaSphere(2);
  // SetInertiaSphere does use the current mass, and 2/5 * 0 * 2² is zero.
  EXPECT_FLOAT_EQ(body->GetInertia().m[1][1], 0);
  // A massless sphere has no inertia to invert: no infinities.
  Matrix4 w = body->GetWorldInverseInertia();
  for (auto& row : w.m) {
    for (float v : row) EXPECT_TRUE(std::isfinite(v));
  }
}

TEST_F(PhysicsCompTest, AMassOfZeroMovesByTheKeptInverseAndNeverGivesNaN) {
  Cog* cog = Body("Body", {500, 500, 500});
  PhysicsComp* body = PhysOf(cog);
  body->SetMass(0);  // keeps the inverse 1 of the attached mass
  body->DisableForceDampening = true;
  body->AddAcceleration(1, 0, 0);
  // SetForce replaces what was gathered before. With the kept inverse of 1 it gives 60 / 60 = 1 in
  // the first step, and the other two steps find no force left.
  body->SetForce(60, 0, 0);
  Steps(3);
  Positional* p = PosOf(cog);
  EXPECT_TRUE(IsFinite(p->Position));
  EXPECT_TRUE(IsFinite(p->Velocity));
  EXPECT_NEAR(p->Velocity.x, 1.0f, 1e-5);  // gravity times no mass is no force
  EXPECT_FALSE(body->WasStopped());
}

TEST_F(PhysicsCompTest, ABodyAtRestIsSkippedAndKeepsItsForces) {
  Cog* cog = Body("Body", {500, 500, 500});
  // The flag is set directly on the Positional; the step looks at it before touching the body.
  PosOf(cog)->Flags |= kRestFlag;
  PhysOf(cog)->SetForce(0, 30, 0);
  Steps(2);
  EXPECT_FLOAT_EQ(PosOf(cog)->Position.y, 500);
  // Unlike a step that runs, a skipped one does not clear the force, so it is still there when the
  // body wakes.
  EXPECT_FLOAT_EQ(PhysOf(cog)->GetForce().y, 30);
}

TEST_F(PhysicsCompTest, NonFiniteStateIsReportedOnceAndTheBodyStopsAtItsLastFiniteState) {
  const struct {
    const char* what;
    // Puts one bad value into a body that has been moving normally; each row reaches the step by
    // another way, through state, force, acceleration or mass.
    std::function<void(Positional&, PhysicsComp&)> spoil;
  } rows[] = {
      {"position", [](Positional& p, PhysicsComp&) { p.Position.y = NAN; }},
      {"velocity", [](Positional& p, PhysicsComp&) { p.Velocity.x = INFINITY; }},
      {"force", [](Positional&, PhysicsComp& b) { b.SetForce(NAN, 0, 0); }},
      {"acceleration", [](Positional&, PhysicsComp& b) { b.SetConstantAcceleration(0, -INFINITY, 0); }},
      {"mass", [](Positional&, PhysicsComp& b) { b.SetMass(NAN); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Cog* cog = Body("Body", {500, 500, 500});
    // A healthy neighbour, to show that one spoiled body neither stops the others nor spreads its
    // values to them.
    Cog* other = Body("Body", {500, 500, 500});
    // These steps give the body a finite state to fall back on.
    Steps(2);
    Vector3 before = PosOf(cog)->Position;
    LogSpy log;
    r.spoil(*PosOf(cog), *PhysOf(cog));
    Steps(3);
    // Three steps run with the bad value in place, yet the log may hold only one entry: a stopped
    // body must not report again on each step.
    EXPECT_EQ(log.CountContaining("not a finite number"), 1);
    Positional* p = PosOf(cog);
    EXPECT_TRUE(IsFinite(p->Position));
    EXPECT_TRUE(IsFinite(p->Velocity));
    EXPECT_TRUE(IsFinite(p->Orientation));
    // A body that went on falling or jumped to the origin would be caught here; stopping at the
    // last finite state leaves it within a unit.
    EXPECT_NEAR(p->Position.y, before.y, 1.0f);
    EXPECT_TRUE(PhysOf(cog)->WasStopped());
    EXPECT_TRUE(IsFinite(PosOf(other)->Position));
    EXPECT_FALSE(PhysOf(other)->WasStopped());
    CogManager::Instance().DestroyAll();
  }
}

TEST_F(PhysicsCompTest, BodiesJoinTheListWhenAttachedAndLeaveWhenDestroyed) {
  Cog* a = Body("Body", {1, 1, 1});
  Cog* b = Body("Body", {2, 2, 2});
  EXPECT_EQ(drev->Bodies().Size(), 2u);
  // Entries keep the order in which the bodies were attached.
  EXPECT_EQ(drev->Bodies().Entries()[0], PhysOf(a));
  CogManager::Instance().QueueDestroy(b);
  CogManager::Instance().DestroyQueued();
  EXPECT_EQ(drev->Bodies().Size(), 1u);
}

}  // namespace
