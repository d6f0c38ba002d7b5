// The water object (grid, render target, commands, device loss) and the sky dome (cube map,
// layers, pictures), and every effect name the sky, sun, water, effects and beams bind.
#include "../support/GraphicsFixture.h"
#include "DREV/console/Console.h"
#include "graphics/effects/SkyDome.h"
#include "graphics/effects/Sun.h"
#include "graphics/effects/Water.h"
#include "graphics/particles/LoadReport.h"
#include "graphics/render/ShaderMethod.h"

using DREV::SkyDome;
using DREV::Water;
using namespace drevtest;

namespace {

class WaterSkyTest : public GraphicsTest {
 protected:
  // The bad file reports are cleared before Start because the engine begins loading there. A
  // report left by an earlier test must not affect what this one finds in the log.
  void SetUp() override {
    GraphicsTest::SetUp();
    DREV::ClearBadFileReports();
    Start();
  }
};

// Must match the grid's vertex layout exactly, since the locked memory is read through it: five
// floats, 20 bytes. The buffer of 300000 bytes therefore has room for 15000 vertices.
struct GridVertex {
  float x, y, z, u, v;
};

}  // namespace

TEST_F(WaterSkyTest, WaterGridCorners) {
  Water* w = drev->GetWater();
  EXPECT_FALSE(w->WaterActive);
  EXPECT_FLOAT_EQ(w->WaveScale, 0.045f);
  // The grid exists only while the water is on, so it has to be switched on before the buffer can
  // be read.
  w->SetActive(true);
  ASSERT_NE(w->GetGrid(), nullptr);
  EXPECT_EQ(w->GetGrid()->Length(), 300000u);
  auto* v = static_cast<const GridVertex*>(w->GetGrid()->Lock(0, 0, plat::LOCK_READONLY));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v[0].x, 0);
  EXPECT_EQ(v[0].y, 6.5f);
  EXPECT_EQ(v[0].u, 0);
  // 50 points a side make 49 cells, each with two triangles of three vertices, so 14406 vertices
  // are used. Points lie 500 / 49 apart: x is 49 steps, or 500, and z is 48 steps, or 489.796. The
  // texture coordinates are the same steps over 49.
  const GridVertex& last = v[49 * 49 * 6 - 1];  // the (n + 1, i) corner of cell (48, 48)
  EXPECT_NEAR(last.x, 500, 1e-3f);
  EXPECT_NEAR(last.z, 489.79592f, 1e-3f);
  EXPECT_NEAR(last.u, 1, 1e-6f);
  EXPECT_NEAR(last.v, 0.97959185f, 1e-6f);
  // Both v and last point into the locked memory, so every check on them comes before this.
  w->GetGrid()->Unlock();
  EXPECT_EQ(w->GetGridWidth(), 50);
}

TEST_F(WaterSkyTest, WaterCommandsAndItsTarget) {
  Water* w = drev->GetWater();
  plat::GfxDevice& d = *drev->GetDevice();
  // Counts are compared with this start value because the engine already holds default pool
  // resources of its own.
  const int before = d.LiveDefaultPoolResources();
  DREV::Console::Instance().Execute("WaterActive false");  // already off: nothing to release
  EXPECT_EQ(w->GetReflectionTexture(), nullptr);
  EXPECT_EQ(w->GetReflectionSurface(), nullptr);
  EXPECT_EQ(w->GetGrid(), nullptr);
  DREV::Console::Instance().Execute("WaterActive true");
  ASSERT_NE(w->GetReflectionTexture(), nullptr);
  EXPECT_EQ(w->GetReflectionTexture()->Width(), 1024u);
  EXPECT_EQ(w->GetReflectionTexture()->Height(), 768u);
  // The surface is level 0 of the texture itself, so drawing to it fills what the water later
  // samples.
  EXPECT_EQ(w->GetReflectionSurface(), w->GetReflectionTexture()->GetSurfaceLevel(0));
  // Only the render target adds to the count. The grid was made by the same command but does not
  // live in the default pool.
  EXPECT_EQ(d.LiveDefaultPoolResources(), before + 1);
  DREV::Console::Instance().Execute("WaterActive true");  // again: the old target goes first
  // An unchanged count shows that the old target was released. Were it kept, the count would be
  // two above the start, and a default pool resource still alive blocks a device reset.
  EXPECT_EQ(d.LiveDefaultPoolResources(), before + 1);
  DREV::Console::Instance().Execute("WaveScale 0.1");
  EXPECT_FLOAT_EQ(w->WaveScale, 0.1f);
  // A lost device takes the target; the reset makes it again while the water is on.
  Device().SimulateDeviceLoss(0);
  // The first update notices the loss and marks the device as lost. The second one resets it and
  // builds the target again.
  drev->Update();
  ASSERT_TRUE(drev->DeviceLost);
  drev->Update();
  EXPECT_FALSE(drev->DeviceLost);
  EXPECT_NE(w->GetReflectionTexture(), nullptr);
  EXPECT_NE(w->GetGrid(), nullptr);
  DREV::Console::Instance().Execute("WaterActive false");
  EXPECT_EQ(w->GetReflectionTexture(), nullptr);
  EXPECT_EQ(w->GetGrid(), nullptr);
  EXPECT_EQ(d.LiveDefaultPoolResources(), before);
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(WaterSkyTest, SkyLoadsItsCubeAndLayers) {
  SkyDome* sky = drev->GetSkyDome();
  EXPECT_TRUE(sky->Cube && sky->Sky && sky->Clouds);
  EXPECT_EQ(sky->GetCubeMapName(), "Textures\\stars.dds");
  ASSERT_NE(sky->GetCubeTexture(), nullptr);
  EXPECT_TRUE(sky->GetCubeTexture()->IsCube());
  ASSERT_NE(sky->GetDome(), nullptr);
  // All three layers are switched off first, so that finding them on afterwards shows that the
  // load command did it, even though its file is missing.
  sky->SetCube(false);
  sky->SetSky(false);
  sky->SetClouds(false);
  DREV::Console::Instance().Execute("LoadCubeMap Textures\\NoSuchCube.dds");
  EXPECT_TRUE(sky->Cube && sky->Sky && sky->Clouds);  // every layer back on
  EXPECT_EQ(sky->GetCubeTexture(), nullptr);          // the layer draws without a cube
  EXPECT_TRUE(Logged("Cube map not found: Textures\\NoSuchCube.dds"));
  drev->Update();  // a frame without a cube map is still drawn
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(WaterSkyTest, StarsPictureIsLoadedOnlyForTheCloudLayer) {
  SkyDome* sky = drev->GetSkyDome();
  // Must come before the first update, since a frame drawn with clouds would already have loaded
  // the picture.
  sky->SetClouds(false);
  drev->Update();
  EXPECT_EQ(drev->GetTextures().Find(SkyDome::kStarsPicture), nullptr);
  sky->SetClouds(true);
  drev->Update();
  EXPECT_NE(drev->GetTextures().Find(SkyDome::kStarsPicture), nullptr);
  // The frame leaves the blend as alpha blending.
  EXPECT_EQ(Device().GetRenderState(plat::RenderState::SrcBlend), uint32_t(plat::BLEND_SRCALPHA));
}

TEST_F(WaterSkyTest, SkyMatrixDropsTheViewsTranslation) {
  DREV::Matrix4 view;
  // Row 3 holds the translation, as vectors are rows here. Without it the dome stays centred on
  // the camera however far the camera moves.
  view.m[3][0] = 100;
  view.m[3][2] = -40;
  EXPECT_EQ(SkyDome::SkyMatrix(view), SkyDome::SkyMatrix(DREV::Matrix4{}));
  // An identity view leaves the projection alone: a field of view of about 36 degrees, a square
  // aspect, and depth from 0.01 to 2.
  EXPECT_EQ(SkyDome::SkyMatrix(DREV::Matrix4{}), DREV::Matrix4::PerspectiveFovLH(0.6283f, 1, 0.01f, 2));
}

// Every parameter and technique the sky, sun, water, effects and beams set or select.
TEST_F(WaterSkyTest, EveryBoundNameHasAHandle) {
  // Names are bound as strings, so a renamed parameter in an effect file still compiles and shows
  // up only in a check like this one. A new name bound by any of these classes needs an entry
  // here.
  struct Row {
    const char* method;
    std::vector<const char*> params;
    std::vector<const char*> techniques;
  } rows[] = {
      {"Basic",
       {"LightDir", "LightPos", "ViewLightPos", DREV::Sun::kLightColorParam, DREV::Sun::kAmbientParam, "View",
        "Projection", "ViewProjection", "Time", "ViewInverse", "WorldEyePosition"},
       {"Technique0"}},
      {"Cube",
       {"View", "Projection", "Environment", "atm", "sun_vec", "sun_color", "sun_vectan", "NightFactor", "mSkyBox"},
       {"Technique0"}},
      {"Sky",
       {"View", "Projection", "Environment", "atm", "sun_vec", "sun_color", "sun_vectan", "mSkyBox"},
       {"Technique0"}},
      {"Clouds",
       {"View", "Projection", "Environment", "atm", "sun_vec", "sun_color", "sun_vectan", "mSkyBox", "tex0", "tex1"},
       {"Technique0"}},
      {"Quad",
       {"World", "WorldViewProjection", "Scale", "Effect", "Diffuse", "DiffuseMap"},
       {"TechniqueADD", "TechniqueBasic", "TechniqueFlash", "TechniqueFree", "TechniqueHUD"}},
      {"Water",
       {"Environment", "NormalMap", "DiffuseMap", "TextureMatrix", "WorldViewProjection", "World"},
       {"TechniqueReflect"}},
      {"NWater", {"WBumpMap", "ReflectMap", "WaveScale", "Mprojtex", "WorldViewProjection"}, {"Technique0"}},
      {"BumpReflect",
       {"Environment", "NormalMap", "DiffuseMap", "World", DREV::Sun::kLightColorParam, DREV::Sun::kAmbientParam},
       {"Technique0"}},
  };
  for (const Row& r : rows) {
    DREV::ShaderMethod* m = drev->GetShaderControl().GetMethod(r.method);
    // A missing method stops the test, as nothing in its row could be looked up. The checks below
    // go on after a failure, so one run lists every missing name.
    ASSERT_NE(m, nullptr) << r.method;
    for (const char* p : r.params) EXPECT_NE(m->GetEffect()->GetParameterByName(p), nullptr) << r.method << " " << p;
    for (const char* t : r.techniques)
      EXPECT_NE(m->GetEffect()->GetTechniqueByName(t), nullptr) << r.method << " " << t;
  }
}

// "Environment" of any method is the sky's cube, and nothing once the sky has no cube.
TEST_F(WaterSkyTest, EnvironmentFromTheSkyIsItsCube) {
  SkyDome* sky = drev->GetSkyDome();
  ASSERT_NE(sky->GetCubeTexture(), nullptr);
  // Gives null both when the parameter has no value and when its texture is null.
  auto environment = [](DREV::ShaderMethod& m) {
    const plat::ParamValue* v = m.GetEffect()->GetValue(m.GetEffect()->GetParameterByName("Environment"));
    return v ? v->texture : nullptr;
  };
  for (const char* name : {"BumpReflect", "Water", "Cube"}) {
    SCOPED_TRACE(name);
    DREV::ShaderMethod* m = drev->GetShaderControl().GetMethod(name);
    ASSERT_NE(m, nullptr);
    // Emptied first, so the cube found below can only come from the call after it and not from an
    // earlier bind.
    m->SetTexture(DREV::ShaderMethod::ENVIRONMENT, nullptr);
    m->SetEnvironmentFromSky();
    EXPECT_EQ(environment(*m), sky->GetCubeTexture());
  }
  DREV::Console::Instance().Execute("LoadCubeMap Textures\\NoSuchCube.dds");
  DREV::ShaderMethod* m = drev->GetShaderControl().GetMethod("BumpReflect");
  // The loop above left the old cube bound to this method. With no cube in the sky the call must
  // write null over it, not skip the write, or the method would keep a texture the sky no longer
  // has.
  m->SetEnvironmentFromSky();
  EXPECT_EQ(environment(*m), nullptr);
}
