// The real program on the shipped test level: a start-up script loads the level with its
// terrain, places a camera above it, asks the terrain height through the console function,
// captures a frame, switches the terrain off with "Tera" and captures again. The lower half of
// the first capture is ground, which the second no longer shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/ProgramProcess.h"
#include "common/StreamXml.h"
#include "common/TempDir.h"
#include "platform/gfx/ImageFile.h"

namespace fs = std::filesystem;
using drevtest::TempDir;

namespace {

constexpr double kTimeoutSeconds = 90.0;

// Above the level's far edge, looking back over it along (0, -0.6, -1).
const char* kCameraCog = R"(<?xml version="1.0" encoding="UTF-8"?>
<Stream version="2.0">
	<cog CogID="TerrainCamera">
		<string name="cogname"></string>
		<comp name="Positional" CompID="1">
			<vector name="Position"><real name="x">256</real><real name="y">130</real><real name="z">470</real></vector>
			<vector name="Velocity"><real name="x">0</real><real name="y">0</real><real name="z">0</real></vector>
			<quat name="Orientation"><real name="x">0.2669336</real><real name="y">0</real><real name="z">0</real><real name="w">0.9637149</real></quat>
			<uint name="BoundingType" type="BoundingType">0</uint>
			<bool name="Visible">true</bool>
		</comp>
		<comp name="Camera" CompID="5">
			<vector name="UpVector"><real name="x">0</real><real name="y">1</real><real name="z">0</real></vector>
			<real name="NearPlane">1</real>
			<real name="FarPlane">2000</real>
			<real name="AspectRatio">1.33333337</real>
			<real name="FOV">0.785398185</real>
			<real name="ZoomLevel">0</real>
		</comp>
	</cog>
</Stream>
)";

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

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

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
  TempDir dir;
  fs::path data = drevtest::PrepareDataFolder(dir.Path(), "TerrainRun.lua", kStartup);
  ASSERT_FALSE(data.empty()) << "config.xml names no start-up script";
  Write(data / "Compositions" / "TerrainCamera.xml", drevtest::CompositionFile("TerrainCamera", "Cameras", {"1", "5"}));
  Write(data / "Cogs" / "TerrainCamera.xml", kCameraCog);
  drevtest::ProgramOutcome run = drevtest::RunProgram(DREV_PROGRAM, data.string(), kTimeoutSeconds);
  ASSERT_FALSE(run.timedOut) << "the program did not end within " << kTimeoutSeconds << " s";
  EXPECT_EQ(run.exitCode, 0);
  const std::string log = drevtest::ReadFile((data / "RunTimeLog.xml").string());
  EXPECT_NE(log.find("terrain run: level and camera made"), std::string::npos) << log;
  EXPECT_NE(log.find("terrain run: ground at the centre"), std::string::npos) << log;
  plat::DecodedImage with, without;
  std::string error;
  ASSERT_TRUE(plat::LoadImageFile((data / "screenshot0.png").string(), &with, &error)) << error;
  ASSERT_TRUE(plat::LoadImageFile((data / "screenshot1.png").string(), &without, &error)) << error;
  ASSERT_EQ(with.faces[0].width, without.faces[0].width);
  EXPECT_GT(ChangedShare(with.faces[0], without.faces[0]), 0.95)
      << "the ground fills the lower half; with the terrain off the sky behind it shows";
}
