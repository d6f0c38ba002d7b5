// Emitters on a fixed step and seed: the rate and its accumulator, the release budget, the
// placement behaviours, the start-velocity rules, an empty pool, the distance map and a target
// beyond the system list.
#include <cmath>
#include <limits>

#include "../support/GraphicsFixture.h"
#include "DREV/math/Random.h"
#include "DREV/stream/XMLLoader.h"
#include "graphics/particles/Emitter.h"
#include "graphics/particles/LoadReport.h"
#include "graphics/particles/ParticlePool.h"
#include "graphics/particles/ParticleSystem.h"
#include "platform/sys/Random.h"

using DREV::Emitter;
using DREV::Matrix4;
using DREV::Particle;
using DREV::ParticlePool;
using DREV::ParticleSystem;
using DREV::Vector3;
using namespace drevtest;

namespace {

constexpr float kFrame = 1.0f / 30;

void ExpectVec(const Vector3& got, const Vector3& want, float eps = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

class EmitterTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    ParticlePool::ResetAll();
    plat::SeedRandom(7);
    DREV::ClearBadFileReports();
    Start();
    system.maxParticles = 5000;
    systems = {&system};
  }
  void TearDown() override {
    system.ReleaseAll();
    ParticlePool::ResetAll();
    GraphicsTest::TearDown();
  }
  int Run(Emitter& e, int frames, float dt = kFrame, const Matrix4& m = Matrix4{}) {
    int total = 0;
    for (int i = 0; i < frames; ++i) total += e.Update(false, m, dt, systems);
    return total;
  }
  ParticleSystem system;
  std::vector<ParticleSystem*> systems;
};

}  // namespace

TEST_F(EmitterTest, RateAccumulatesFromItsStartValue) {
  Emitter e;
  e.EmitRate = 2.5f;
  e.PartLifeTime.Min = e.PartLifeTime.Max = 10;
  e.Init();
  EXPECT_FLOAT_EQ(e.GetAccumulator(), 1.1f);
  EXPECT_EQ(e.Update(false, Matrix4{}, kFrame, systems), 1);  // 1.1 + 0.083
  // Then about one every 0.4 s: 12 frames of 1/30 s.
  std::vector<int> at;
  for (int f = 1; f <= 36; ++f)
    if (e.Update(false, Matrix4{}, kFrame, systems)) at.push_back(f);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[1] - at[0], 12, 1);
  EXPECT_NEAR(at[2] - at[1], 12, 1);
  EXPECT_NEAR(e.GetAge(), 37 * kFrame, 1e-4f);
}

TEST_F(EmitterTest, ReleaseBudgetStopsTheEmitterWithARemainder) {
  Emitter e;
  e.EmitRate = 6;  // three a half-second frame
  e.TotalToRelease = 11;
  e.PartLifeTime.Min = e.PartLifeTime.Max = 10;
  e.Init();
  // The first frame owes 1.1 + 3 particles, later frames 3 each; once a step is larger than
  // what is left the emitter turns itself off with that remainder unreleased.
  std::vector<int> released;
  for (int f = 0; f < 5; ++f) released.push_back(e.Update(false, Matrix4{}, 0.5f, systems));
  EXPECT_EQ(released, (std::vector<int>{4, 3, 3, 0, 0}));
  EXPECT_FALSE(e.IsActive());
  EXPECT_EQ(e.TotalToRelease, 1u);
  EXPECT_EQ(system.Count(), 10);
  // Without a budget it goes on.
  Emitter open;
  open.EmitRate = 6;
  open.PartLifeTime.Min = open.PartLifeTime.Max = 10;
  open.Init();
  EXPECT_EQ(Run(open, 10, 0.5f), 4 + 9 * 3);
  EXPECT_TRUE(open.IsActive());
}

TEST_F(EmitterTest, EmptyPoolEndsTheUpdateEarly) {
  std::vector<Particle*> held;
  for (int i = 0; i < 4998; ++i) held.push_back(ParticlePool::Take());
  Emitter e;
  e.EmitRate = 20;
  e.PartLifeTime.Min = e.PartLifeTime.Max = 10;
  e.Init();
  EXPECT_EQ(e.Update(false, Matrix4{}, 0.5f, systems), 2);
  EXPECT_EQ(ParticlePool::Free(), 0);
  EXPECT_EQ(e.Update(false, Matrix4{}, 0.5f, systems), 0);
  for (Particle* p : held) ParticlePool::Return(p);
}

TEST_F(EmitterTest, PointAndLinePlacementFollowTheOwnerMatrix) {
  Matrix4 owner;
  owner.m[3][0] = 100;
  Emitter e;
  e.EmitRate = 0;
  e.EPosition = Vector3{1, 2, 3};
  e.EmitType = Emitter::EMIT_DIRECTION;
  e.EmitDirection = Vector3{0, 1, 0};
  e.PartSpeed.Min = e.PartSpeed.Max = 5;
  e.PartLifeTime.Min = e.PartLifeTime.Max = 10;
  e.Init();
  EXPECT_EQ(e.Update(false, owner, kFrame, systems), 1);
  ExpectVec(system.First()->position, Vector3{101, 2, 3});
  ExpectVec(system.First()->velocity, Vector3{0, 5, 0});
  ExpectVec(system.origin, Vector3{101, 2, 3});
  // In the owner's space the point is the emitter's own position.
  Emitter local;
  local.EPosition = Vector3{1, 2, 3};
  local.Init();
  EXPECT_EQ(local.Update(true, owner, kFrame, systems), 1);
  ExpectVec(system.First()->position, Vector3{1, 2, 3});
  // A line: along the velocity up to EmitPhi times it.
  Emitter line;
  line.EmitBehavior = Emitter::BEHAVIOR_LINE;
  line.EmitType = Emitter::EMIT_DIRECTION;
  line.EmitDirection = Vector3{1, 0, 0};
  line.PartSpeed.Min = line.PartSpeed.Max = 2;
  line.EmitPhi = 3;
  line.Init();
  for (int i = 0; i < 20; ++i) {
    line.Init();
    line.Update(false, Matrix4{}, 0, systems);
    const Vector3 p = system.First()->position;
    EXPECT_EQ(p.y, 0);
    EXPECT_GE(p.x, 0);
    EXPECT_LE(p.x, 6.0001f);
  }
}

TEST_F(EmitterTest, VelocityRules) {
  Particle p;
  Emitter e;
  e.PartSpeed.Min = e.PartSpeed.Max = 4;
  e.EmitDirection = Vector3{0, 0, 1};
  e.EmitPhi = 0.5f;
  const Vector3 moved{1, 0, 0};
  auto run = [&](int type) {
    p = Particle{};
    e.EmitType = type;
    e.SetVelocity(moved, p);
  };
  run(0);
  ExpectVec(p.velocity, Vector3{});
  run(1);  // a random direction: pushed out by EmitPhi along it, speed along it
  EXPECT_NEAR(p.velocity.Length(), 4, 1e-4f);
  EXPECT_NEAR(p.position.Length(), 0.5f, 1e-4f);
  ExpectVec(p.position * 8, p.velocity);
  run(2);  // within the cone about EmitDirection
  EXPECT_NEAR(p.velocity.Length(), 4, 1e-4f);
  EXPECT_GT(p.velocity.z, 4 * std::cos(0.6f));
  run(4);  // within the cone about the way the emitter moved
  EXPECT_GT(p.velocity.x, 4 * std::cos(0.6f));
  run(5);  // flat, at the emitter's speed of one unit
  EXPECT_EQ(p.velocity.y, 0);
  EXPECT_NEAR(p.velocity.Length(), 1, 1e-4f);
  run(7);  // on a disc across EmitDirection, moving along it
  EXPECT_EQ(p.position.z, 0);
  EXPECT_LE(p.position.Length(), 0.5001f);
  ExpectVec(p.velocity, Vector3{0, 0, 4});
  run(8);
  ExpectVec(p.velocity, Vector3{0, 0, 4});
  for (int unknown : {3, 6, 9, -1}) {  // rules without a velocity start at rest
    p.velocity = Vector3{7, 7, 7};
    e.EmitType = unknown;
    e.SetVelocity(moved, p);
    ExpectVec(p.velocity, Vector3{});
  }
}

TEST_F(EmitterTest, WeatherPlacesAroundTheCameraBlockWithSwirlSpeeds) {
  Emitter e;
  e.EmitBehavior = Emitter::BEHAVIOR_WEATHER;
  e.EmitRate = 100;
  e.EPosition = Vector3{0, 30, 0};
  e.PartLifeTime.Min = e.PartLifeTime.Max = 10;
  e.Init();
  EXPECT_EQ(e.Update(false, Matrix4{}, 0.5f, systems), 51);
  for (Particle* p = system.First(); p; p = p->next) {
    EXPECT_LE(std::fabs(p->position.x), 20);
    EXPECT_LE(std::fabs(p->position.z), 20);
    EXPECT_EQ(p->position.y, 30);
    EXPECT_GE(p->rate.g, 1);
    EXPECT_LE(p->rate.g, 4);
    EXPECT_GE(p->color.a, 0.5f);
  }
}

TEST_F(EmitterTest, QuadFieldsAlternateTheSpin) {
  system.QuadRender = ParticleSystem::DRAW_QUADS;
  Emitter e;
  e.EmitRate = 8;
  e.PartSize.Min = e.PartSize.Max = 2.5f;
  e.PartLifeTime.Min = e.PartLifeTime.Max = 10;
  e.Init();
  EXPECT_EQ(e.Update(false, Matrix4{}, 0.5f, systems), 5);
  int plus = 0, minus = 0;
  for (Particle* p = system.First(); p; p = p->next) {
    EXPECT_EQ(p->size, 2.5f);
    EXPECT_GE(p->rotation, 0);
    EXPECT_LE(p->rotation, 6.2832f);
    (p->spinSign > 0 ? plus : minus) += 1;
  }
  EXPECT_EQ(plus, 2);   // counters 1, 3
  EXPECT_EQ(minus, 3);  // counters 0, 2, 4
}

TEST_F(EmitterTest, DistanceMapBehaviours) {
  // Cloud: one particle on each of the first DMNumber points, per emission.
  Emitter cloud;
  cloud.EmitBehavior = Emitter::BEHAVIOR_CLOUD;
  cloud.DisMapFile = "Models\\Effects\\SpherePoints.dmf";
  cloud.DMNumber = 1000;  // beyond the 64 points: clamped to 63
  cloud.DMScale = 2;
  cloud.PartLifeTime.Min = cloud.PartLifeTime.Max = 10;
  cloud.Init();
  ASSERT_NE(cloud.GetDistanceMap(), nullptr);
  EXPECT_EQ(cloud.DMNumber, 63);
  EXPECT_EQ(cloud.Update(false, Matrix4{}, 0, systems), 63);
  for (Particle* p = system.First(); p; p = p->next) EXPECT_NEAR(p->position.Length(), 2, 1e-3f);
  system.ReleaseAll();
  // Random point: one particle on one of the points 0 .. DMNumber.
  Emitter pick;
  pick.EmitBehavior = Emitter::BEHAVIOR_RANDOM_POINT;
  pick.DisMapFile = cloud.DisMapFile;
  pick.DMNumber = 5;
  pick.PartLifeTime.Min = pick.PartLifeTime.Max = 10;
  pick.Init();
  for (int i = 0; i < 10; ++i) pick.Update(false, Matrix4{}, 0, systems);
  EXPECT_EQ(system.Count(), 1);
  // A placement on points without a map is refused and reported; the emitter does nothing.
  Emitter none;
  none.EmitBehavior = Emitter::BEHAVIOR_CLOUD;
  none.DisMapFile = "Models\\Effects\\NoPoints.dmf";
  none.EmitRate = 100;
  none.Init();
  EXPECT_FALSE(none.IsActive());
  EXPECT_EQ(none.Update(false, Matrix4{}, 1, systems), 0);
  EXPECT_TRUE(Logged("Emitter needs a distance map with points: Models\\Effects\\NoPoints.dmf"));
}

// A random point among 0 .. |DMNumber|, the most negative number included, is always one of
// the map's points.
TEST_F(EmitterTest, RandomPointTakesTheMagnitudeOfANegativeIndex) {
  for (int32_t number : {0, 5, -5, std::numeric_limits<int32_t>::min()}) {
    SCOPED_TRACE(number);
    Emitter pick;
    pick.EmitBehavior = Emitter::BEHAVIOR_RANDOM_POINT;
    pick.DisMapFile = "Models\\Effects\\SpherePoints.dmf";
    pick.DMNumber = number;
    pick.DMScale = 3;
    pick.PartLifeTime.Min = pick.PartLifeTime.Max = 10;
    pick.EmitRate = 50;
    pick.Init();
    ASSERT_TRUE(pick.IsActive());
    EXPECT_GE(pick.Update(false, Matrix4{}, 1, systems), 50);
    for (Particle* p = system.First(); p; p = p->next) EXPECT_NEAR(p->position.Length(), 3, 1e-3f);
    system.ReleaseAll();
  }
}

TEST_F(EmitterTest, TargetBeyondTheSystemListIsReportedOnceAndEmitsNothing) {
  Emitter e;
  e.EmitSystem = 3;
  e.EmitRate = 100;
  e.Init();
  EXPECT_EQ(e.Update(false, Matrix4{}, 1, systems), 0);
  EXPECT_EQ(e.Update(false, Matrix4{}, 1, systems), 0);
  EXPECT_EQ(ParticlePool::InUse(), 0);
  EXPECT_TRUE(Logged("Emitter's EmitSystem is beyond its system list: 3"));
}

TEST_F(EmitterTest, MinMaxAndTheFileForm) {
  // A Max written empty keeps Min's value: a fixed value.
  DREV::XMLLoader loader;
  loader.OpenText(
      "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\">"
      "<MinMax name=\"PartSpeed\" type=\"real\"><real name=\"Min\">3</real><real name=\"Max\"></real></MinMax>"
      "<MinMax name=\"PartLifeTime\" type=\"real\"><real name=\"Min\">1</real><real name=\"Max\">2</real></MinMax>"
      "</Stream>\n",
      "minmax");
  DREV::MinMax speed, life;
  speed.Serialize(loader, "PartSpeed");
  life.Serialize(loader, "PartLifeTime");
  EXPECT_TRUE(loader.IsValid());
  EXPECT_FALSE(speed.ranged);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(speed.Random(), 3.0f);
  EXPECT_TRUE(life.ranged);
  for (int i = 0; i < 20; ++i) {
    const float v = life.Random();
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 2);
  }
  Emitter shipped;
  EXPECT_TRUE(DREV::LoadEmitterFile(shipped, "Data\\Particles\\SmokeEmit.xml"));
  EXPECT_EQ(shipped.TotalToRelease, 30u);
  EXPECT_EQ(shipped.EmitType, 7);
  EXPECT_EQ(shipped.EmitRate, 12.0f);
  Emitter missing;
  EXPECT_FALSE(DREV::LoadEmitterFile(missing, "Data\\Particles\\NoSuchEmit.xml"));
  EXPECT_EQ(missing.EmitRate, 0.0f);
  EXPECT_TRUE(Logged("Emitter file not found: Data\\Particles\\NoSuchEmit.xml"));
  EXPECT_TRUE(reports.empty()) << reports.front();
}
