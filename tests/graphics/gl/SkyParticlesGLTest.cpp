// The sky and particles on OpenGL in a hidden main window: the sky at noon and at midnight read
// back in regions of the frame, and point-sprite and quad particles on the pixels they cover with
// alpha and additive blending over the cleared grey.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "GraphicsGLFixture.h"
#include "graphics/effects/Sun.h"
#include "graphics/particles/ParticlePool.h"
#include "graphics/particles/ParticleSystem.h"
#include "graphics/render/GfxMath.h"
#include "graphics/scene/Camera.h"

using namespace drevtest;
using DREV::Color;
using DREV::ParticlePool;
using DREV::ParticleSystem;
using DREV::Vector3;

namespace {

constexpr int kW = 200, kH = 200;
constexpr float kPi = 3.14159265f;

class SkyParticlesGLTest : public GraphicsGLFixture {
 protected:
  SkyParticlesGLTest() : GraphicsGLFixture(kW, kH) {}
  void SetUp() override {
    GraphicsGLFixture::SetUp();
    if (HasFatalFailure()) return;
    ParticlePool::ResetAll();
    camera.OnAttach();
    camera.UpVector = Vector3{0, 1, 0};
    camera.SetView(Vector3{}, Vector3{0, 0, -1}, camera.UpVector);
  }
  void TearDown() override {
    drev->SetActiveCamera(nullptr);
    ParticlePool::ResetAll();
    GraphicsGLFixture::TearDown();
  }
  std::vector<uint8_t> Frame() {
    std::vector<uint8_t> px;
    plat::GfxDevice* d = drev->GetDevice();
    EXPECT_TRUE(d->ReadSurface(d->GetBackBuffer(), px));
    return px;
  }
  static std::array<int, 3> Pixel(const std::vector<uint8_t>& px, int x, int y) {
    const uint8_t* p = &px[(size_t(y) * kW + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  // Mean r, g, b over rows y0..y1.
  static std::array<double, 3> Mean(const std::vector<uint8_t>& px, int y0, int y1) {
    std::array<double, 3> m{};
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < kW; ++x)
        for (int c = 0; c < 3; ++c) m[size_t(c)] += px[(size_t(y) * kW + size_t(x)) * 4 + size_t(c)];
    for (double& v : m) v /= double((y1 - y0) * kW);
    return m;
  }
  // One particle of a colour at 10 units ahead, drawn on the cleared grey by itself.
  std::vector<uint8_t> DrawOne(int quad, int blend, const Color& c) {
    drev->Update();  // camera matrices
    ParticleSystem s;
    s.maxParticles = 1;
    s.QuadRender = quad;
    s.BlendMode = blend;
    s.ParticleSize = 1;
    s.texture.name = "Textures/White.bmp";
    s.Init();
    DREV::Particle* p = ParticlePool::Take();
    *p = DREV::Particle{};
    p->position = Vector3{0, 0, -10};
    p->color = c;
    p->size = 2;
    s.AddParticle(p);
    plat::GfxDevice& d = *drev->GetDevice();
    // The frame's overlay leaves 2-D transforms behind: the camera's go back for the scene.
    d.SetTransform(plat::TransformState::View, DREV::ToDeviceMatrix(camera.GetView()));
    d.SetTransform(plat::TransformState::Projection, DREV::ToDeviceMatrix(camera.GetProjection()));
    d.BeginScene();
    d.Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, plat::PackARGB(255, 128, 128, 128), 1, 0);
    if (quad) {
      ParticleSystem::BeginQuads(d);
      s.RenderQuads(d);
      ParticleSystem::EndQuads(d);
    } else {
      ParticleSystem::BeginPoints(d);
      s.RenderPoints(d);
      ParticleSystem::EndPoints(d);
    }
    d.EndScene();
    std::vector<uint8_t> px = Frame();
    s.ReleaseAll();
    s.texture.Release();
    return px;
  }

  DREV::Camera camera;
};

}  // namespace

TEST_F(SkyParticlesGLTest, SkyAtNoonIsBlueAndAtMidnightDarkWithStars) {
  SetSkyShown(true);
  DREV::Sun* sun = drev->GetSun();
  sun->SetDayMode(DREV::Sun::STREAM);
  sun->SetTimeOfDay(0);
  drev->Update();
  const std::vector<uint8_t> noon = Frame();
  sun->SetTimeOfDay(kPi);
  drev->Update();
  const std::vector<uint8_t> night = Frame();
  const auto day = Mean(noon, 0, kH / 3), dark = Mean(night, 0, kH / 3);
  // Above the horizon at noon: scattered light, blue over red, well away from the grey clear.
  EXPECT_GT(day[2], day[0] + 20);
  EXPECT_GT(day[2], 100);
  // At midnight the scattering is gone and the star cube shows: dark, with a few bright points.
  EXPECT_LT(dark[0] + dark[1] + dark[2], 3 * 60.0);
  EXPECT_LT(dark[2], day[2] - 50);
  int bright = 0;
  for (int y = 0; y < kH / 2; ++y)
    for (int x = 0; x < kW; ++x) {
      const auto p = Pixel(night, x, y);
      if (p[0] + p[1] + p[2] > 3 * 100) ++bright;
    }
  EXPECT_GT(bright, 0);
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(SkyParticlesGLTest, ParticlesLandWhereTheyAreWithTheirBlend) {
  struct Row {
    const char* what;
    int quad, blend;
    std::array<int, 3> centre;
    int halfWidth;  // pixels from the centre that are covered, about
  } rows[] = {
      // A point of size 1 at distance 10 covers 200 x 1 / 10 = 20 pixels.
      {"alpha point", 0, ParticleSystem::BLEND_ALPHA, {191, 64, 64}, 10},
      {"additive point", 0, ParticleSystem::BLEND_ADDITIVE, {255, 128, 128}, 10},
      // A quad of edge 2 at distance 10 under 45 degrees of view: 2 x 200 / (2 x 10 x tan 22.5) = 48.
      {"alpha quad", 1, ParticleSystem::BLEND_ALPHA, {191, 64, 64}, 24},
      {"additive quad", 1, ParticleSystem::BLEND_ADDITIVE, {255, 128, 128}, 24},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::vector<uint8_t> px = DrawOne(r.quad, r.blend, Color{1, 0, 0, 0.5f});
    const auto c = Pixel(px, kW / 2, kH / 2);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[size_t(i)], r.centre[size_t(i)], 3) << i;
    // Inside its edge the colour holds; well outside it the grey clear shows.
    const auto inside = Pixel(px, kW / 2 + r.halfWidth - 4, kH / 2);
    EXPECT_NEAR(inside[0], r.centre[0], 3);
    const auto outside = Pixel(px, kW / 2 + r.halfWidth + 6, kH / 2);
    EXPECT_EQ(outside, (std::array<int, 3>{128, 128, 128}));
  }
  EXPECT_TRUE(reports.empty()) << reports.front();
}
