// The scene manager: its lists and their removal rules, the frame's update order, path
// controllers' splines, the particle and effect passes through their hooks, the console look and
// the debugging commands, and the debug bounds of the "HUD Objects" pass.
#include <cmath>

#include "../support/SceneFixture.h"
#include "DREV/console/Console.h"
#include "graphics/render/RenderItem.h"
#include "graphics/scene/PathController.h"
#include "graphics/scene/SceneManager.h"

using namespace drevtest;
using DREV::SceneManager;
using DREV::Vector3;

namespace {

// One object plays every role in the scene, which is why the tests pass the same pointer as both
// scene object and renderable. All spies of a test write to one log, so the order between
// different kinds can be checked. Update(float) serves both as a particle component and as an
// effect, and the Renderable methods record nothing.
struct Spy : DREV::SceneObject, DREV::Renderable, DREV::SceneParticles, DREV::SceneEffect {
  std::string name;
  std::vector<std::string>* log = nullptr;
  explicit Spy(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
  bool Update(float, DREV::RenderQueue&) override { return Say("update"); }
  void Update(float) override { Say("update"); }
  void DrawPoints() override { Say("points"); }
  void DrawQuads() override { Say("quads"); }
  void Draw() override { Say("draw"); }
  void DrawParticles() override { Say("particles"); }
  void BindGeometry(plat::GfxDevice&, uint16_t, int, bool) override {}
  void Draw(plat::GfxDevice&, float, DREV::ShaderMethod&, DREV::RenderItem&) override {}
  void DrawShadow(plat::GfxDevice&, DREV::ShaderMethod&, DREV::RenderItem&) override {}
  void DrawBounds(plat::GfxDevice&, DREV::ShaderMethod&) override {}
  // An entry is the action and then the name, as in "update model". The result is what the scene
  // object's Update returns, so a spy reports true on each update.
  bool Say(const std::string& what) {
    log->push_back(what + " " + name);
    return true;
  }
};

struct Terrain : DREV::SceneTerrain {
  int toggles = 0;
  void ToggleGeoMip() override { ++toggles; }
};

}  // namespace

TEST(SceneManagerLists, ModelsLeaveByTheLastTakingTheirPlaceSkinModelsKeepTheirOrder) {
  std::vector<std::string> log;
  Spy a("a", &log), b("b", &log), c("c", &log), d("d", &log);
  SceneManager scene;
  scene.AddModel(&a, &a);
  scene.AddModel(&b, &b);
  scene.AddModel(&c, &c);
  // The list is a, b, c: the last one, c, moves into the place of a, giving c, b.
  scene.RemoveModel(&a, &a);
  EXPECT_EQ(scene.Models(), (std::vector<DREV::SceneObject*>{&c, &b}));
  scene.AddSkinModel(&a, &a);
  scene.AddSkinModel(&d, &d);
  scene.AddSkinModel(&b, &b);
  // Here the list is a, d, b, and the others close up without changing order, giving d, b.
  scene.RemoveSkinModel(&a, &a);
  EXPECT_EQ(scene.SkinModels(), (std::vector<DREV::SceneObject*>{&d, &b}));
  EXPECT_EQ(scene.Renderables().size(), 4u) << "c, b of the models; d, b of the skinned ones";
  // Removing what is not listed changes nothing.
  scene.RemoveModel(&d, &a);
  // d is listed among the skinned models at this point, so removing a model must look only in the
  // models' own list.
  EXPECT_EQ(scene.Models().size(), 2u);
  // A particle component joins the lists of the kinds it draws, and always the first.
  scene.AddParticles(&a, true, false);
  // The first flag stands for quads and the second for points, as the two lists below show.
  scene.AddParticles(&b, false, true);
  scene.AddParticles(&c, true, true);
  EXPECT_EQ(scene.Particles().size(), 3u);
  EXPECT_EQ(scene.QuadParticles(), (std::vector<DREV::SceneParticles*>{&a, &c}));
  EXPECT_EQ(scene.PointParticles(), (std::vector<DREV::SceneParticles*>{&b, &c}));
  // No flags are passed on removal, so the component has to be taken out of each list that holds
  // it.
  scene.RemoveParticles(&c);
  EXPECT_EQ(scene.QuadParticles(), (std::vector<DREV::SceneParticles*>{&a}));
  EXPECT_EQ(scene.PointParticles(), (std::vector<DREV::SceneParticles*>{&b}));
}

TEST_F(SceneTest, SceneUpdatesModelsThenSkinnedModelsThenParticles) {
  std::vector<std::string> log;
  Spy model("model", &log), skin("skin", &log), smoke("smoke", &log);
  SceneManager& scene = drev->GetScene();
  // The skinned model is added before the plain one, so the expected order can only come from the
  // scene's update and not from the order of the calls.
  scene.AddSkinModel(&skin, &skin);
  scene.AddModel(&model, &model);
  scene.AddParticles(&smoke, true, false);
  Frame();
  // The last entry comes from drawing, which follows the updates in the same frame. No "points
  // smoke" appears, because smoke was added for quads only.
  EXPECT_EQ(log, (std::vector<std::string>{"update model", "update skin", "update smoke", "quads smoke"}));
  // The scene keeps plain pointers, so the spies on the stack are taken out before they go.
  scene.RemoveModel(&model, &model);
  scene.RemoveSkinModel(&skin, &skin);
  scene.RemoveParticles(&smoke);
  // Without a camera the scene is not updated.
  log.clear();
  scene.AddModel(&model, &model);
  camera.reset();
  Frame();
  EXPECT_TRUE(log.empty());
  scene.RemoveModel(&model, &model);
}

TEST_F(SceneTest, PathControllersGetOneSplineWhileTheirPathIsOn) {
  DREV::PathController on, off;
  on.OnAttach();
  off.OnAttach();
  // Both controllers are attached and only this one has its path on, so the difference after the
  // frame comes from this call alone.
  on.EnablePath();
  Frame();
  DREV::PathSpline* spline = on.GetSpline();
  EXPECT_NE(spline, nullptr);
  EXPECT_EQ(off.GetSpline(), nullptr);
  on.AddPathPoint(Vector3{1, 2, 3});
  Frame();
  // The same pointer is required, because a spline made anew each frame would lose the point just
  // added.
  EXPECT_EQ(on.GetSpline(), spline) << "kept, with its points, from frame to frame";
}

TEST_F(SceneTest, ParticlesPassDrawsPointsThenQuadsThenEffectParticles) {
  std::vector<std::string> log;
  Spy quads("quads", &log), points("points", &log), both("both", &log), effect("effect", &log);
  SceneManager& scene = drev->GetScene();
  scene.AddParticles(&quads, true, false);
  scene.AddParticles(&points, false, true);
  scene.AddParticles(&both, true, true);
  scene.AddEffect(&effect);
  DREV::SceneStageHooks hooks;
  // The hooks write to the spies' log, so the expected list also shows which draws fall between
  // the begin and end of a stage.
  hooks.beginPointSprites = [&] { log.push_back("begin points"); };
  hooks.beginQuads = [&] { log.push_back("begin quads"); };
  hooks.prepareEffectQuad = [&] { log.push_back("effect quad"); };
  // The flag tells which kind of stage is ending. The effects' particles run in a stage begun as
  // point sprites, so it also ends with false.
  hooks.endStage = [&](bool afterQuads) { log.push_back(afterQuads ? "end quads" : "end points"); };
  scene.SetStageHooks(hooks);
  Frame();
  const std::vector<std::string> expected = {
      "update quads", "update points",    "update both",                // the scene's update
      "effect quad",  "update effect",    "draw effect",                // the "Effects" pass
      "begin points", "points points",    "points both", "end points",  // point systems
      "begin quads",  "quads quads",      "quads both",  "end quads",   // quad systems
      "begin points", "particles effect", "end points"};                // the effects' particles
  EXPECT_EQ(log, expected);
  log.clear();
  drev->Toggles.ShowParticles = false;
  drev->Toggles.ShowEffects = false;
  Frame();
  // With both passes off the particle systems are still updated, as that belongs to the scene's
  // update. The effect is not, since its update happens within its own pass, and no hook runs
  // either.
  EXPECT_EQ(log, (std::vector<std::string>{"update quads", "update points", "update both"}));
  scene.RemoveParticles(&quads);
  scene.RemoveParticles(&points);
  scene.RemoveParticles(&both);
  scene.RemoveEffect(&effect);
  // The hooks hold references to the local log, so they must be cleared before it goes.
  scene.SetStageHooks({});
}

TEST_F(SceneTest, ConsoleCommandsSetTheConsoleLook) {
  DREV::Console& console = DREV::Console::Instance();
  SceneManager& scene = drev->GetScene();
  EXPECT_EQ(scene.ConsoleTextColor, (DREV::Color{1, 1, 1, 1}));
  EXPECT_EQ(scene.ConsoleTransparency, 1.0f);
  // The argument names its type first and then gives its values, here red, green, blue and alpha.
  console.Execute("TextColor color 1 0 0 1");
  EXPECT_EQ(scene.ConsoleTextColor, (DREV::Color{1, 0, 0, 1}));
  // The command only sets the scene's value; a frame has to run before the drawing's colour is
  // checked.
  Frame();
  ASSERT_NE(drev->GetGuiDrawing(), nullptr);
  EXPECT_EQ(drev->GetGuiDrawing()->GetColor(), (DREV::Color{1, 0, 0, 1})) << "the overlay's text is red";
  console.Execute("ConsoleTrans 0.25");
  EXPECT_EQ(scene.ConsoleTransparency, 0.25f);
  console.Execute("ConsoleBack Textures/ConsoleBack.png");
  EXPECT_NE(scene.ConsoleBackground.GetD3DTexture(), nullptr);
  console.Execute("ConsoleBack Textures/NoSuchBack.png");
  // A background that cannot be loaded leaves none at all: the texture of the earlier command is
  // not kept.
  EXPECT_EQ(scene.ConsoleBackground.GetD3DTexture(), nullptr);
  scene.ReleaseConsoleBack();
}

TEST_F(SceneTest, GeoMipTogglesTheTerrainWhenThereIsOne) {
  DREV::Console& console = DREV::Console::Instance();
  SceneManager& scene = drev->GetScene();
  console.Execute("GeoMip");  // no terrain: nothing
  Terrain t;
  scene.SetTerrain(&t);
  console.Execute("GeoMip");
  console.Execute("GeoMip");
  // Only the two commands given while the terrain was set count; the first is not remembered for
  // later.
  EXPECT_EQ(t.toggles, 2);
  // The terrain is local to the test, so the scene must drop its pointer first.
  scene.SetTerrain(nullptr);
}

TEST_F(SceneTest, TestBeamsAroundACogAndStrikingAPoint) {
  std::vector<DREV::BeamRequest> beams;
  SceneManager& scene = drev->GetScene();
  scene.Zapit(nullptr);  // no beam maker, no cog
  scene.SetBeamMaker([&](const DREV::BeamRequest& b) { beams.push_back(b); });
  // Now there is a maker but still no cog to start from, so nothing is made.
  scene.Zapit(nullptr);
  EXPECT_TRUE(beams.empty());
  DREV::Cog* cog = MakeCog("ModelCog", Vector3{0, 0, 0});
  scene.Zapit(cog);
  ASSERT_EQ(beams.size(), 40u);
  // The beams start on the vertical line through the cog, somewhere from 0 to 30 up, and run 10
  // units from there. The single values are not fixed, so only these bounds are checked.
  for (const DREV::BeamRequest& b : beams) {
    EXPECT_EQ(b.owner, cog->GetID());
    EXPECT_EQ(b.start.x, 0.0f);
    EXPECT_EQ(b.start.z, 0.0f);
    EXPECT_GE(b.start.y, 0.0f);
    EXPECT_LE(b.start.y, 30.0f);
    EXPECT_NEAR((b.end - b.start).Length(), 10.0f, 1e-3);
    EXPECT_EQ(b.lifetime, 3.0f);
    EXPECT_EQ(b.segments, 8);
    EXPECT_EQ(b.kind, 2);
  }
  beams.clear();
  DREV::Console::Instance().Execute("ZapStrike vector 1 2 3");
  ASSERT_EQ(beams.size(), 1u);
  EXPECT_EQ(beams[0].owner, 0u);
  // The strike starts at the target plus (10, 100, 10), so 1, 2, 3 gives 11, 102, 13, and it ends
  // at the target. No cog is involved, hence the owner 0.
  EXPECT_EQ(beams[0].start, (Vector3{11, 102, 13}));
  EXPECT_EQ(beams[0].end, (Vector3{1, 2, 3}));
  EXPECT_EQ(beams[0].segments, 20);
  EXPECT_EQ(beams[0].kind, 5);
  // The maker refers to the local list of beams and must be cleared before the test ends. Doing it
  // here also lets the command be tried without one, where it has to log a message.
  scene.SetBeamMaker(nullptr);
  DREV::Console::Instance().Execute("ZapStrike vector 1 2 3");
  EXPECT_TRUE(Logged("ZapStrike: no beams can be made"));
}

TEST_F(SceneTest, BoundsAreDrawnInTheHudPassWhenAskedFor) {
  DREV::Model* sphere = AddModel(kBlocks, {kRed}, "Basic", Vector3{0, 0, -20});
  DREV::Model* box = AddModel(kBlocks, {kRed}, "Basic", Vector3{4, 0, -20});
  // One model gets bounding type 1 and the other keeps its own, so two types of bounds are drawn
  // below.
  box->GetPositional()->BoundingType = 1;
  Frame();
  EXPECT_EQ(Count(Section("HUD Objects"), "DrawIndexedPrimitive"), 0);
  drev->Toggles.ShowBounds = true;
  Frame();
  // One unit mesh each, drawn whole.
  EXPECT_EQ(Count(Section("HUD Objects"), "DrawIndexedPrimitive"), 2);
  // A hidden model loses its bounds too, so two draws become one.
  sphere->GetPositional()->Visible = false;
  Frame();
  EXPECT_EQ(Count(Section("HUD Objects"), "DrawIndexedPrimitive"), 1);
  // The message is only built when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(reports.empty()) << reports.front();
}
