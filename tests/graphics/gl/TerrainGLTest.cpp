// The terrain on OpenGL: drawn over a magenta clear at a mix of levels, culled neighbours
// included, it leaves no magenta pixel inside its silhouette (no cracks); and the three layers
// appear where the information map puts them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

#include "../terrain/TerrainFixture.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/Quat.h"
#include "GraphicsGLFixture.h"
#include "graphics/scene/Camera.h"

using namespace drevtest;

namespace {

// The back buffer has this size because the constructor hands it to the base fixture. Pixel
// lookups below rely on it: pixel (x, y) starts at byte (y * kW + x) * 4.
constexpr int kW = 320, kH = 240;
constexpr uint32_t kMagenta = plat::PackARGB(255, 255, 0, 255);

// Holds one level and one camera for a test. A test that draws through the helpers calls
// MakeLevel, then MakeCamera, then DrawOverMagenta, since each needs what the one before it set
// up.
class TerrainGLTest : public GraphicsGLFixture {
 protected:
  TerrainGLTest() : GraphicsGLFixture(kW, kH) {}
  void SetUp() override {
    GraphicsGLFixture::SetUp();
    DREV::CogManager& cm = DREV::CogManager::Instance();
    cm.DestroyAll();
    drev->RegisterTypes();
    cm.RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    // The manager is a single instance for the whole process, so an earlier test may have left the
    // archetypes there. Both are registered in this one block, so finding the level's stands for
    // the camera's too.
    if (!cm.FindArchetype("GLLevel")) {
      auto* level = new DREV::CogComposer;
      level->SetName("GLLevel");
      level->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
      level->AddComponent(DREV::COMP_HEIGHTMAP, &DREV::HeightMapFactory::Instance());
      level->AddComponent(DREV::COMP_TERRAIN, &DREV::TerrainFactory::Instance());
      cm.RegisterArchetype("GLLevel", level);
      auto* camera = new DREV::CogComposer;
      camera->SetName("GLCamera");
      camera->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
      camera->AddComponent(DREV::COMP_CAMERA, &DREV::CameraFactory::Instance());
      cm.RegisterArchetype("GLCamera", camera);
    }
  }
  void TearDown() override {
    DREV::CogManager::Instance().DestroyAll();
    GraphicsGLFixture::TearDown();
  }
  // Builds a level from a function: grey(x, y) gives the brightness of column x in row y, the
  // picture is saved as a file, and a level file that names it is loaded as a cog. It sets map and
  // terrain, and returns void because the ASSERT_ macros need that.
  void MakeLevel(int size, float tileScale, const std::function<uint8_t(unsigned, unsigned)>& grey,
                 const std::string& info, const std::string& dirt, const std::string& grass, const std::string& rock) {
    plat::Image img;
    img.width = img.height = unsigned(size);
    img.rgba.resize(size_t(size) * size_t(size) * 4);
    for (unsigned y = 0; y < img.height; ++y)
      for (unsigned x = 0; x < img.width; ++x) {
        uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
        p[0] = p[1] = p[2] = grey(x, y);
        p[3] = 255;
      }
    ASSERT_TRUE(plat::SaveImageFile(dir.File("h.png"), plat::ImageFileFormat::Png, img));
    std::string text = LevelCog(dir.File("h.png"), size, size, tileScale, 255.0f, info, dirt, grass, rock);
    // The cog has to name the archetype registered in SetUp. The 9 is the length of "TestLevel",
    // and only its first occurrence is replaced. The name must be in the text, or replace throws
    // on the position that find returns.
    text.replace(text.find("TestLevel"), 9, "GLLevel");
    WriteFile(dir.File("level.xml"), text);
    DREV::Cog* cog = DREV::CogManager::Instance().Create(dir.File("level.xml"));
    ASSERT_NE(cog, nullptr);
    map = static_cast<DREV::HeightMap*>(cog->GetComponent(DREV::COMP_HEIGHTMAP));
    terrain = static_cast<DREV::Terrain*>(cog->GetComponent(DREV::COMP_TERRAIN));
    ASSERT_TRUE(terrain && terrain->IsAttached());
  }
  // Only sets the camera's fields. The matrices that picking, projecting and drawing use come from
  // the next drev->Update(), so run a frame before calling GetPickRay or WorldToScreen.
  DREV::Camera* MakeCamera(DREV::Vector3 eye, DREV::Vector3 dir) {
    DREV::Cog* cog = DREV::CogManager::Instance().Create("GLCamera");
    auto* camera = static_cast<DREV::Camera*>(cog->GetComponent(DREV::COMP_CAMERA));
    auto* pos = static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL));
    camera->UpVector = DREV::Vector3{0, 1, 0};
    camera->FarPlane = 2000;
    pos->Position = eye;
    pos->Orientation = DREV::Quat::FromDirection(dir);
    return camera;
  }
  // One frame for the matrices, then the terrain alone over a magenta clear.
  std::vector<uint8_t> DrawOverMagenta(DREV::Camera* camera) {
    drev->Update();
    plat::GfxDevice& d = *drev->GetDevice();
    // Resets the view transform so that nothing the frame left in it carries over into this draw.
    d.SetTransform(plat::TransformState::View, plat::Mat4::Identity());
    // The frame above has already filled colour and depth. Both must go: old colour would hide the
    // magenta in a crack, and old depth could reject the terrain's own pixels.
    d.Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, kMagenta, 1.0f, 0);
    d.BeginScene();
    terrain->Render(d, camera, 0.0f);
    d.EndScene();
    std::vector<uint8_t> px;
    EXPECT_TRUE(d.ReadSurface(d.GetBackBuffer(), px));
    return px;
  }
  // Needs red and blue high together with green low, so no single layer colour passes: pure red
  // has no blue, and an even mix of red and blue at (128, 0, 128) is too dim.
  static bool IsMagenta(const uint8_t* p) { return p[0] > 240 && p[1] < 15 && p[2] > 240; }

  TempDir dir;
  // Both point at components of the level's cog, so they hold only until TearDown destroys the
  // cogs.
  DREV::HeightMap* map = nullptr;
  DREV::Terrain* terrain = nullptr;
};

TEST_F(TerrainGLTest, NoCracksAtAnyLevelMix) {
  WriteImage(dir.File("info.png"), 32, 32, {255, 0, 0, 255});
  // Gentle hills with bumps on the 2 x 2 block centres whose size changes from patch to patch,
  // so the levels differ between neighbours.
  MakeLevel(
      129, 2.0f,
      [](unsigned x, unsigned y) {
        // The hills run from 30 to 110 and the bumps add 0, 3 or 6, so the sum stays within a
        // byte. Samples go in blocks of 16: at y = 1, the bump at x = 1 is 0, at x = 17 it is 3
        // and at x = 33 it is 6. Blocks that share a side never get the same bump.
        const float hills = 70 + 40 * std::sin(float(x) / 14.0f) * std::cos(float(y) / 19.0f);
        const unsigned amplitude = ((x / 16) + 2 * (y / 16)) % 3;
        return uint8_t(hills + ((x % 2 && y % 2) ? 3 * amplitude : 0));
      },
      dir.File("info.png"), "Textures/Terrain/Dirt.png", "Textures/Terrain/Grass.png", "Textures/Terrain/Rock.png");
  DREV::Camera* camera = MakeCamera({100, 160, -60}, {0.25f, -0.55f, 1});
  const std::vector<uint8_t> px = DrawOverMagenta(camera);
  std::set<char> levels;
  // Read after the draw, which chose the levels for this camera. The set keeps distinct
  // characters, so three of them with '.' among them mean at least two levels were drawn.
  for (int r = 0; r < terrain->PatchCount(); ++r)
    for (char ch : terrain->LevelMapRow(r)) levels.insert(ch);
  EXPECT_GE(levels.size(), 3u) << "a mix of levels and culled patches";
  EXPECT_TRUE(levels.count('.')) << "some patches culled";
  // A pixel is inside the silhouette when its pick ray and those of its eight neighbours meet
  // the ground.
  std::vector<char> hits(size_t(kW) * kH, 0);
  // Worked out once and used for both pictures below, as neither the camera nor the ground changes
  // between them. A pixel without a pick ray counts as a miss.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      DREV::Ray ray;
      DREV::Vector3 hit;
      hits[size_t(y) * kW + size_t(x)] =
          drev->GetPickRay(x, y, ray) && map->IntersectRay(ray.origin, ray.direction, hit);
    }
  int inside = 0;
  // Counts magenta pixels whose whole 3 x 3 neighbourhood hits the ground. That leaves out the
  // silhouette's edge, where rounding may show the clear without a crack, and the frame's border,
  // which lacks neighbours. Each call also counts inside afresh.
  auto cracksIn = [&](const std::vector<uint8_t>& image) {
    int cracks = 0;
    inside = 0;
    for (int y = 1; y < kH - 1; ++y)
      for (int x = 1; x < kW - 1; ++x) {
        bool all = true;
        for (int dy = -1; dy <= 1 && all; ++dy)
          for (int dx = -1; dx <= 1 && all; ++dx) all = hits[size_t(y + dy) * kW + size_t(x + dx)] != 0;
        if (!all) continue;
        ++inside;
        if (IsMagenta(&image[(size_t(y) * kW + size_t(x)) * 4])) ++cracks;
      }
    return cracks;
  };
  EXPECT_EQ(cracksIn(px), 0) << "levels mixed";
  // Guards against a pass with nothing to look at: more than 25600 of the 76800 pixels must have
  // been checked.
  EXPECT_GT(inside, kW * kH / 3);
  terrain->SetForceFullDetail(true);
  EXPECT_EQ(cracksIn(DrawOverMagenta(camera)), 0) << "full detail";
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(TerrainGLTest, LayersFollowTheInformationMap) {
  WriteImage(dir.File("dirt.png"), 8, 8, {255, 0, 0, 255});
  WriteImage(dir.File("grass.png"), 8, 8, {0, 255, 0, 255});
  WriteImage(dir.File("rock.png"), 8, 8, {0, 0, 255, 255});
  // Information map: the far half (its first rows) grass at low x and rock at high x; the near
  // half dirt. Bytes are blue rock, green grass, red dirt.
  plat::Image info;
  info.width = info.height = 64;
  info.rgba.resize(64 * 64 * 4);
  for (unsigned y = 0; y < 64; ++y)
    for (unsigned x = 0; x < 64; ++x) {
      uint8_t* p = &info.rgba[(size_t(y) * 64 + x) * 4];
      // 33 samples 2 units apart span 64 units, so one texel covers one unit. Rows start at the
      // high z end: z = 46 falls near row 18, in the far half, and z = 18 near row 46, in the
      // dirt.
      const bool far = y < 32;
      p[0] = far ? 0 : 255;
      p[1] = far && x < 32 ? 255 : 0;
      p[2] = far && x >= 32 ? 255 : 0;
      p[3] = 255;
    }
  ASSERT_TRUE(plat::SaveImageFile(dir.File("info.png"), plat::ImageFileFormat::Png, info));
  MakeLevel(
      33, 2.0f, [](unsigned, unsigned) { return uint8_t(10); }, dir.File("info.png"), dir.File("dirt.png"),
      dir.File("grass.png"), dir.File("rock.png"));
  // Looks down on the middle of the level from 60 above its flat ground. The tiny z keeps the
  // direction from being parallel to the up vector, which would leave the view without a defined
  // sideways axis.
  DREV::Camera* camera = MakeCamera({32, 70, 32}, {0, -1, 0.0001f});
  const std::vector<uint8_t> px = DrawOverMagenta(camera);
  // Each point lies 14 units from the nearest border between layers, so blending along the borders
  // does not reach it.
  struct Case {
    const char* what;
    DREV::Vector3 world;
    std::array<int, 3> rgb;
  } cases[] = {{"far, low x: grass", {18, 10, 46}, {0, 255, 0}},
               {"far, high x: rock", {46, 10, 46}, {0, 0, 255}},
               {"near: dirt", {32, 10, 18}, {255, 0, 0}}};
  for (const Case& k : cases) {
    const DREV::Vector3 s = drev->WorldToScreen(k.world);
    // Stops before a point off the screen could be used as an index into the pixels.
    ASSERT_TRUE(s.x >= 0 && s.x < kW && s.y >= 0 && s.y < kH) << k.what;
    const uint8_t* p = &px[(size_t(s.y) * kW + size_t(s.x)) * 4];
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], k.rgb[size_t(c)], 12) << k.what << " channel " << c;
  }
  // Painting grass at the near point turns it green.
  terrain->PaintInfoLayer({32, 10, 18}, 0, 4, 1);
  const std::vector<uint8_t> painted = DrawOverMagenta(camera);
  const DREV::Vector3 s = drev->WorldToScreen({32, 10, 18});
  const uint8_t* p = &painted[(size_t(s.y) * kW + size_t(s.x)) * 4];
  // Red has to fall as green rises, so paint merely added to the dirt, giving yellow, would fail.
  EXPECT_NEAR(p[1], 255, 12);
  EXPECT_NEAR(p[0], 0, 12);
}

}  // namespace

namespace {

// The shipped test level: a crater and a decal at its centre change the frame only around them.
TEST_F(TerrainGLTest, CraterAndDecalChangeTheGroundOnlyAroundThem) {
  DREV::CogManager& cm = DREV::CogManager::Instance();
  if (!cm.FindArchetype("TerrainTest")) {
    auto* level = new DREV::CogComposer;
    level->SetName("TerrainTest");
    level->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    level->AddComponent(DREV::COMP_HEIGHTMAP, &DREV::HeightMapFactory::Instance());
    level->AddComponent(DREV::COMP_TERRAIN, &DREV::TerrainFactory::Instance());
    cm.RegisterArchetype("TerrainTest", level);
  }
  DREV::Cog* cog = cm.Create("Data/Maps/TerrainTest.xml");
  ASSERT_NE(cog, nullptr);
  map = static_cast<DREV::HeightMap*>(cog->GetComponent(DREV::COMP_HEIGHTMAP));
  terrain = static_cast<DREV::Terrain*>(cog->GetComponent(DREV::COMP_TERRAIN));
  ASSERT_TRUE(terrain->IsAttached());
  ASSERT_EQ(terrain->PatchCount(), 16);
  MakeCamera({256, 150, 60}, {0, -0.8f, 1});
  std::vector<uint8_t> before, during;
  plat::GfxDevice& d = *drev->GetDevice();
  // This test compares whole frames, so both pictures come from drev->Update() with the same
  // camera.
  drev->Update();
  ASSERT_TRUE(d.ReadSurface(d.GetBackBuffer(), before));
  // The height is sampled before the crater is added, so both changes are centred on the untouched
  // ground.
  const DREV::Vector3 centre{256, map->SampleHeight(256, 256), 256};
  map->AddCrater(centre, DREV::CraterValues{30, 8, 2});
  map->AddDecal(centre, DREV::DecalValues{20, 0, 5});
  terrain->GetDeformer()->Update(0.5f);
  drev->Update();
  ASSERT_TRUE(d.ReadSurface(d.GetBackBuffer(), during));
  // The patches the crater rewrites span x and z 224..320; project that block (heights up to the
  // level's highest ground) to a screen box, a few pixels wider.
  float x0 = kW, x1 = 0, y0 = kH, y1 = 0;
  // The box starts inside out, so the first corners set it and later ones can only widen it. The
  // block lies wholly in front of the camera, so the box around its eight projected corners holds
  // all of it.
  for (float x : {216.0f, 328.0f})
    for (float z : {216.0f, 328.0f})
      for (float y : {-20.0f, 60.0f}) {
        const DREV::Vector3 s = drev->WorldToScreen({x, y, z});
        x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
      }
  int changedInside = 0, changedOutside = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const size_t i = (size_t(y) * kW + size_t(x)) * 4;
      // The bytes widen to int before subtracting, so a darker pixel gives a negative number and
      // not a wrapped one. Differences of 2, 2 and 2 add up to 6 and do not count; 3, 2 and 2 do.
      const bool changed = std::abs(before[i] - during[i]) + std::abs(before[i + 1] - during[i + 1]) +
                               std::abs(before[i + 2] - during[i + 2]) >
                           6;
      const bool inside = x >= x0 - 3 && x <= x1 + 3 && y >= y0 - 3 && y <= y1 + 3;
      if (changed) ++(inside ? changedInside : changedOutside);
    }
  EXPECT_GT(changedInside, 200) << "the crater and the decal show";
  EXPECT_EQ(changedOutside, 0) << "box " << x0 << "," << y0 << " - " << x1 << "," << y1;
  EXPECT_TRUE(reports.empty()) << reports.front();
}

}  // namespace
