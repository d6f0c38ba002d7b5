// A HUD display's bar on OpenGL in a hidden main window: a whole frame with a camera and one
// display in front of it, read back where the fill, the background, the edge and the clear lie.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "GraphicsGLFixture.h"
#include "graphics/overlay/HudDisplay.h"
#include "graphics/scene/Camera.h"

using namespace drevtest;
using DREV::Color;
using DREV::Vector3;

namespace {

// At 10 units from the camera (45 degrees of view over 240 rows) one unit is about 29 pixels:
// the 8 x 2 bar spans 232 x 58 pixels about the centre (160, 120), its background 209 x 38.
constexpr int kW = 320, kH = 240;

class HudGLTest : public GraphicsGLFixture {
 protected:
  HudGLTest() : GraphicsGLFixture(kW, kH) {}
  void SetUp() override {
    GraphicsGLFixture::SetUp();
    if (HasFatalFailure()) return;
    DREV::CogManager& cm = DREV::CogManager::Instance();
    cm.DestroyAll();
    if (!cm.FindArchetype("HudGLCog")) {
      auto* composer = new DREV::CogComposer;
      composer->SetName("HudGLCog");
      composer->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
      composer->AddComponent(DREV::COMP_HUDDISPLAY, &DREV::HudDisplayFactory::Instance());
      cm.RegisterArchetype("HudGLCog", composer);
    }
    camera = std::make_unique<DREV::Camera>();
    camera->UpVector = Vector3{0, 1, 0};
    camera->OnAttach();
  }
  void TearDown() override {
    DREV::CogManager::Instance().DestroyAll();
    camera.reset();
    GraphicsGLFixture::TearDown();
  }
  std::array<int, 4> Pixel(const std::vector<uint8_t>& px, int x, int y) {
    const uint8_t* p = &px[(size_t(y) * kW + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }

  std::unique_ptr<DREV::Camera> camera;
};

void ExpectColour(const std::array<int, 4>& got, std::array<int, 3> want, const std::string& what) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[size_t(c)], want[size_t(c)], 4) << what << " channel " << c;
}

}  // namespace

TEST_F(HudGLTest, BarShowsItsFillBesideItsBackgroundInsideItsEdge) {
  DREV::Cog* cog = DREV::CogManager::Instance().Create("HudGLCog");
  ASSERT_NE(cog, nullptr);
  // The display's centre, 10 above its cog, lies on the view axis 10 units ahead.
  static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL))->Position = Vector3{0, -10, -10};
  auto* hud = static_cast<DREV::HudDisplay*>(cog->GetComponent(DREV::COMP_HUDDISPLAY));
  hud->ShowBar(true);
  const std::array<int, 3> clear{128, 128, 128}, edge{224, 224, 224};
  struct Case {
    float fraction;
    Color colour;
    std::array<int, 3> left, right;  // at a quarter and three quarters across the bar
  } cases[] = {
      {0.5f, {1, 0, 0, 1}, {255, 0, 0}, {102, 102, 102}},
      {0.0f, {1, 0, 0, 1}, {102, 102, 102}, {102, 102, 102}},
      // Beyond 1 the fill runs on past the background.
      {1.5f, {0, 0, 1, 1}, {0, 0, 255}, {0, 0, 255}},
      // Half transparent: the background over the clear, the fill over both.
      {0.5f, {1, 0, 0, 0.5f}, {185, 57, 57}, {115, 115, 115}},
  };
  for (const Case& c : cases) {
    hud->SetPercent(c.fraction);
    hud->SetHUDColor(c.colour);
    drev->Update();
    std::vector<uint8_t> px;
    plat::GfxDevice* d = drev->GetDevice();
    ASSERT_TRUE(d->ReadSurface(d->GetBackBuffer(), px));
    const std::string what = "fraction " + std::to_string(c.fraction) + " alpha " + std::to_string(c.colour.a);
    ExpectColour(Pixel(px, 100, 120), c.left, what + " left");
    ExpectColour(Pixel(px, 220, 120), c.right, what + " right");
    // Past the bar's ends and above it the frame is the clear.
    ExpectColour(Pixel(px, 10, 120), clear, what + " left of the bar");
    ExpectColour(Pixel(px, 160, 40), clear, what + " above the bar");
    if (c.colour.a == 1.0f) ExpectColour(Pixel(px, 160, 94), edge, what + " top edge");
  }
  EXPECT_TRUE(reports.empty()) << reports.front();
}
