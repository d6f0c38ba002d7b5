// The Model component on the recording device: loading and bounds, materials per part, culling
// against the camera, submission and sort order, the shadow passes, part visibility, the named
// functions, its file, and bad files.
#include <cmath>

#include "../support/CogRoundTrip.h"
#include "../support/SceneFixture.h"
#include "DREV/math/Quat.h"
#include "graphics/model/Animation.h"
#include "graphics/model/Mesh.h"
#include "graphics/render/Material.h"
#include "graphics/render/RenderQueue.h"
#include "graphics/render/ShaderMethod.h"
#include "tools/DmfWriter.h"
#include "tools/ModelShapes.h"

using namespace drevtest;
using DREV::Model;
using DREV::Vector3;

namespace {

// Looks the method up by name and returns the index that queue items carry in their method field.
// The result of GetMethod is used without a check, so the name must be one the device knows.
uint16_t MethodIndex(DREV::GraphicsDrev& g, const std::string& name) {
  return g.GetShaderControl().GetMethod(name)->GetIndex();
}

}  // namespace

// The same scaled radius must come back from the positional and from the model, and the local box
// must grow with it, since culling relies on these bounds. All checks derive from the loaded mesh,
// so they hold whatever size the blocks are.
TEST_F(SceneTest, ModelBoundsFollowTheMeshTimesScale) {
  const struct { float scale; } cases[] = {{1.0f}, {2.0f}, {0.5f}};
  for (const auto& c : cases) {
    Model* m = AddModel(kBlocks, {kRed}, "Basic", Vector3{}, 0, c.scale);
    ASSERT_TRUE(m && m->GetMesh());
    const DREV::Mesh& mesh = *m->GetMesh();
    DREV::Positional& p = PositionalOf(*m);
    EXPECT_FLOAT_EQ(p.GetRadius(), mesh.Radius * c.scale) << c.scale;
    EXPECT_FLOAT_EQ(m->GetRadius(), mesh.Radius * c.scale);
    EXPECT_EQ(p.GetLocalBox().min, mesh.BoxMin * c.scale);
    EXPECT_EQ(p.GetLocalBox().max, mesh.BoxMax * c.scale);
    // SetScale redoes the bounds.
    m->SetScale(c.scale * 2);
    // The new scale replaces the old one and is not multiplied onto it. In the second case the
    // scale goes from 2 to 4, so the radius must be 4 times the mesh's; compounding would give 8
    // times.
    EXPECT_FLOAT_EQ(p.GetRadius(), mesh.Radius * c.scale * 2);
  }
}

// One name gives a single material that all three parts share, so the list has one entry. Several
// names give one entry per part. Visibility has three entries either way, because it follows the
// mesh and not the materials.
TEST_F(SceneTest, ModelMaterialsArePerPartWhenSeveralAreNamed) {
  const struct {
    std::vector<std::string> materials;
    bool perPart;
    std::vector<std::string> expected;  // the file each part gets
  } cases[] = {
      {{kRed}, false, {kRed}},
      {{kRed, kGreen, kBlue}, true, {kRed, kGreen, kBlue}},
      {{kGreen, kBlue}, true, {kGreen, kBlue, kGreen}},  // short lists fill with the first
  };
  for (const auto& c : cases) {
    Model* m = AddModel(kBlocks, c.materials, "Basic", Vector3{});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->HasSubMeshMaterials(), c.perPart);
    ASSERT_EQ(m->GetSubMeshMaterials().size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      // Get hands back the shared object for a file, so comparing pointers is enough to tell that
      // a part has the right material. It also takes a reference, which the Release below gives
      // back.
      DREV::Material* want = drev->GetMaterials().Get(c.expected[i]);
      EXPECT_EQ(m->GetSubMeshMaterials()[i], want) << i;
      want->Release();
    }
    EXPECT_EQ(m->GetVisibility(), (std::vector<int32_t>{1, 1, 1}));
  }
}

TEST_F(SceneTest, ModelIsCulledAgainstTheCameraWithItsScaledRadiusOnce) {
  // The camera sits at the origin looking down -z; its near plane is at z = -1.
  Model* probe = AddModel(kBlocks, {kRed}, "Basic", Vector3{});
  const float r = probe->GetMesh()->Radius;
  // The cases need this bound. The straddling sphere sits at 0.5 r behind the eye and reaches
  // forward to z = -0.5 r, which passes the near plane at -1 only if r is more than 2. The doubled
  // sphere at 1.5 r reaches the same depth.
  ASSERT_GT(r, 2.0f);
  // The probe is there only to supply the radius from which the positions below are worked out.
  PositionalOf(*probe).Visible = false;
  const struct {
    const char* what;
    Vector3 at;
    float scale;
    bool visible, inView, drawn;
  } cases[] = {
      {"in front", {0, 0, -20}, 1, true, true, true},
      {"behind the eye", {0, 0, 2 * r}, 1, true, true, false},
      {"straddling the near plane", {0, 0, 0.5f * r}, 1, true, true, true},
      // 1.5 r behind: outside with the mesh radius, inside once the radius is doubled, and
      // not doubled twice (a sphere of 4 r would reach it from 2.5 r too).
      {"scaled into view", {0, 0, 1.5f * r}, 2, true, true, true},
      {"unscaled out of view", {0, 0, 1.5f * r}, 1, true, true, false},
      {"scaled once, not twice", {0, 0, 2.5f * r}, 2, true, true, false},
      {"hidden", {0, 0, -20}, 1, false, true, false},
      {"in a cell the camera does not see", {0, 0, -20}, 1, true, false, false},
  };
  DREV::RenderQueue& q = *drev->GetRenderQueue();
  for (const auto& c : cases) {
    Model* m = AddModel(kBlocks, {kRed}, "Basic", c.at, 0, c.scale);
    DREV::Positional& p = PositionalOf(*m);
    p.Visible = c.visible;
    // The mark is set by hand here because no frame runs to set it. Update needs both flags, and
    // the last two table rows each clear one of them for a model that stands in plain view.
    p.InView = c.inView;
    // Emptying the queue first makes its size afterwards count this model alone.
    q.Clear();
    EXPECT_EQ(m->Update(0, q), c.drawn) << c.what;
    EXPECT_EQ(p.Drawn, c.drawn) << c.what;
    EXPECT_EQ(q.DrawList().size(), c.drawn ? 1u : 0u) << c.what;
    // A drawn model clears its own mark, so being seen in one frame does not carry over to the
    // next; the mark must be set again before another Update can draw it.
    if (c.drawn) { EXPECT_FALSE(p.InView) << "the mark is used up"; }
    p.Visible = false;
  }
}

// The near glass is added first and the solid model second, so the expected order can come only
// from sorting. See-through parts blend over what is already there, hence solid first and then
// glass from far to near.
TEST_F(SceneTest, ModelsAreSubmittedAndDrawnByMethodThenFarthestFirst) {
  const uint16_t basic = MethodIndex(*drev, "Basic"), trans = MethodIndex(*drev, "Trans");
  Model* nearGlass = AddModel(kBlocks, {kBlue}, "Trans", Vector3{0, 0, -10});
  Model* solid = AddModel(kBlocks, {kRed}, "Basic", Vector3{0, 0, -30});
  Model* farGlass = AddModel(kBlocks, {kGreen}, "Trans", Vector3{0, 0, -500});
  Model* distant = AddModel(kBlocks, {kRed}, "Trans", Vector3{0, 0, -990});
  distant->GetPositional()->Visible = false;  // beyond the far plane anyway
  Frame();
  const auto& list = drev->GetRenderQueue()->DrawList();
  ASSERT_EQ(list.size(), 3u);
  // Depth keys fall with distance and are sorted upwards: 500 units away gives 32768, half the
  // range, and 10 units gives 64880, about 99 percent of it. The solid model has key 0, as its
  // order does not depend on depth.
  const struct {
    Model* model;
    uint16_t method;
    uint16_t depthKey;
    uint8_t stage;
  } expected[] = {{solid, basic, 0, 0}, {farGlass, trans, 32768, 1}, {nearGlass, trans, 64880, 1}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i]->renderable, static_cast<DREV::Renderable*>(expected[i].model)) << i;
    EXPECT_EQ(list[i]->method, expected[i].method) << i;
    EXPECT_EQ(list[i]->depthKey, expected[i].depthKey) << i;
    EXPECT_EQ(list[i]->stage, expected[i].stage) << i;
    EXPECT_EQ(list[i]->meshID, expected[i].model->GetMesh()->GetID());
    EXPECT_EQ(list[i]->material, expected[i].model->GetSubMeshMaterials().front());
    EXPECT_EQ(list[i]->materialID, expected[i].model->GetSubMeshMaterials().front()->GetID());
  }
  // The hidden fourth model is not counted.
  EXPECT_EQ(drev->Stats.ObjectCount, 3u);
  // One draw a part: the solid one among the objects, the see-through ones in the later stage.
  EXPECT_EQ(Count(Section("Objects"), "DrawIndexedPrimitive"), 3);
  // Two see-through models of three parts each make six draws.
  EXPECT_EQ(Count(Section("Stage 1 Objects"), "DrawIndexedPrimitive"), 6);
}

TEST_F(SceneTest, SeeThroughModelsBehindTheEyeSortAsTheNearest) {
  // A negative view depth gives the largest key instead of running past the key's range.
  Model* behind = AddModel(kBlocks, {kBlue}, "Trans", Vector3{0, 0, 2});
  Model* ahead = AddModel(kBlocks, {kBlue}, "Trans", Vector3{0, 0, -2});
  DREV::RenderQueue& q = *drev->GetRenderQueue();
  q.Clear();
  // Update is called directly, without a frame, so the list keeps the order of submission: entry 0
  // is the model behind the eye and entry 1 the one ahead. The first still passes culling because
  // its sphere reaches past the near plane.
  for (Model* m : {behind, ahead}) {
    m->GetPositional()->InView = true;
    ASSERT_TRUE(m->Update(0, q));
  }
  // This is the top of the 16-bit range. A key that ran past it would wrap round to a small
  // number, and the nearest model would be drawn as if it were the farthest.
  EXPECT_EQ(q.DrawList()[0]->depthKey, 65535);
  EXPECT_LT(q.DrawList()[1]->depthKey, 65535);
}

TEST_F(SceneTest, ModelHitTestMeetsASphereOfFiveAboutTheCog) {
  // The scale of 3 is there to show that the hit radius ignores it: the ray at 4.9 hits and the
  // one at 5.1 misses, as they would at scale 1.
  Model* m = AddModel(kBlocks, {kRed}, "Basic", Vector3{0, 0, -20}, 0, 3.0f);
  const struct {
    DREV::Ray ray;
    bool hit;
  } cases[] = {
      {{{0, 0, 0}, {0, 0, -1}}, true},      // straight at it
      {{{4.9f, 0, 0}, {0, 0, -1}}, true},   // grazing inside the fixed radius
      {{{5.1f, 0, 0}, {0, 0, -1}}, false},  // outside it, whatever the model's own size
      {{{0, 10, -20}, {0, 1, 0}}, true},    // the line, not the half-line, is tested
  };
  // The fourth ray starts 10 above the centre and points away from it. It still hits, because its
  // line extended backwards runs through the centre.
  for (const auto& c : cases) EXPECT_EQ(m->HitTest(c.ray), c.hit) << c.ray.origin.x << " " << c.ray.origin.y;
  EXPECT_EQ(m->GetOwner(), m->GetPositional()->GetOwner());
}

// A static mesh has no pose of its own, so each part's matrix must equal the object's world
// matrix. Three materials are named so that the per-part path is the one drawn.
TEST_F(SceneTest, EveryPartOfAStaticModelIsPlacedByTheObjectsMatrix) {
  Model* m = AddModel(kBlocks, {kRed, kGreen, kBlue}, "Basic", Vector3{3, 0, -20}, 0, 2.0f);
  Frame();
  ASSERT_TRUE(PositionalOf(*m).Drawn);
  const DREV::Matrix4 world = DREV::Matrix4::FromRotationScaleTranslation(Vector3{3, 0, -20}, DREV::IdentityQuat, 2.0f);
  // The matrix array may be longer than the part list, so only a lower bound is checked before the
  // first three are read.
  ASSERT_GE(m->Animation.Matrices.size(), 3u);
  for (size_t j = 0; j < 3; ++j) EXPECT_EQ(m->Animation.Matrices[j], world) << "part " << j;
  EXPECT_EQ(Count(Section("Objects"), "DrawIndexedPrimitive"), 3);
}

TEST_F(SceneTest, ShadowVolumesAndBlobsAreDrawnInTheShadowPassBeforeTheDarkening) {
  Model* volume = AddModel(kBlocks, {kRed}, "Basic", Vector3{0, 0, -20}, Model::SHADOW_VOLUME);
  Model* blob = AddModel(kBlocks, {kRed}, "Basic", Vector3{5, 0, -20}, Model::SHADOW_BLOB);
  // The shadow type picks the method: volumes use the one that writes the stencil, blobs use the
  // textured quad's. Only the volume needs shadow geometry from its mesh.
  ASSERT_EQ(volume->GetShadowMethod(), drev->GetShaderControl().GetMethod("Shadow"));
  ASSERT_EQ(blob->GetShadowMethod(), drev->GetShaderControl().GetMethod("Quad"));
  ASSERT_TRUE(volume->GetMesh()->GetShadowGeometry());
  // A first load sizes the blob from the default radius of 5.
  EXPECT_EQ(blob->ShadowSize, 10.0f);
  Frame();
  const auto& shadows = drev->GetRenderQueue()->ShadowList();
  ASSERT_EQ(shadows.size(), 2u);
  // Shadow items carry no material and no depth, so neither can influence their order in the list.
  for (const DREV::RenderItem* item : shadows) {
    EXPECT_EQ(item->material, nullptr);
    EXPECT_EQ(item->materialID, 0);
    EXPECT_EQ(item->depthKey, 0);
  }
  const std::vector<std::string> pass = Section("Shadows");
  // Three parts of shadow volume and one blob quad, then the full-screen darkening.
  ASSERT_EQ(Count(pass, "DrawIndexedPrimitive"), 4);
  // Finds the last indexed draw and the first plain one. The end of the list stands for "none
  // yet", which also makes the loop keep the first match. The rfind with position 0 tests for a
  // prefix, so the two call names cannot be confused.
  size_t lastShadow = 0, firstQuad = pass.size();
  for (size_t i = 0; i < pass.size(); ++i) {
    if (pass[i].rfind("DrawIndexedPrimitive", 0) == 0) lastShadow = i;
    if (pass[i].rfind("DrawPrimitive", 0) == 0 && firstQuad == pass.size()) firstQuad = i;
  }
  EXPECT_LT(lastShadow, firstQuad) << "the volumes go into the stencil before it is read";
  EXPECT_GT(drev->Stats.ShadowTriangleCount, 0u);
  // The blob lies a quarter unit above the ground the scene is told of, ShadowSize across.
  drev->GetScene().SetGroundHeight([](float x, float z, float& h) {
    // The ground is 3 high only where x + z is -15, which is the blob's place at (5, -20); the
    // volume at (0, -20) gets 0. A height of 3.25 below therefore proves that the blob asked about
    // its own position.
    h = x + z == 5 - 20 ? 3.0f : 0.0f;
    return true;
  });
  drev->Toggles.ShowHudDisplays = false;  // the HUD pass would set the same method's matrix again
  Frame();
  plat::Effect* quad = drev->GetShaderControl().GetMethod("Quad")->GetEffect();
  // The effect keeps the last value set, so it can be read after the frame. Element 0 is the scale
  // along x, and elements 12 to 14 are the translation.
  const plat::ParamValue* world = quad->GetValue(quad->GetParameterByName("World"));
  ASSERT_NE(world, nullptr);
  ASSERT_EQ(world->data.size(), 16u);
  EXPECT_EQ(world->data[0], 10.0f);
  EXPECT_EQ(world->data[12], 5.0f);
  EXPECT_EQ(world->data[13], 3.25f);
  EXPECT_EQ(world->data[14], -20.0f);
  // The ground function belongs to this check alone, so it is taken away before the next frame.
  drev->GetScene().SetGroundHeight(nullptr);
  // Without shadows the pass is skipped.
  drev->Toggles.Shadows = false;
  Frame();
  EXPECT_TRUE(Section("Shadows").empty());
}

// The darkening reads only the stencil the volumes wrote: with blobs alone it would touch no
// pixel, so it is not drawn; a volume brings it back.
TEST_F(SceneTest, DarkeningIsDrawnOnlyAfterAShadowVolume) {
  Model* blob = AddModel(kBlocks, {kRed}, "Basic", Vector3{5, 0, -20}, Model::SHADOW_BLOB);
  Frame();
  ASSERT_TRUE(PositionalOf(*blob).Drawn);
  EXPECT_EQ(Count(Section("Shadows"), "DrawIndexedPrimitive"), 1);
  EXPECT_EQ(Count(Section("Shadows"), "DrawPrimitive "), 0);
  // The blob stays in the scene, so the next frame has its one quad plus the volume's three parts,
  // four indexed draws, and a single darkening after them.
  AddModel(kBlocks, {kRed}, "Basic", Vector3{0, 0, -20}, Model::SHADOW_VOLUME);
  Frame();
  EXPECT_EQ(Count(Section("Shadows"), "DrawIndexedPrimitive"), 4);
  EXPECT_EQ(Count(Section("Shadows"), "DrawPrimitive "), 1);
}

TEST_F(SceneTest, HiddenPartsAreNotDrawnAndAnIndexPastThePartsIsReported) {
  Model* m = AddModel(kBlocks, {kRed}, "Basic", Vector3{0, 0, -20});
  // The blocks have parts 0 to 2, so 3 is the first index out of range. The call must report it
  // and change nothing, which the visibility list below confirms: only part 2, hidden by the valid
  // call, is 0.
  m->SetSubMeshVisible(3, false);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "index < mesh->SubMeshes.size(): Invalid Sub Mesh Visible");
  m->SetSubMeshVisible(2, false);
  EXPECT_EQ(m->GetVisibility(), (std::vector<int32_t>{1, 1, 0}));
  Frame();
  EXPECT_EQ(Count(Section("Objects"), "DrawIndexedPrimitive"), 2);
}

TEST_F(SceneTest, ModelNamedFunctionsChangeTheModel) {
  DREV::Cog* cog = MakeCog("ModelCog", Vector3{0, 0, -20});
  auto* m = static_cast<Model*>(cog->GetComponent(DREV::COMP_MODEL));
  // The functions are registered on the archetype and not on the single cog, so that is where they
  // are looked up by name.
  auto* archetype = static_cast<DREV::CogComposer*>(DREV::CogManager::Instance().FindArchetype("ModelCog"));
  for (const char* name : {"SetScale", "SetModel", "SetMaterial", "SetShader", "SetModelColor", "SetAnimationRate",
                           "CycleAnimation", "SetAnimation"})
    EXPECT_NE(archetype->FindFunction(name), nullptr) << name;
  // The material is set before the mesh is swapped to show that loading another model keeps the
  // material names.
  m->SetMaterial(kGreen);
  m->SetModel(kTurret);
  EXPECT_EQ(m->Materials, (std::vector<std::string>{kGreen}));
  EXPECT_EQ(m->ModelFileName, kTurret);
  ASSERT_TRUE(m->GetMesh()->RigidParts);
  // SetShader changes the method in use but not the shader field, which is what the file stores.
  // An unknown name, tried next, leaves the method that was in use.
  m->SetShader("Trans");
  EXPECT_EQ(m->GetShaderMethod(), drev->GetShaderControl().GetMethod("Trans"));
  EXPECT_TRUE(m->shader.empty()) << "the field stays";
  m->SetShader("NoSuchMethod");
  EXPECT_EQ(m->GetShaderMethod(), drev->GetShaderControl().GetMethod("Trans"));
  // The rate is the model's own, not the shared animation's.
  m->SetAnimationRate(0.5f);
  EXPECT_EQ(m->Animation.AnimationRate, 0.5f);
  ASSERT_FALSE(m->Animation.GetPlaying().empty());
  EXPECT_EQ(m->Animation.GetPlaying()[0]->Rate, 1.0f);
  // Cycling afterwards gives "Activate" again and not "Deactivate". Choosing an animation by name
  // does not move the place the cycle counts from, so its first step still leads to index 1.
  m->SetAnimation("Activate", false);
  EXPECT_EQ(m->Animation.GetCurrentAnimationName(), "Activate");
  m->CycleAnimation();
  EXPECT_EQ(m->Animation.GetCurrentAnimationName(), "Activate") << "index 1 of Inactive, Activate, Deactivate";
  m->SetModelColor(DREV::Color{1, 0, 0, 1});
  EXPECT_EQ(m->ModelColor, (DREV::Color{1, 0, 0, 1}));
}

// Loading a model with moving parts starts its first animation, looping, without being asked. The
// test then switches to one whose starting pose is known and checks the last part, whose matrix
// depends on the parts it hangs from.
TEST_F(SceneTest, RigidPartModelPlaysItsFirstAnimationAndPosesItsParts) {
  Model* m = AddModel(kTurret, {kRed}, "Basic", Vector3{2, 0, -20});
  ASSERT_TRUE(m->HasMovingParts());
  EXPECT_EQ(m->Animation.GetCurrentAnimationName(), "Inactive");
  EXPECT_TRUE(m->Animation.LoopAnimation);
  m->SetAnimation("Activate", false);
  Frame();
  ASSERT_TRUE(PositionalOf(*m).Drawn);
  // At the start of "Activate" the barrel is level: the tip's pivot lies 0.35 + 5 x 0.5 in
  // front of the head's, which sits 1.05 above the base.
  const DREV::Matrix4& tip = m->Animation.Matrices.at(8);
  // Row 3 of the matrix is the translation. Forward is -z, so the tip lies at -20 - (0.35 + 2.5) =
  // -22.85, while x stays at the model's own 2. The tolerance allows for rounding as matrices are
  // multiplied down the chain.
  EXPECT_NEAR(tip.m[3][0], 2.0f, 1e-4);
  EXPECT_NEAR(tip.m[3][1], 1.05f, 1e-4);
  EXPECT_NEAR(tip.m[3][2], -20.0f - 2.85f, 1e-4);
  // Nine parts drawn, each with its own matrix.
  EXPECT_EQ(Count(Section("Objects"), "DrawIndexedPrimitive"), 9);
}

TEST_F(SceneTest, RigidPartFileWithoutAnimationsIsReportedAndDrawnStatic) {
  TempDir dir;
  drevtools::Shape a, b;
  drevtools::AddBox(a, {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
  drevtools::AddBox(b, {0, 0.25f, 0}, {0.25f, 0.25f, 0.25f});
  drevtools::DmfWriter w;
  const float mn[3] = {-1, 0, -1}, mx[3] = {1, 2, 1};
  // The flag says the parts move, yet no animation is written to the file. Loading must notice the
  // contradiction and fall back to a static mesh, since there is nothing to pose the parts with.
  w.Mesh(2.0f, mn, mx, drevtools::kDmfRigidParts, {drevtools::ToSubMesh(a, 0), drevtools::ToSubMesh(b, 1, 0)});
  ASSERT_TRUE(w.Save(dir.File("parts.dmf")));
  Model* m = AddModel(dir.File("parts.dmf"), {kRed}, "Basic", Vector3{0, 0, -20});
  EXPECT_FALSE(m->HasMovingParts());
  EXPECT_TRUE(Logged("a rigid-part mesh without animations; drawn as a static mesh"));
  Frame();
  // In the fallback both parts take the plain world matrix, just as in a mesh without the flag.
  const DREV::Matrix4 world = DREV::Matrix4::FromRotationScaleTranslation(Vector3{0, 0, -20}, DREV::IdentityQuat, 1);
  EXPECT_EQ(m->Animation.Matrices.at(0), world);
  EXPECT_EQ(m->Animation.Matrices.at(1), world);
  EXPECT_EQ(Count(Section("Objects"), "DrawIndexedPrimitive"), 2);
}

// Each case breaks one thing and leaves the rest valid, so the message can be tied to its cause.
// The damaged mesh is a material file that exists but holds no mesh, which sets it apart from the
// missing one.
TEST_F(SceneTest, BadModelFilesAreReportedOnceAndDrawNothing) {
  const struct {
    const char* what;
    std::string mesh;
    std::vector<std::string> materials;
    std::string method;
    const char* message;
  } cases[] = {
      {"missing mesh", "Models/NoSuchModel.dmf", {kRed}, "Basic", "Models/NoSuchModel.dmf: no such file"},
      {"damaged mesh", "Materials/Samples/Red.xml", {kRed}, "Basic", "the mesh has nothing to draw"},
      {"no material", kBlocks, {}, "Basic", "no material"},
      {"missing material", kBlocks, {"Materials/NoSuch.xml"}, "Basic", "no material file Materials/NoSuch.xml"},
      {"unknown method", kBlocks, {kRed}, "NoSuchMethod", "no shader method \"NoSuchMethod\""},
  };
  for (const auto& c : cases) {
    // Fills every display line with dashes, pushing out older messages, so that a match below must
    // come from this load and not from an earlier case.
    for (int i = 0; i < DREV::Console::kDisplayLines; ++i) DREV::Console::Instance().Log("-", DREV::LOG_GENERAL);
    Model* m = AddModel(c.mesh, c.materials, c.method, Vector3{0, 0, -20});
    EXPECT_TRUE(Logged(c.message)) << c.what;
    // Cleared again after the load: if drawing reported the fault anew, the message would reappear
    // during the two frames and the last check would find it.
    for (int i = 0; i < DREV::Console::kDisplayLines; ++i) DREV::Console::Instance().Log("-", DREV::LOG_GENERAL);
    Frame();
    Frame();
    EXPECT_FALSE(PositionalOf(*m).Drawn) << c.what;
    EXPECT_TRUE(drev->GetRenderQueue()->DrawList().empty()) << c.what;
    EXPECT_FALSE(Logged(c.message)) << c.what << ": nothing is reported every frame";
    m->GetPositional()->Visible = false;
  }
  // These faults go to the log and raise no failed-check report. The message after the check is
  // evaluated only on failure, so front() is never called on an empty list.
  EXPECT_TRUE(reports.empty()) << reports.front();
  // A missing file among several materials leaves its part the first one found.
  Model* m = AddModel(kBlocks, {kGreen, "Materials/NoSuch.xml", kBlue}, "Basic", Vector3{0, 0, -20});
  ASSERT_EQ(m->GetSubMeshMaterials().size(), 3u);
  // The part with the missing file shares the green material and does not end up null, and the
  // blue one keeps its place as the third entry.
  EXPECT_EQ(m->GetSubMeshMaterials()[1], m->GetSubMeshMaterials()[0]);
  EXPECT_NE(m->GetSubMeshMaterials()[2], m->GetSubMeshMaterials()[0]);
}

TEST_F(SceneTest, ModelFileKeepsItsFieldsInBothForms) {
  // The XML and binary forms go through the same checks, so a field handled in only one of them is
  // caught.
  for (StreamForm form : {StreamForm::Xml, StreamForm::Binary}) {
    DREV::Cog* cog = MakeCog("ModelCog", Vector3{1, 2, 3});
    auto* m = static_cast<Model*>(cog->GetComponent(DREV::COMP_MODEL));
    // The fields are assigned directly, without the setters, so the source model loads nothing
    // from them. The numbers are exact in binary, which lets them be compared for equality even
    // after a trip through text.
    m->ModelFileName = kBlocks;
    m->ShadowFileName = "shadow.dmf";
    m->ShadowType = 1;
    m->ShadowSize = 3.5f;
    m->Scale = 1.5f;
    m->ModelColor = DREV::Color{0.25f, 0.5f, 0.75f, 1};
    m->shader = "Trans";
    m->Materials = {kRed, kGreen};
    m->Animation.AnimationRate = 2.0f;
    m->Animation.LoopAnimation = true;
    m->Animation.CurTime = 0.25f;
    DREV::Cog* back = RoundTrip(*cog, form, "ModelCog");
    ASSERT_NE(back, nullptr) << FormName(form);
    auto* b = static_cast<Model*>(back->GetComponent(DREV::COMP_MODEL));
    EXPECT_EQ(b->ModelFileName, m->ModelFileName) << FormName(form);
    EXPECT_EQ(b->ShadowFileName, "shadow.dmf");
    EXPECT_EQ(b->ShadowType, 1);
    EXPECT_EQ(b->ShadowSize, 3.5f);
    EXPECT_EQ(b->Scale, 1.5f);
    EXPECT_EQ(b->ModelColor, m->ModelColor);
    EXPECT_EQ(b->shader, "Trans");
    EXPECT_EQ(b->Materials, m->Materials);
    EXPECT_EQ(b->Animation.AnimationRate, 2.0f);
    EXPECT_TRUE(b->Animation.LoopAnimation);
    // Two material names were stored, so the copy can answer true only if it has loaded its mesh
    // and materials from the fields it read.
    EXPECT_TRUE(b->HasSubMeshMaterials()) << "loaded when attached";
    if (form == StreamForm::Xml) {
      // The XML form also describes its fields: the shader's editor type, a lower limit and the
      // component's number must appear in the text. Only this form leaves a file to inspect, and
      // it is removed afterwards.
      const std::string text = ReadFile("roundtrip-ModelCog.xml");
      EXPECT_NE(text.find("type=\"FileShader\""), std::string::npos);
      EXPECT_NE(text.find("min="), std::string::npos);
      EXPECT_NE(text.find("CompID=\"4\""), std::string::npos);
      std::filesystem::remove("roundtrip-ModelCog.xml");
    }
  }
  EXPECT_TRUE(reports.empty()) << reports.front();
}
