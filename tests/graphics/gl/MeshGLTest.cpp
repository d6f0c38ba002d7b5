// A generated model drawn on OpenGL: the unit quad of "Models/Plane.dmf", loaded through the
// dmf loader and drawn as a sub-mesh with the "Basic" method, covers the screen centre with a
// shade that only its file normals give.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "GraphicsGLFixture.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/effects/Sun.h"
#include "graphics/model/Mesh.h"
#include "graphics/render/Renderable.h"
#include "graphics/render/TextureHandle.h"
#include "graphics/scene/Camera.h"

using namespace drevtest;

namespace {

constexpr int kW = 128, kH = 96;

// The quad turned 45 degrees about x, three units across, five in front of the camera.
struct DrawnMesh : DREV::Renderable {
  DREV::Mesh* mesh = nullptr;
  DREV::TextureHandle white;
  bool drawn = false;
  void BindGeometry(plat::GfxDevice& device, uint16_t, int, bool) override { mesh->Bind(device); }
  void Draw(plat::GfxDevice& device, float, DREV::ShaderMethod& m, DREV::RenderItem&) override {
    const float one[4] = {1, 1, 1, 1};
    device.SetRenderState(plat::RenderState::CullMode, plat::CULL_NONE);
    m.SetWorld(DREV::Matrix4::FromAxisAngle({1, 0, 0}, 0.78539816f) *
               DREV::Matrix4::FromScaleTranslation({3, 3, 3}, {0, 0, -5}));
    m.SetTexture(DREV::ShaderMethod::DIFFUSE_MAP, white.GetD3DTexture());
    m.SetColor(DREV::ShaderMethod::DIFFUSE, one);
    for (unsigned p = 0; p < m.GetPassCount(); ++p) {
      m.BeginPass(p);
      drawn |= mesh->DrawSubMesh(device, 0);
      m.EndPass();
    }
  }
  void DrawShadow(plat::GfxDevice&, DREV::ShaderMethod&, DREV::RenderItem&) override {}
  void DrawBounds(plat::GfxDevice&, DREV::ShaderMethod&) override {}
};

class MeshGLTest : public GraphicsGLFixture {
 protected:
  MeshGLTest() : GraphicsGLFixture(kW, kH) {}
  std::array<int, 4> Pixel(int x, int y) {
    std::vector<uint8_t> px;
    plat::GfxDevice* d = drev->GetDevice();
    EXPECT_TRUE(d->ReadSurface(d->GetBackBuffer(), px));
    const uint8_t* p = &px[(size_t(y) * kW + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

TEST_F(MeshGLTest, PlaneModelDrawsLitByItsFileNormals) {
  DREV::Camera camera;
  camera.OnAttach();
  camera.UpVector = DREV::Vector3{0, 1, 0};
  camera.SetView(DREV::Vector3{}, DREV::Vector3{0, 0, -1}, camera.UpVector);
  DrawnMesh quad;
  quad.mesh = new DREV::Mesh();
  ASSERT_TRUE(quad.mesh->Load("Models/Plane.dmf"));
  quad.white.SetTexture("Textures/White.bmp");
  uint16_t basic = drev->GetShaderControl().GetMethod("Basic")->GetIndex();
  drev->SetSceneUpdate([&](float, DREV::RenderQueue& q) {
    DREV::RenderItem* item = q.Allocate();
    item->method = basic;
    item->renderable = &quad;
    q.AddItem(item);
  });
  // The dark night's sun: light (0.4, 0.4, 0.7) from straight above, ambient (0.2, 0.2, 0.3).
  drev->GetSun()->SetDayMode(DREV::Sun::DARK_NIGHT);
  drev->Update();
  EXPECT_TRUE(quad.drawn);
  // On a normal tilted 45 degrees: ambient + light x cos 45 of white.
  auto lit = [](double ambient, double light) { return int(std::lround(255 * (ambient + light * std::sqrt(0.5)))); };
  std::array<int, 4> c = Pixel(kW / 2, kH / 2);
  EXPECT_NEAR(c[0], lit(0.2, 0.4), 4);
  EXPECT_NEAR(c[1], lit(0.2, 0.4), 4);
  EXPECT_NEAR(c[2], lit(0.3, 0.7), 4);
  EXPECT_EQ(Pixel(1, 1), (std::array<int, 4>{128, 128, 128, 255}));  // outside the quad
  EXPECT_TRUE(reports.empty()) << reports.front();
  drev->SetSceneUpdate(nullptr);
  quad.white.Release();
  quad.mesh->Release();
}

}  // namespace
