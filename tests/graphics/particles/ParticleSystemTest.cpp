// Particle systems: the pool and the caps on it, each update rule on a fixed step, the colour
// stream rules, and the point and quad draws with their batches and blend factors.
#include <cmath>

#include "../support/GraphicsFixture.h"
#include "DREV/math/Random.h"
#include "graphics/particles/LoadReport.h"
#include "graphics/particles/ParticlePool.h"
#include "graphics/particles/ParticleSystem.h"
#include "graphics/scene/Camera.h"

using DREV::Color;
using DREV::Particle;
using DREV::ParticlePool;
using DREV::ParticleSystem;
using DREV::Vector3;
using namespace drevtest;

namespace {

// With Spawn's speed of 10/s, one step of 0.1 s moves a particle exactly one unit.
constexpr float kDt = 0.1f;

// The pool is static state shared by the whole program, so particles left in use by one test would
// count in the next; it is reset on both sides. The update rules need no device, hence the plain
// gtest base.
class ParticlePoolTest : public ::testing::Test {
 protected:
  void SetUp() override { ParticlePool::ResetAll(); }
  void TearDown() override { ParticlePool::ResetAll(); }
  // A particle at the origin moving along x at 10/s, living 1 s.
  static Particle* Spawn(ParticleSystem& s) {
    Particle* p = ParticlePool::Take();
    *p = Particle{};
    p->position = Vector3{};
    p->velocity = Vector3{10, 0, 0};
    p->lifetime = 1;
    // A particle from the pool starts with a rate of ones, which the rate rules would add to its
    // colour; zero keeps the colour still unless a test sets a rate.
    p->rate = Color{};
    // A system at its cap sends particles back to the pool, so a test that goes on using the
    // returned pointer must set maxParticles first.
    s.AddParticle(p);
    return p;
  }
};

void ExpectVec(const Vector3& got, const Vector3& want, float eps = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

}  // namespace

TEST_F(ParticlePoolTest, PoolHandsOutFiveThousandAndNoMore) {
  std::vector<Particle*> taken;
  while (Particle* p = ParticlePool::Take()) taken.push_back(p);
  EXPECT_EQ(taken.size(), 5000u);
  EXPECT_EQ(ParticlePool::InUse(), 5000);
  // An exhausted pool keeps answering null instead of growing.
  EXPECT_EQ(ParticlePool::Take(), nullptr);
  // Fresh particles start white with a rate block of ones.
  EXPECT_EQ(taken.front()->color, (Color{1, 1, 1, 1}));
  EXPECT_EQ(taken.front()->rate, (Color{1, 1, 1, 1}));
  // No system owns these particles, so the test has to return them itself.
  for (Particle* p : taken) ParticlePool::Return(p);
  EXPECT_EQ(ParticlePool::InUse(), 0);
}

TEST_F(ParticlePoolTest, MaxParticlesSendsTheRestBackToThePool) {
  ParticleSystem s;
  s.maxParticles = 3;
  for (int i = 0; i < 5; ++i) Spawn(s);
  EXPECT_EQ(s.Count(), 3);
  // The pool count matches the system's, so the two particles over the cap did not leak.
  EXPECT_EQ(ParticlePool::InUse(), 3);
  s.ReleaseAll();
  EXPECT_EQ(ParticlePool::InUse(), 0);
  {
    // The inner scope makes the destructor run before the pool is counted again; ReleaseAll is not
    // called here.
    ParticleSystem t;
    t.maxParticles = 10;
    for (int i = 0; i < 4; ++i) Spawn(t);
    EXPECT_EQ(ParticlePool::InUse(), 4);
  }
  EXPECT_EQ(ParticlePool::InUse(), 0);  // a deleted system gives its particles back
}

// Each rule for one step of 0.1 s on a particle at the origin with velocity (10, 0, 0).
TEST_F(ParticlePoolTest, UpdateRulesOnAFixedStep) {
  // The rows also pin the order within a step. Under rule 2 the particle ends at y 0, not -0.1, so
  // it moves with the velocity it had before the force was added. Rule 1 leaves it in place, and
  // rule 6 takes it down four units although its velocity points along x.
  struct Row {
    int rule;
    Vector3 position;
    Vector3 velocity;
  } rows[] = {
      {0, {1, 0, 0}, {10, 0, 0}},  {1, {0, 0, 0}, {10, 0, 0}},
      {2, {1, 0, 0}, {10, -1, 0}},  // the force is added once a frame, not scaled by dt
      {3, {1, 0, 0}, {9, -1, 0}},   // then slowed by dt x velocity while faster than 1
      {6, {0, -4, 0}, {10, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.rule);
    ParticleSystem s;
    s.maxParticles = 10;
    s.UpdaterType = r.rule;
    s.Force = Vector3{0, -1, 0};
    Particle* p = Spawn(s);
    // Update returns the number of particles still alive after the step.
    EXPECT_EQ(s.Update(kDt), 1);
    ExpectVec(p->position, r.position);
    // Rule 3 is checked against a computed value: the force gives (10, -1, 0), then a tenth of
    // that is taken off, leaving (9, -0.9, 0).
    if (r.rule == 3)
      ExpectVec(p->velocity, Vector3{10, -1, 0} - Vector3{10, -1, 0} * kDt);
    else
      ExpectVec(p->velocity, r.velocity);
  }
}

TEST_F(ParticlePoolTest, RateRulesAddTheRatePerSecond) {
  ParticleSystem s;
  s.maxParticles = 10;
  s.UpdaterType = ParticleSystem::RULE_COLOR_ONLY;
  Particle* p = Spawn(s);
  p->color = Color{0.5f, 0.5f, 0.5f, 1};
  p->rate = Color{1, -1, 0, -2};
  s.Update(kDt);
  // Red goes 0.5 + 1 x 0.1 = 0.6, green 0.5 - 0.1 = 0.4 and alpha 1 - 2 x 0.1 = 0.8.
  EXPECT_NEAR(p->color.r, 0.6f, 1e-6f);
  EXPECT_NEAR(p->color.g, 0.4f, 1e-6f);
  EXPECT_NEAR(p->color.a, 0.8f, 1e-6f);
}

TEST_F(ParticlePoolTest, DustTurnsBrownFadesAndGrows) {
  ParticleSystem s;
  s.maxParticles = 10;
  s.UpdaterType = ParticleSystem::RULE_DUST;
  Particle* p = Spawn(s);
  // Spawn's lifetime of 1 s would end before the second step, which reaches age 1.5.
  p->lifetime = 5;
  s.Update(0.5f);
  // At age 0.5 the fade's 2 - age would give 1.5; alpha stays at 1 until the age passes 1.
  EXPECT_EQ(p->color.a, 1.0f);
  EXPECT_NEAR(p->color.r, 0.4902f, 1e-4f);
  EXPECT_NEAR(p->size, 2.0f, 1e-5f);
  EXPECT_NEAR(p->rotation, 0.005f, 1e-6f);
  s.Update(1.0f);  // age 1.5: alpha 2 - age
  EXPECT_NEAR(p->color.a, 0.5f, 1e-5f);
}

TEST_F(ParticlePoolTest, ConvergeAndSwirlRules) {
  ParticleSystem c;
  c.maxParticles = 10;
  c.UpdaterType = ParticleSystem::RULE_CONVERGE;
  c.origin = Vector3{1, 2, 3};
  Particle* p = Spawn(c);
  c.Update(0.25f);
  // Position from the origin along the velocity scaled by the time left, then the turn.
  ExpectVec(p->position, Vector3{1 + 10 * 0.75f, 2, 3});
  // The turn adds the z part only after the move: the position above still has z 3, which a
  // velocity of -40 would have changed.
  ExpectVec(p->velocity, Vector3{10, 0, -40});

  ParticleSystem w;
  w.maxParticles = 10;
  w.UpdaterType = ParticleSystem::RULE_SWIRL;
  Particle* q = Spawn(w);
  q->velocity = Vector3{0, 2, 0};
  // Swirl keeps its own state in the rate block: the phase in r advances by g x dt, 4 x 0.1 = 0.4.
  // A positive y velocity moves the particle down, here by 2 x 0.1 = 0.2.
  q->rate = Color{0, 4, 0, 0};  // phase 0, speed 4
  w.Update(kDt);
  EXPECT_NEAR(q->rate.r, 0.4f, 1e-6f);
  ExpectVec(q->position, Vector3{0.3f * std::cos(0.4f), -0.2f, 0.3f * std::cos(1.6f)});
}

TEST_F(ParticlePoolTest, SpinAndGrowthOfTheStreamRule) {
  ParticleSystem s;
  s.maxParticles = 10;
  s.UpdaterType = ParticleSystem::RULE_STREAM;
  s.RotateSpeed = 2;
  s.ScaleSpeed = 3;
  Particle* p = Spawn(s);
  // The sign turns only the spin: rotation is -1 x 2 x 0.1 = -0.2, while the size still grows to 3
  // x 0.1 = 0.3.
  p->spinSign = -1;
  s.Update(kDt);
  EXPECT_NEAR(p->rotation, -0.2f, 1e-6f);
  EXPECT_NEAR(p->size, 0.3f, 1e-6f);
}

// Age exactly equal to the lifetime: the stream rule removes it, every other rule keeps it.
TEST_F(ParticlePoolTest, AgeEqualToLifetime) {
  for (int rule = 0; rule < ParticleSystem::kUpdateRules; ++rule) {
    ParticleSystem s;
    s.maxParticles = 10;
    s.UpdaterType = rule;
    Particle* p = Spawn(s);
    // 0.5 is exact in binary, so after one step of 0.5 the age equals the lifetime with no
    // rounding. The further 0.01 then takes it past the end under every rule.
    p->lifetime = 0.5f;
    EXPECT_EQ(s.Update(0.5f), rule == ParticleSystem::RULE_STREAM ? 0 : 1) << rule;
    EXPECT_EQ(s.Update(0.01f), 0) << rule;
  }
  EXPECT_EQ(ParticlePool::InUse(), 0);
}

TEST_F(ParticlePoolTest, StreamRuleWalksTheKeys) {
  ParticleSystem s;
  s.maxParticles = 10;
  s.UpdaterType = ParticleSystem::RULE_STREAM;
  s.stream.ColorKeys = {{0, Color{1, 0, 0, 1}}, {1, Color{0, 0, 1, 1}}};
  Particle* p = Spawn(s);
  p->lifetime = 5;
  p->color = Color{1, 0, 0, 1};
  s.Update(0.25f);  // key 0 passed: aim at key 1, colour unchanged this frame
  EXPECT_EQ(p->keyIndex, 1);
  EXPECT_EQ(p->color, (Color{1, 0, 0, 1}));
  s.Update(0.25f);
  // When key 0 was passed at age 0.25, key 1 was 0.75 s away. This step covers 0.25 of that, a
  // third of the way, so red falls from 1 to about 0.667.
  EXPECT_NEAR(p->color.r, 1 - 0.25f / 0.75f, 1e-5f);
  s.Update(1.0f);  // past the last key: its colour
  EXPECT_EQ(p->color, (Color{0, 0, 1, 1}));
  // Without keys the start colour stays.
  ParticleSystem bare;
  bare.maxParticles = 10;
  bare.UpdaterType = ParticleSystem::RULE_STREAM;
  Particle* q = Spawn(bare);
  q->color = Color{0.2f, 0.3f, 0.4f, 0.5f};
  bare.Update(0.1f);
  EXPECT_EQ(q->color, (Color{0.2f, 0.3f, 0.4f, 0.5f}));
}

// Adds a started device to the pool handling. Draws go through drev's device, and the tests read
// the recorded calls and states back through Device().
class ParticleDrawTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    ParticlePool::ResetAll();
    Start();
  }
  void TearDown() override {
    ParticlePool::ResetAll();
    GraphicsTest::TearDown();
  }
  // Sets the cap to n so that every particle is kept; the pool must have n free.
  void Fill(ParticleSystem& s, int n) {
    s.maxParticles = uint32_t(n);
    for (int i = 0; i < n; ++i) {
      Particle* p = ParticlePool::Take();
      p->position = Vector3{float(i), 0, 0};
      p->size = 1;
      s.AddParticle(p);
    }
  }
};

TEST_F(ParticleDrawTest, SixHundredPointsDrawInBatchesOf512And88) {
  ParticleSystem s;
  Fill(s, 600);
  plat::GfxDevice& d = *drev->GetDevice();
  ParticleSystem::BeginPoints(d);
  Device().ClearCalls();
  // Zeroed so that the 600 checked below can come only from this draw.
  drev->Stats.ParticleCount = 0;
  s.RenderPoints(d);
  ParticleSystem::EndPoints(d);
  EXPECT_EQ(Device().CountCalls("DrawPrimitive PointList 0 512"), 1);
  EXPECT_EQ(Device().CountCalls("DrawPrimitive PointList 512 88"), 1);
  // CountCalls matches part of a call's text, so the bare name counts both batches and rules out a
  // third, empty one.
  EXPECT_EQ(Device().CountCalls("DrawPrimitive"), 2);
  EXPECT_EQ(drev->Stats.ParticleCount, 600u);
  // EndPoints has to put these states back, or whatever is drawn next would inherit them.
  EXPECT_EQ(Device().GetRenderState(plat::RenderState::PointSpriteEnable), 0u);
  EXPECT_EQ(Device().GetRenderState(plat::RenderState::ZWriteEnable), 1u);
}

TEST_F(ParticleDrawTest, BlendKindsSetBothFactors) {
  plat::GfxDevice& d = *drev->GetDevice();
  struct {
    int mode;
    uint32_t dest;
  } rows[] = {{1, plat::BLEND_INVSRCALPHA}, {0, plat::BLEND_ONE}, {7, plat::BLEND_ONE}};
  for (auto r : rows) {
    // A factor that SetRenderStates never touches would stay at zero and fail, instead of passing
    // on a value left by the row before.
    d.SetRenderState(plat::RenderState::SrcBlend, plat::BLEND_ZERO);
    ParticleSystem s;
    s.BlendMode = r.mode;
    s.SetRenderStates(d);
    EXPECT_EQ(d.GetRenderState(plat::RenderState::SrcBlend), uint32_t(plat::BLEND_SRCALPHA)) << r.mode;
    EXPECT_EQ(d.GetRenderState(plat::RenderState::DestBlend), r.dest) << r.mode;
  }
}

TEST_F(ParticleDrawTest, QuadsFaceTheCameraInBlocksOf85) {
  DREV::Camera camera;
  camera.OnAttach();
  camera.UpVector = Vector3{0, 1, 0};
  camera.SetView(Vector3{0, 0, -10}, Vector3{0, 0, 1}, camera.UpVector);
  camera.Update();
  ParticleSystem s;
  s.QuadRender = ParticleSystem::DRAW_QUADS;
  Fill(s, 100);
  plat::GfxDevice& d = *drev->GetDevice();
  Device().ClearCalls();
  ParticleSystem::BeginQuads(d);
  s.RenderQuads(d);
  ParticleSystem::EndQuads(d);
  EXPECT_EQ(Device().CountCalls("DrawPrimitive TriangleList"), 2);  // 85 quads, then 15
  // Each quad is two triangles of three vertices, so 100 quads make 600, summed over both blocks.
  EXPECT_EQ(s.DrawnVertices(), 600);
  EXPECT_EQ(Device().GetRenderState(plat::RenderState::CullMode), uint32_t(plat::CULL_CCW));
  // The camera is a local, so drev must not keep it as the active one after the test.
  drev->SetActiveCamera(nullptr);
}

TEST_F(ParticleDrawTest, FillingMoreThan511PointsIsRefused) {
  ParticleSystem s;
  Fill(s, 600);
  // RenderPoints splits 600 points into batches, but FillPoints takes them in one go and refuses.
  EXPECT_FALSE(s.FillPoints());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("Error Filling Particle System"), std::string::npos);
  reports.clear();
}

TEST_F(ParticleDrawTest, SystemFilesReadAndBadOnesAreReportedOnce) {
  // A bad file is reported once and then remembered beyond the system that asked for it, so the
  // memory is cleared for the log check below.
  DREV::ClearBadFileReports();
  ParticleSystem s;
  ASSERT_TRUE(DREV::LoadParticleSystemFile(s, "Data\\Particles\\FireSys.xml"));
  EXPECT_EQ(s.UpdaterType, 2);
  EXPECT_EQ(s.QuadRender, 1);
  EXPECT_EQ(s.maxParticles, 300u);
  EXPECT_EQ(s.fileStream, "Data\\Streams\\Fire.xml");
  // Loading reads the settings and file names; Init then fetches the texture and the colour keys
  // they name.
  s.Init();
  EXPECT_NE(s.texture.GetD3DTexture(), nullptr);
  EXPECT_EQ(s.stream.ColorKeys.size(), 3u);
  ParticleSystem missing;
  EXPECT_FALSE(DREV::LoadParticleSystemFile(missing, "Data\\Particles\\NoSuchSys.xml"));
  EXPECT_FALSE(DREV::LoadParticleSystemFile(missing, "Data\\Particles\\NoSuchSys.xml"));
  EXPECT_EQ(missing.maxParticles, 0u);
  EXPECT_TRUE(Logged("Particle system file not found: Data\\Particles\\NoSuchSys.xml"));
  // A system whose texture is missing still runs, with the texture reported.
  missing.texture.name = "Textures\\Particles\\Gone.png";
  missing.Init();
  EXPECT_TRUE(Logged("Particle texture not found: Textures\\Particles\\Gone.png"));
  s.texture.Release();
  // Missing files go to the log only and raise no error report.
  EXPECT_TRUE(reports.empty()) << reports.front();
}
