// The look of the sky and the terrain level held against captures checked in under looks/: the
// sky at noon, dusk and midnight, and the terrain test level from above and along the ground
// with the sky behind it. Frames are compared in 16 x 16 blocks by their mean colour, so the
// cheaper ways of drawing the same picture pass and a changed picture does not.
// DREV_LOOK_CAPTURE=<folder> writes the frames there as PNG (how the fixtures were made).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/Quat.h"
#include "GraphicsGLFixture.h"
#include "graphics/effects/Sun.h"
#include "graphics/scene/Camera.h"
#include "graphics/terrain/HeightMap.h"
#include "graphics/terrain/Terrain.h"
#include "platform/gfx/ImageFile.h"

using namespace drevtest;

namespace {

constexpr int kW = 256, kH = 192;
constexpr int kBlock = 16;
// Largest difference of a block's mean in any channel, in levels of 255.
constexpr double kTolerance = 6.0;
constexpr float kPi = 3.14159265f;

class LookGLTest : public GraphicsGLFixture {
 protected:
  LookGLTest() : GraphicsGLFixture(kW, kH) {}
  void SetUp() override {
    GraphicsGLFixture::SetUp();
    if (HasFatalFailure()) return;
    DREV::CogManager& cm = DREV::CogManager::Instance();
    cm.DestroyAll();
    drev->RegisterTypes();
    cm.RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    if (!cm.FindArchetype("TerrainTest")) {
      auto* level = new DREV::CogComposer;
      level->SetName("TerrainTest");
      level->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
      level->AddComponent(DREV::COMP_HEIGHTMAP, &DREV::HeightMapFactory::Instance());
      level->AddComponent(DREV::COMP_TERRAIN, &DREV::TerrainFactory::Instance());
      cm.RegisterArchetype("TerrainTest", level);
    }
    if (!cm.FindArchetype("LookCamera")) {
      auto* camera = new DREV::CogComposer;
      camera->SetName("LookCamera");
      camera->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
      camera->AddComponent(DREV::COMP_CAMERA, &DREV::CameraFactory::Instance());
      cm.RegisterArchetype("LookCamera", camera);
    }
    SetSkyShown(true);
    DREV::Sun* sun = drev->GetSun();
    sun->SetDayMode(DREV::Sun::STREAM);
    sun->SetTimeOfDay(0);
  }
  void TearDown() override {
    drev->SetActiveCamera(nullptr);
    DREV::CogManager::Instance().DestroyAll();
    GraphicsGLFixture::TearDown();
  }
  void Look(DREV::Vector3 eye, DREV::Vector3 dir) {
    DREV::Cog* cog = DREV::CogManager::Instance().Create("LookCamera");
    ASSERT_NE(cog, nullptr);
    auto* camera = static_cast<DREV::Camera*>(cog->GetComponent(DREV::COMP_CAMERA));
    auto* pos = static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL));
    camera->UpVector = DREV::Vector3{0, 1, 0};
    camera->FarPlane = 2000;
    pos->Position = eye;
    pos->Orientation = DREV::Quat::FromDirection(dir);
    drev->SetActiveCamera(camera);
  }
  void LoadLevel() {
    DREV::Cog* level = DREV::CogManager::Instance().Create("Data/Maps/TerrainTest.xml");
    ASSERT_NE(level, nullptr);
    auto* terrain = static_cast<DREV::Terrain*>(level->GetComponent(DREV::COMP_TERRAIN));
    ASSERT_TRUE(terrain && terrain->IsAttached());
  }
  plat::Image Frame() {
    // The first frame settles the camera's matrices; the second is the one compared.
    drev->Update();
    drev->Update();
    plat::Image img;
    img.width = kW;
    img.height = kH;
    plat::GfxDevice* d = drev->GetDevice();
    EXPECT_TRUE(d->ReadSurface(d->GetBackBuffer(), img.rgba));
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
  }
  // Compares with looks/<name>.png block by block; writes the frame where DREV_LOOK_CAPTURE says.
  void Expect(const std::string& name, const plat::Image& frame) {
    if (const char* out = std::getenv("DREV_LOOK_CAPTURE"))
      plat::SaveImageFile(std::string(out) + "/" + name + ".png", plat::ImageFileFormat::Png, frame);
    plat::DecodedImage ref;
    std::string error;
    const std::string file = std::string(DREV_SOURCE_DIR) + "/tests/graphics/gl/looks/" + name + ".png";
    ASSERT_TRUE(plat::LoadImageFile(file, &ref, &error)) << file << ": " << error;
    const plat::Image& r = ref.faces.at(0);
    ASSERT_EQ(r.width, frame.width);
    ASSERT_EQ(r.height, frame.height);
    double worst = 0;
    int worstX = 0, worstY = 0;
    for (int by = 0; by < kH; by += kBlock)
      for (int bx = 0; bx < kW; bx += kBlock)
        for (int c = 0; c < 3; ++c) {
          double a = 0, b = 0;
          for (int y = by; y < by + kBlock; ++y)
            for (int x = bx; x < bx + kBlock; ++x) {
              const size_t i = (size_t(y) * kW + size_t(x)) * 4 + size_t(c);
              a += frame.rgba[i];
              b += r.rgba[i];
            }
          const double d = std::fabs(a - b) / double(kBlock * kBlock);
          if (d > worst) worst = d, worstX = bx, worstY = by;
        }
    EXPECT_LE(worst, kTolerance) << name << ": block at (" << worstX << ", " << worstY << ") differs by " << worst
                                 << " levels";
    EXPECT_TRUE(reports.empty()) << reports.front();
  }
};

TEST_F(LookGLTest, SkyAtThreeTimesOfDay) {
  struct Row {
    const char* name;
    float time;
  } rows[] = {{"SkyNoon", 0.0f}, {"SkyDusk", 1.45f}, {"SkyMidnight", kPi}};
  // Across the horizon toward the sun's path, so the dome's ground side shows too.
  Look({0, 0, 0}, {0.3f, 0.25f, 1});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    drev->GetSun()->SetTimeOfDay(r.time);
    Expect(r.name, Frame());
  }
}

TEST_F(LookGLTest, TerrainLevelFromAboveAndAlongTheGround) {
  LoadLevel();
  if (HasFatalFailure()) return;
  Look({256, 120, -40}, {0, -0.45f, 1});
  Expect("TerrainAbove", Frame());
  // Low over one corner toward the far one: far patches under the sky.
  Look({20, 45, 20}, {1, -0.08f, 1});
  Expect("TerrainAlong", Frame());
}

}  // namespace
