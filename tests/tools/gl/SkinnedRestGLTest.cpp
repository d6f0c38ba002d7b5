// The skinned art drawn by the engine at its rest pose matches the same mesh drawn unskinned:
// the bind matrices undo the rest pose exactly, so skinning moves no vertex.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>

#include "graphics/gl/GraphicsGLFixture.h"
#include "graphics/model/Animation.h"
#include "graphics/model/Mesh.h"
#include "graphics/render/Material.h"
#include "graphics/render/RenderQueue.h"
#include "graphics/render/ShaderMethod.h"
#include "graphics/support/SceneFixture.h"
#include "tools/art/ArtGenerators.h"

using namespace drevtest;
using DREV::Vector3;

namespace {

// Renders one model twice through the engine, first as a skinned cog held on a one-key animation
// and then as a plain mesh put into the render queue, and compares the two back buffers pixel by
// pixel. The scene update callback set by the fixture reads the shown and extra members, so the
// test picks what is drawn by changing them between captures. The plain draw borrows the mesh and
// material of the skin model, so the cog stays alive, only hidden, for the second picture.
constexpr int kW = 160, kH = 160;

// The mesh as it lies in the file, through "Basic".
struct PlainDraw : DREV::Renderable {
  DREV::Mesh* mesh = nullptr;
  DREV::Matrix4 world;
  void BindGeometry(plat::GfxDevice& device, uint16_t, int, bool) override { mesh->Bind(device); }
  void Draw(plat::GfxDevice& device, float, DREV::ShaderMethod& m, DREV::RenderItem&) override {
    const float white[4] = {1, 1, 1, 1};
    m.SetColor(DREV::ShaderMethod::MODEL_COLOR, white);
    m.SetWorld(world);
    for (unsigned p = 0; p < m.GetPassCount(); ++p) {
      m.BeginPass(p);
      mesh->DrawSubMesh(device, 0);
      m.EndPass();
    }
  }
  void DrawShadow(plat::GfxDevice&, DREV::ShaderMethod&, DREV::RenderItem&) override {}
  void DrawBounds(plat::GfxDevice&, DREV::ShaderMethod&) override {}
};

class SkinnedRestGLTest : public GraphicsGLFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  SkinnedRestGLTest() : GraphicsGLFixture(kW, kH) {}
  void SetUp() override {
    GraphicsGLFixture::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so it is checked here
    // before anything touches the engine.
    if (HasFatalFailure()) return;
    DREV::CogManager::Instance().DestroyAll();
    RegisterComposition("SkinCog", DREV::COMP_SKINMODEL, &DREV::SkinModelFactory::Instance());
    camera = std::make_unique<DREV::Camera>();
    camera->OnAttach();
    camera->UpVector = Vector3{0, 1, 0};
    drev->SetSceneUpdate([this](float, DREV::RenderQueue& q) {
      if (shown) shown->InView = true;
      if (extra) extra(q);
    });
  }
  void TearDown() override {
    DREV::CogManager::Instance().DestroyAll();
    camera.reset();
    GraphicsGLFixture::TearDown();
  }
  std::vector<uint8_t> Capture() {
    drev->Update();
    std::vector<uint8_t> px;
    plat::GfxDevice* d = drev->GetDevice();
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
    // void.
    EXPECT_TRUE(d->ReadSurface(d->GetBackBuffer(), px));
    return px;
  }

  std::unique_ptr<DREV::Camera> camera;
  DREV::Positional* shown = nullptr;
  std::function<void(DREV::RenderQueue&)> extra;
};

TEST_P(SkinnedRestGLTest, RestPoseDrawsAsTheUnskinnedMesh) {
  const drevtools::art::ModelRow& row = *drevtools::art::FindModel(GetParam());
  // Four radii down the view axis, so the model's size in the frame does not depend on its radius:
  // a radius of 2 gives z = -8.
  const Vector3 at{0, 0, -4 * row.radius};
  camera->SetView(Vector3{0, 0, 0}, Vector3{0, 0, -1}, camera->UpVector);
  camera->Update();
  DREV::Cog* cog = DREV::CogManager::Instance().Create("SkinCog");
  shown = static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL));
  shown->Position = at;
  auto* model = static_cast<DREV::SkinModel*>(cog->GetComponent(DREV::COMP_SKINMODEL));
  model->FileMaterial = std::string(row.material);
  model->shader = "Skin";
  model->SetModel(std::string(row.file));
  ASSERT_TRUE(model->CanSkin());
  // One key a path: the rig's rest pose.
  const drevtools::art::ArtModel art = drevtools::art::BuildModel(row);
  auto* rest = new DREV::Animation();
  rest->Name = "Rest";
  rest->Length = 1;
  rest->Paths.resize(art.bones.size());
  for (size_t i = 0; i < art.bones.size(); ++i) {
    DREV::AnimationKey k;
    k.Position = art.bones[i].restPosition;
    k.Rotation = art.bones[i].restRotation;
    rest->Paths[i].Keys = {k};
    rest->Paths[i].KeyCount = 1;
  }
  rest->PathCount = uint32_t(art.bones.size());
  model->Animation.PlayAnimation(rest, true);
  // The test drops its own reference only after the player has been given the animation.
  rest->Release();
  const std::vector<uint8_t> skinned = Capture();

  shown->Visible = false;
  PlainDraw plain;
  plain.mesh = model->GetMesh();
  plain.world = DREV::Matrix4::FromRotationScaleTranslation(at, DREV::IdentityQuat, 1);
  const uint16_t basic = drev->GetShaderControl().GetMethod("Basic")->GetIndex();
  extra = [&](DREV::RenderQueue& q) {
    DREV::RenderItem* item = q.Allocate();
    item->method = basic;
    item->renderable = &plain;
    item->material = model->GetMaterial();
    item->materialID = model->GetMaterial()->GetID();
    item->meshID = plain.mesh->GetID();
    q.AddItem(item);
  };
  const std::vector<uint8_t> unskinned = Capture();
  // The lambda holds references to locals of this test, so it is cleared before they go out of
  // scope and a later update cannot call it.
  extra = nullptr;
  ASSERT_EQ(skinned.size(), unskinned.size());
  int worst = 0, covered = 0;
  for (size_t i = 0; i + 3 < skinned.size(); i += 4) {
    int d = 0, bg = 0;
    for (int c = 0; c < 3; ++c) {
      d = std::max(d, std::abs(int(skinned[i + size_t(c)]) - int(unskinned[i + size_t(c)])));
      // Distance from mid grey, which is taken as the background: a pixel of (128, 128, 150) gives
      // 22 and counts as covered, one of (128, 140, 148) gives 20 and does not.
      bg = std::max(bg, std::abs(int(unskinned[i + size_t(c)]) - 128));
    }
    worst = std::max(worst, d);
    covered += bg > 20;
  }
  EXPECT_LE(worst, 3);
  // 160 * 160 / 50 is 512 pixels; without this floor two empty frames would match and pass.
  EXPECT_GT(covered, kW * kH / 50) << "the model covers part of the frame";
  EXPECT_TRUE(reports.empty()) << reports.front();
}

INSTANTIATE_TEST_SUITE_P(Art, SkinnedRestGLTest,
                         ::testing::Values("Models/ZorblinBasic.dmf", "Models/ZorblinPsychic.dmf", "Models/Hand.dmf"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // gtest allows no slash or dot in a test name, so Models/Hand.dmf
                           // becomes Hand.
                           std::string n = info.param;
                           n = n.substr(n.find('/') + 1);
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
