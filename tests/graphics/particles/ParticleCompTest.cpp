// The particle component on cogs: the lists it joins, its clamped step, particles in the
// owner's space or left where they were emitted, and culling by the owner's position.
#include <algorithm>

#include "../support/EffectFixture.h"
#include "graphics/particles/ParticleComp.h"

using DREV::ParticleComp;
using DREV::Vector3;
using namespace drevtest;

namespace {

class ParticleCompTest : public EffectTestBase {
 protected:
  ParticleComp* Of(DREV::Cog* cog) {
    return cog ? static_cast<ParticleComp*>(cog->GetComponent(DREV::COMP_PARTICLECOMP)) : nullptr;
  }
  static std::string Comp(bool transform, const std::vector<std::string>& emitters,
                          const std::vector<std::string>& systems) {
    return std::string("<comp name=\"ParticleComp\" CompID=\"3\"><bool name=\"Transform\">") +
           (transform ? "true" : "false") + "</bool><bool name=\"ExhaustDeath\">false</bool>" +
           FileList("EmitterFiles", emitters) + FileList("SystemFiles", systems) + "</comp>";
  }
  static DREV::SceneManager& Scene() { return *DREV::SceneManager::Current(); }
  static size_t Count(const std::vector<DREV::SceneParticles*>& v, const ParticleComp* x) {
    return size_t(std::count(v.begin(), v.end(), static_cast<const DREV::SceneParticles*>(x)));
  }
};

}  // namespace

TEST_F(ParticleCompTest, ListsJoinedByTheKindsOfItsSystems) {
  ParticleComp* none = Of(Make("NoSystems", CogFile("NoSystems", Comp(false, {"Data\\Particles\\SparkEmit.xml"}, {}))));
  ParticleComp* points = Of(Make(
      "Points", CogFile("Points", Comp(false, {"Data\\Particles\\SparkEmit.xml"}, {"Data\\Particles\\SparkSys.xml"}))));
  ParticleComp* quads = Of(Make(
      "Quads", CogFile("Quads", Comp(false, {"Data\\Particles\\SmokeEmit.xml"}, {"Data\\Particles\\SmokeSys.xml"}))));
  ASSERT_TRUE(none && points && quads);
  EXPECT_EQ(Count(Scene().Particles(), none), 0u);
  EXPECT_EQ(Count(Scene().PointParticles(), none) + Count(Scene().QuadParticles(), none), 0u);
  EXPECT_EQ(none->EmitterCount(), 0u);  // emitters are not loaded without systems
  EXPECT_EQ(Count(Scene().Particles(), points), 1u);
  EXPECT_EQ(Count(Scene().PointParticles(), points), 1u);
  EXPECT_EQ(Count(Scene().QuadParticles(), points), 0u);
  EXPECT_EQ(Count(Scene().QuadParticles(), quads), 1u);
  EXPECT_EQ(Count(Scene().PointParticles(), quads), 0u);
  Scene().Update(1.0f / 30, *drev->GetRenderQueue());
  EXPECT_GT(points->GetSystems()[0]->Count(), 0);
  DREV::CogManager::Instance().DestroyAll();
  EXPECT_TRUE(Scene().Particles().empty());
  EXPECT_TRUE(Scene().PointParticles().empty());
  EXPECT_TRUE(Scene().QuadParticles().empty());
  EXPECT_EQ(DREV::ParticlePool::InUse(), 0);
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(ParticleCompTest, StepIsClampedAndTinyStepsDoNothing) {
  ParticleComp* c = Of(Make(
      "Clamp", CogFile("Clamp", Comp(false, {"Data\\Particles\\SmokeEmit.xml"}, {"Data\\Particles\\SmokeSys.xml"}))));
  ASSERT_NE(c, nullptr);
  c->Update(0.0005f);
  EXPECT_EQ(c->GetSystems()[0]->Count(), 0);
  c->Update(0.5f);
  ASSERT_GT(c->GetSystems()[0]->Count(), 0);
  c->Update(0.5f);
  float oldest = 0;
  for (DREV::Particle* p = c->GetSystems()[0]->First(); p; p = p->next) oldest = std::max(oldest, p->age);
  EXPECT_NEAR(oldest, 0.033333335f, 1e-6f);  // two frames, the first emitted only
}

TEST_F(ParticleCompTest, TransformKeepsParticlesWithTheCog) {
  for (bool transform : {true, false}) {
    SCOPED_TRACE(transform);
    DREV::CogManager::Instance().DestroyAll();
    const std::string id = transform ? "Carried" : "Left";
    DREV::Cog* cog = Make(
        id,
        CogFile(id, Comp(transform, {"Data\\Particles\\SmokeEmit.xml"}, {"Data\\Particles\\SmokeSys.xml"}), 10, 0, 0));
    ParticleComp* c = Of(cog);
    ASSERT_NE(c, nullptr);
    DREV::Positional* pos = c->GetPositional();
    c->Update(0.02f);
    ASSERT_GT(c->GetSystems()[0]->Count(), 0);
    const Vector3 first = c->GetSystems()[0]->First()->position;
    // In the owner's space the particle sits near the emitter's own point; in the world near the cog.
    EXPECT_NEAR(first.x, transform ? 0.0f : 10.0f, 2.5f);
    pos->Position = Vector3{50, 0, 0};
    c->Update(0.002f);
    EXPECT_EQ(pos->WorldMatrix.m[3][0], 50.0f);  // the update rebuilds the owner's world matrix
    // Drawn with the owner's matrix when carried, with the identity when left behind.
    Scene().DrawParticles();
    c->RenderQuads(*drev->GetDevice());
    const plat::Mat4 world = drev->GetDevice()->GetTransform(plat::TransformState::World);
    EXPECT_EQ(world.At(3, 0), transform ? 50.0f : 0.0f);
  }
}

TEST_F(ParticleCompTest, CogsWellOutOfViewDrawNothing) {
  ParticleComp* c = Of(Make(
      "Behind", CogFile("Behind", Comp(false, {"Data\\Particles\\SparkEmit.xml"}, {"Data\\Particles\\SparkSys.xml"}), 0,
                        0, 200)));
  ASSERT_NE(c, nullptr);
  c->Update(1.0f / 30);
  ASSERT_GT(c->GetSystems()[0]->Count(), 0);
  Device().ClearCalls();
  Scene().DrawParticles();
  EXPECT_EQ(Device().CountCalls("DrawPrimitive PointList"), 0);  // 200 behind a camera looking along -z
  DREV::Positional* pos = c->GetPositional();
  pos->Position = Vector3{0, 0, -200};
  Device().ClearCalls();
  Scene().DrawParticles();
  // In view now: its particles are drawn even though they stayed behind the camera.
  EXPECT_EQ(Device().CountCalls("DrawPrimitive PointList"), 1);
}

TEST_F(ParticleCompTest, AnEmitterAimingBeyondTheSystemsIsReportedOnce) {
  const std::string emit = config.File("WideEmit.xml");
  std::string text = ReadFile("Data/Particles/SparkEmit.xml");
  const std::string from = "<uint name=\"EmitSystem\">0</uint>";
  text.replace(text.find(from), from.size(), "<uint name=\"EmitSystem\">4</uint>");
  WriteFile(emit, text);
  ParticleComp* c = Of(Make("Wide", CogFile("Wide", Comp(false, {emit}, {"Data\\Particles\\SparkSys.xml"}))));
  ASSERT_NE(c, nullptr);
  for (int i = 0; i < 3; ++i) c->Update(1.0f / 30);
  EXPECT_EQ(c->GetSystems()[0]->Count(), 0);
  EXPECT_TRUE(Logged("Emitter's EmitSystem is beyond its system list: 4"));
}

// Particles on a map's points are placed once: the shipped "Aura" (a cloud) and the same emitter
// picking random points, made at x = -5, sit 3 (the point scale) from the cog whether they are
// carried in its space or left in the world.
TEST_F(ParticleCompTest, PointsOfAMapArePlacedOnceAroundTheCog) {
  TempDir dir;
  std::string emitter = ReadFile(std::string(DREV_DATA_DIR) + "/Data/Particles/AuraEmit.xml");
  const std::string cloud = "<int name=\"EmitBehavior\" type=\"behavior\">2</int>";
  ASSERT_NE(emitter.find(cloud), std::string::npos);
  emitter.replace(emitter.find(cloud), cloud.size(), "<int name=\"EmitBehavior\" type=\"behavior\">3</int>");
  WriteFile(dir.File("RandomEmit.xml"), emitter);
  const struct {
    const char* what;
    std::string emitter;
    bool transform;
  } cases[] = {
      {"cloud carried", "Data\\Particles\\AuraEmit.xml", true},
      {"cloud left", "Data\\Particles\\AuraEmit.xml", false},
      {"random point carried", dir.File("RandomEmit.xml"), true},
      {"random point left", dir.File("RandomEmit.xml"), false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    DREV::CogManager::Instance().DestroyAll();
    const std::string id = k.transform ? "AuraCarried" : "AuraLeft";
    DREV::Cog* cog = Make(id, CogFile(id, Comp(k.transform, {k.emitter}, {"Data\\Particles\\AuraSys.xml"}), -5, 0, 0));
    ParticleComp* c = Of(cog);
    ASSERT_NE(c, nullptr);
    c->Update(0.5f);
    ASSERT_GT(c->GetSystems()[0]->Count(), 0);
    for (DREV::Particle* p = c->GetSystems()[0]->First(); p; p = p->next) {
      const Vector3 world = k.transform ? DREV::TransformPoint(p->position, c->GetWorld()) : p->position;
      EXPECT_NEAR((world - Vector3{-5, 0, 0}).Length(), 3.0f, 1e-3f);
    }
  }
}
