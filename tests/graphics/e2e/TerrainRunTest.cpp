// The real program on the shipped test level: a start-up script loads the level with its
// terrain, places a camera above it, asks the terrain height through the console function,
// captures a frame, switches the terrain off with "Tera" and captures again. The lower half of
// the first capture is ground, which the second no longer shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GraphicsRun.h"

namespace {

constexpr double kTimeoutSeconds = 90.0;

const char* kStartup =
    R"(-- Terrain run: the test level, a camera, a height query, a capture with and without the terrain.
local level = D.Create("Data\\Maps\\TerrainTest.xml")
local camera = D.Create("Cogs\\TerrainCamera.xml")
if level and camera then D.Mes("terrain run: level and camera made") end
local p = D.GetTerrainHeight(Vector3(256, 99, 256))
if p and p.y > 0 and p.y < 40 then D.Mes("terrain run: ground at the centre") end
local frames = 0
function DUpdate()
  frames = frames + 1
  if frames == 5 then D.ScreenCap() end
  if frames == 6 then D.Tera() end
  if frames == 9 then D.ScreenCap() end
  if frames == 10 then D.exit() end
end
)";

// Share of the lower half's pixels that differ between two captures.
double ChangedShare(const plat::Image& a, const plat::Image& b) {
  size_t changed = 0, total = 0;
  for (unsigned y = a.height / 2; y < a.height; y += 2)
    for (unsigned x = 0; x < a.width; x += 2) {
      const uint8_t* p = &a.rgba[(size_t(y) * a.width + x) * 4];
      const uint8_t* q = &b.rgba[(size_t(y) * b.width + x) * 4];
      ++total;
      if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 12) ++changed;
    }
  return total ? double(changed) / double(total) : 0.0;
}

}  // namespace

TEST(TerrainRun, TestLevelDrawsItsGroundAndTheSwitchHidesIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  gfxrun::GraphicsRun run;
  ASSERT_TRUE(run.Prepare("TerrainRun.lua", kStartup)) << "config.xml names no start-up script";
  run.WriteComposition("TerrainCamera", "Cameras", 5);
  // Above the level's far edge, looking back over it along (0, -0.6, -1).
  run.Write("Cogs/TerrainCamera.xml",
            gfxrun::CameraCog("TerrainCamera", {{256, 130, 470}, {0.2669336f, 0, 0, 0.9637149f}}, 2000));
  ASSERT_NO_FATAL_FAILURE(run.Run(kTimeoutSeconds));
  const std::string log = run.Log();
  EXPECT_NE(log.find("terrain run: level and camera made"), std::string::npos) << log;
  EXPECT_NE(log.find("terrain run: ground at the centre"), std::string::npos) << log;
  plat::DecodedImage with, without;
  ASSERT_NO_FATAL_FAILURE(run.ReadCapture(0, &with));
  ASSERT_NO_FATAL_FAILURE(run.ReadCapture(1, &without));
  ASSERT_EQ(with.faces[0].width, without.faces[0].width);
  EXPECT_GT(ChangedShare(with.faces[0], without.faces[0]), 0.95)
      << "the ground fills the lower half; with the terrain off the sky behind it shows";
}
