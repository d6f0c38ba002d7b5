// Whole frames on OpenGL in a hidden main window: a clear and a triangle drawn through a
// shader method from the render queue, a simulated device loss and reset, post effects named
// by Lua functions, every shipped effect file compiled and linked, and captures after a
// resolution change.
#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "DREV/console/Console.h"
#include "DREV/engine/EngineConfig.h"
#include "DREV/engine/MainWindow.h"
#include "DREV/script/ScriptSystem.h"
#include "GraphicsGLFixture.h"
#include "common/TempDir.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/render/Renderable.h"
#include "graphics/scene/Camera.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/ImageFile.h"

using namespace drevtest;

namespace {

// The fixture starts the window at this size, and BackBuffer and Pixel read frames of it with kW
// as the row length. Once a test changes the resolution, offsets computed from kW no longer fit.
constexpr int kW = 128, kH = 96;

struct Vertex {
  // Eight packed floats, 32 bytes, handed to the device straight from memory with sizeof(Vertex)
  // as stride, so order and size must agree with the format that SetVertexFormat(4) selects.
  float x, y, z, nx, ny, nz, u, v;
};

// A triangle 5 units in front of a camera at the origin, lit from straight above.
struct Triangle : DREV::Renderable {
  DREV::TextureHandle white;
  // Read anew at each Draw, so a test can recolour the next frame without queueing the triangle
  // again.
  float color[4] = {1, 1, 1, 1};
  // Nothing to bind: Draw passes its vertices along with the draw call.
  void BindGeometry(plat::GfxDevice&, uint16_t, int, bool) override {}
  void Draw(plat::GfxDevice& device, float, DREV::ShaderMethod& m, DREV::RenderItem&) override {
    // At y = 0 the triangle reaches from x = -0.75 to 0.75, so the view axis, and with it the
    // screen's centre pixel, hits it. The normals point up at the light, not at the camera.
    const Vertex v[3] = {
        {-1.5f, -1.5f, -5, 0, 1, 0, 0, 0}, {1.5f, -1.5f, -5, 0, 1, 0, 1, 0}, {0, 1.5f, -5, 0, 1, 0, 0.5f, 1}};
    // Without culling the winding of the three vertices does not matter.
    device.SetRenderState(plat::RenderState::CullMode, plat::CULL_NONE);
    DREV::GraphicsDrev::Instance()->SetVertexFormat(4);
    m.SetWorld(DREV::Matrix4{});
    m.SetTexture(DREV::ShaderMethod::DIFFUSE_MAP, white.GetD3DTexture());
    m.SetColor(DREV::ShaderMethod::DIFFUSE, color);
    for (unsigned p = 0; p < m.GetPassCount(); ++p) {
      m.BeginPass(p);
      // The 1 counts triangles, not vertices.
      device.DrawPrimitiveUP(plat::PrimitiveType::TriangleList, 1, v, sizeof(Vertex));
      m.EndPass();
    }
  }
  void DrawShadow(plat::GfxDevice&, DREV::ShaderMethod&, DREV::RenderItem&) override {}
  void DrawBounds(plat::GfxDevice&, DREV::ShaderMethod&) override {}
};

class FrameGLTest : public GraphicsGLFixture {
 protected:
  FrameGLTest() : GraphicsGLFixture(kW, kH) {}
  void SetUp() override {
    GraphicsGLFixture::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone; without this check the
    // code below would go on with no drev.
    if (HasFatalFailure()) return;
    camera = std::make_unique<DREV::Camera>();
    camera->OnAttach();
    camera->UpVector = DREV::Vector3{0, 1, 0};
    // Looks down negative z, where the triangle's vertices lie at z = -5.
    camera->SetView(DREV::Vector3{}, DREV::Vector3{0, 0, -1}, camera->UpVector);
    triangle.white.SetTexture("Textures/White.bmp");
  }
  // Runs even after a failed SetUp, so the camera may still be null here. Texture and camera go
  // while the drev exists, and the drev goes before the script system closes. The base's own reset
  // of the drev then finds it empty.
  void TearDown() override {
    triangle.white.Release();
    camera.reset();
    drev.reset();
    DREV::ScriptSystem::Instance().Close();
    GraphicsGLFixture::TearDown();
  }
  // Queues the triangle every frame with the "Basic" method.
  void QueueTriangle() {
    uint16_t basic = drev->GetShaderControl().GetMethod("Basic")->GetIndex();
    // The callback keeps a pointer to this fixture, and the items point at its triangle member;
    // both outlive the drev, which TearDown destroys first.
    drev->SetSceneUpdate([this, basic](float, DREV::RenderQueue& q) {
      DREV::RenderItem* item = q.Allocate();
      item->method = basic;
      item->renderable = &triangle;
      q.AddItem(item);
    });
  }
  // The whole back buffer as RGBA bytes.
  std::vector<uint8_t> BackBuffer() {
    std::vector<uint8_t> px;
    plat::GfxDevice* d = drev->GetDevice();
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(d->ReadSurface(d->GetBackBuffer(), px));
    return px;
  }
  // RGBA of a back-buffer pixel.
  std::array<int, 4> Pixel(int x, int y) {
    std::vector<uint8_t> px;
    plat::GfxDevice* d = drev->GetDevice();
    EXPECT_TRUE(d->ReadSurface(d->GetBackBuffer(), px));
    // Four bytes a pixel, rows top to bottom: (64, 48) starts at byte (48 * 128 + 64) * 4 = 24832.
    const uint8_t* p = &px[(size_t(y) * kW + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }

  std::unique_ptr<DREV::Camera> camera;
  Triangle triangle;
};

}  // namespace

TEST_F(FrameGLTest, FrameClearsAndDrawsThroughAShaderMethod) {
  // Nothing is queued yet, so the centre shows the clear; white there afterwards must come from
  // the triangle.
  drev->Update();
  EXPECT_EQ(Pixel(kW / 2, kH / 2), (std::array<int, 4>{128, 128, 128, 255}));
  QueueTriangle();
  drev->Update();
  std::array<int, 4> c = Pixel(kW / 2, kH / 2);
  EXPECT_GE(c[0], 250);
  EXPECT_GE(c[1], 250);
  EXPECT_GE(c[2], 250);
  EXPECT_EQ(Pixel(1, 1), (std::array<int, 4>{128, 128, 128, 255}));  // outside the triangle
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(FrameGLTest, SimulatedLossAndResetKeepResources) {
  QueueTriangle();
  drev->Update();
  drev->GetDevice()->SimulateDeviceLoss(1);
  drev->Update();
  EXPECT_TRUE(drev->DeviceLost);
  // Bounded, so a device that never comes back fails the next assertion instead of hanging the
  // test.
  for (int i = 0; i < 5 && drev->DeviceLost; ++i) drev->Update();
  ASSERT_FALSE(drev->DeviceLost);
  triangle.color[1] = triangle.color[2] = 0;  // red now, to see a new frame
  drev->Update();
  std::array<int, 4> c = Pixel(kW / 2, kH / 2);
  EXPECT_GE(c[0], 250);
  EXPECT_LE(c[1], 5);
  EXPECT_EQ(Pixel(1, 1)[0], 128);
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(FrameGLTest, MonoChromePostEffectTurnsThePictureGrey) {
  DREV::ScriptSystem::Instance().Init();
  ASSERT_TRUE(DREV::ScriptSystem::Instance().RunFile("Scripts/PostEffects.lua"));
  QueueTriangle();
  triangle.color[1] = triangle.color[2] = 0;
  drev->Update();
  std::array<int, 4> red = Pixel(kW / 2, kH / 2);
  EXPECT_GE(red[0], 250);
  EXPECT_LE(red[1], 5);
  DREV::Console::Instance().Execute("PostP MonoChrome");
  drev->Update();
  std::array<int, 4> grey = Pixel(kW / 2, kH / 2);
  // Pure red weighted by the usual luma factor: 0.299 * 255 is about 76.
  EXPECT_NEAR(grey[0], 76, 3);
  EXPECT_NEAR(grey[1], 76, 3);
  EXPECT_NEAR(grey[2], 76, 3);
  std::array<int, 4> back = Pixel(1, 1);
  // A grey input keeps its level when the weights add up to one.
  EXPECT_NEAR(back[0], 128, 2);
  EXPECT_EQ(back[0], back[2]);
  EXPECT_TRUE(drev->GetPostProcessor()->IsActive());
  DREV::Console::Instance().Execute("PostP None");
  drev->Update();
  EXPECT_GE(Pixel(kW / 2, kH / 2)[0], 250);
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(FrameGLTest, EveryMethodFileCompilesAndLinks) {
  const std::vector<DREV::ShaderRecord>& records = drev->GetShaderControl().GetRecords();
  // An empty list would let the loop below pass without checking a file.
  ASSERT_FALSE(records.empty());
  // One pool for all, as the library loads them: shared declarations must agree across files.
  plat::EffectPool pool;
  for (const DREV::ShaderRecord& r : records) {
    std::string errors;
    auto fx = plat::Effect::CreateFromFile(*drev->GetDevice(), r.FileName, &pool, &errors);
    ASSERT_NE(fx, nullptr) << r.Name << " (" << r.FileName << "): " << errors;
    EXPECT_NE(drev->GetShaderControl().GetMethod(r.Name), nullptr) << r.Name;
  }
  // Techniques the frame and the post-processor select by name.
  struct Need {
    const char* method;
    const char* technique;
  } needs[] = {{"Quad", "TechniqueHUD"}, {"Post", "Display"},      {"Post", "MonoChrome"},  {"Post", "GlareBlur"},
               {"Post", "Glow"},         {"Post", "RenderShadow"}, {"Trans", "Technique0"}, {"Basic", "Technique1"}};
  for (const Need& n : needs) {
    DREV::ShaderMethod* m = drev->GetShaderControl().GetMethod(n.method);
    ASSERT_NE(m, nullptr) << n.method;
    EXPECT_NE(m->GetEffect()->GetTechniqueByName(n.technique), nullptr) << n.method << " " << n.technique;
  }
}

TEST_F(FrameGLTest, DisplayPassCopiesTheSceneExactly) {
  DREV::ScriptSystem::Instance().Init();
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before RunFile reads it.
  std::ofstream(config.File("Copy.lua")) << "function CopyOnly()\n  D.DoPostPass(\"Display\", 1, 1, 0)\nend\n";
  ASSERT_TRUE(DREV::ScriptSystem::Instance().RunFile(config.File("Copy.lua")));
  QueueTriangle();
  // Three different values, so exchanged channels would show in the comparison.
  triangle.color[0] = 0.8f;
  triangle.color[1] = 0.3f;
  triangle.color[2] = 0.55f;
  drev->Update();
  std::vector<uint8_t> direct = BackBuffer();
  DREV::Console::Instance().Execute("PostP CopyOnly");
  drev->Update();
  // With the effect inactive both frames would be drawn directly and match without proving
  // anything.
  ASSERT_TRUE(drev->GetPostProcessor()->IsActive());
  std::vector<uint8_t> copied = BackBuffer();
  ASSERT_EQ(copied.size(), direct.size());
  size_t differing = 0;
  // Each unequal byte adds one, alpha included.
  for (size_t i = 0; i < direct.size(); ++i) differing += direct[i] != copied[i];
  EXPECT_EQ(differing, 0u);
  EXPECT_NE(Pixel(kW / 2, kH / 2), Pixel(1, 1));  // the scene is not a flat colour
  DREV::Console::Instance().Execute("PostP None");
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(FrameGLTest, CaptureAfterAResolutionChangeHasTheNewSize) {
  TempDir shots;
  // The capture is written relative to the current folder. Declared after shots, this is destroyed
  // before it.
  InFolder here(shots.Path());
  QueueTriangle();
  DREV::Console::Instance().Execute("SetResolution 160 120");
  ASSERT_EQ(drev->GetScreenWidth(), 160);
  drev->Update();
  DREV::Console::Instance().Execute("ScreenCap");
  plat::DecodedImage img;
  std::string error;
  ASSERT_TRUE(plat::LoadImageFile(shots.File("screenshot0.png"), &img, &error)) << error;
  EXPECT_EQ(img.info.width, 160u);
  EXPECT_EQ(img.info.height, 120u);
  // Cleared to the corner, and the triangle still in the middle.
  const std::vector<uint8_t>& px = img.faces[0].rgba;
  // The last pixel of the new size, at byte (119 * 160 + 159) * 4 = 76796 of 76800. The row length
  // is 160 here, so Pixel and its kW would not do.
  const uint8_t* corner = &px[(size_t(119) * 160 + 159) * 4];
  EXPECT_EQ(corner[0], 128);
  EXPECT_EQ(corner[3], 255);
  EXPECT_GE(px[(size_t(60) * 160 + 80) * 4], 250);
  EXPECT_TRUE(reports.empty()) << reports.front();
}
