// Batched quads on OpenGL: quads of two textures, turned, scaled and overlapping, drawn through
// the render queue as batches land on the same pixels as the same quads drawn one by one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "GraphicsGLFixture.h"
#include "graphics/render/QuadRenderable.h"
#include "graphics/render/TextureHandle.h"
#include "graphics/scene/Camera.h"

using namespace drevtest;

namespace {

constexpr int kW = 160, kH = 120;

// The same quad, drawn by itself.
struct SingleQuad : DREV::QuadRenderable {
  uintptr_t BatchKey() const override { return 0; }
};

class QuadBatchGLTest : public GraphicsGLFixture {
 protected:
  QuadBatchGLTest() : GraphicsGLFixture(kW, kH) {}
  void SetUp() override {
    GraphicsGLFixture::SetUp();
    if (HasFatalFailure()) return;
    camera.OnAttach();
    camera.UpVector = DREV::Vector3{0, 1, 0};
    camera.SetView(DREV::Vector3{0, 0, 12}, DREV::Vector3{0, 0, -1}, camera.UpVector);
    white.SetTexture("Textures/White.bmp");
    grass.SetTexture("Textures/Terrain/Grass.png");
  }
  void TearDown() override {
    drev->SetSceneUpdate(nullptr);
    white.Release();
    grass.Release();
    drev->SetActiveCamera(nullptr);
    GraphicsGLFixture::TearDown();
  }
  template <typename Q>
  std::vector<uint8_t> Draw(std::vector<Q>& quads) {
    for (size_t i = 0; i < quads.size(); ++i) {
      const float angle = 0.3f * float(i), scale = 1.6f + 0.3f * float(i % 3);
      DREV::Matrix4 w;
      w.m[0][0] = std::cos(angle) * scale;
      w.m[0][1] = std::sin(angle) * scale;
      w.m[1][0] = -std::sin(angle) * scale;
      w.m[1][1] = std::cos(angle) * scale;
      w.m[3][0] = -5.0f + 1.4f * float(i % 8);
      w.m[3][1] = -3.0f + 1.8f * float(i / 8);
      w.m[3][2] = -0.01f * float(i);
      quads[i].World = w;
      quads[i].Texture = (i / 5) % 2 ? grass.GetD3DTexture() : white.GetD3DTexture();
    }
    const uint16_t basic = drev->GetShaderControl().GetMethod("Basic")->GetIndex();
    drev->SetSceneUpdate([&quads, basic](float, DREV::RenderQueue& queue) {
      for (Q& q : quads) {
        DREV::RenderItem* item = queue.Allocate();
        item->method = basic;
        item->renderable = &q;
        queue.AddItem(item);
      }
    });
    drev->Update();
    drev->Update();
    std::vector<uint8_t> px;
    plat::GfxDevice* d = drev->GetDevice();
    EXPECT_TRUE(d->ReadSurface(d->GetBackBuffer(), px));
    return px;
  }

  DREV::Camera camera;
  DREV::TextureHandle white, grass;
};

TEST_F(QuadBatchGLTest, BatchedQuadsLandWhereSingleOnesDid) {
  std::vector<DREV::QuadRenderable> batched(24);
  std::vector<SingleQuad> single(24);
  const std::vector<uint8_t> a = Draw(batched), b = Draw(single);
  ASSERT_EQ(a.size(), b.size());
  size_t covered = 0, differ = 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    if (std::abs(int(b[i]) - 128) + std::abs(int(b[i + 1]) - 128) + std::abs(int(b[i + 2]) - 128) > 6) ++covered;
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(int(a[i + c]) - int(b[i + c])) > 2) {
        ++differ;
        break;
      }
  }
  const size_t pixels = a.size() / 4;
  EXPECT_GT(covered, pixels / 8) << "the quads cover a good part of the frame";
  // The corners are moved on the processor in one case and by the shader in the other: at most
  // a pixel along an edge may fall the other way.
  EXPECT_LT(differ, pixels / 200) << covered << " covered, " << differ << " of " << pixels << " pixels differ";
  EXPECT_TRUE(reports.empty()) << reports.front();
}

}  // namespace
