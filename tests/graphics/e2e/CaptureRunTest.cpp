// The real program in a copy of the built data folder: a start-up script makes a camera cog
// from a composition file, lets a few frames render, captures the back buffer with
// "ScreenCap" and ends with exit. The capture is read back and checked. A second run puts a
// HUD display in front of a camera and shows its bar through the display's named functions.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "common/ProgramProcess.h"
#include "common/StreamXml.h"
#include "common/TempDir.h"
#include "platform/gfx/ImageFile.h"

namespace fs = std::filesystem;
using drevtest::TempDir;

namespace {

constexpr double kTimeoutSeconds = 60.0;

// A composition file of a positional and one more component, with no functions of its own.
std::string Composition(const std::string& cogName, const std::string& group, int compID) {
  return drevtest::StreamXml("FileComposition")
      .String("CogName", cogName)
      .String("GroupName", group)
      .List("Components", "CompID", {"1", std::to_string(compID)})
      .List("Functions", "Funcmapping", {})
      .List("UpdateList", "func", {})
      .List("Archetypes", "Archetype", {})
      .Text();
}

const char* kStartup = R"(-- Capture run: a camera cog, a few frames, one capture, then the end.
local camera = D.Create("TestCamera")
if camera then D.Mes("capture run: camera cog made") end
local frames = 0
function DUpdate()
  frames = frames + 1
  if frames == 5 then D.ScreenCap() end
  if frames == 6 then D.exit() end
end
)";

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A copy of the built data folder whose config.xml starts the given script instead of the
// shipped one; empty when config.xml names no start-up script.
fs::path PrepareData(const TempDir& dir, const std::string& scriptFile, const std::string& script) {
  fs::path data = fs::path(dir.Path()) / "data";
  fs::copy(DREV_DATA_DIR, data, fs::copy_options::recursive);
  // These runs check the cleared background: without its dome the sky draws nothing.
  fs::remove(data / "Models" / "skydome.dmf");
  std::string config = drevtest::ReadFile((data / "config.xml").string());
  const std::string shipped = "Scripts\\Startup.lua";
  size_t at = config.find(shipped);
  if (at == std::string::npos) return {};
  config.replace(at, shipped.size(), "Scripts\\" + scriptFile);
  Write(data / "config.xml", config);
  Write(data / "Scripts" / scriptFile, script);
  // Captures and a log left in the built folder by earlier runs are not this run's.
  for (const auto& e : fs::directory_iterator(data))
    if (e.path().filename().string().rfind("screenshot", 0) == 0) fs::remove(e.path());
  fs::remove(data / "RunTimeLog.xml");
  return data;
}

// Runs the program on the folder, expects a clean end with the script's log line, and reads the
// one 800 x 600 capture it made.
void RunAndReadCapture(const fs::path& data, const std::string& logLine, plat::DecodedImage* img) {
  drevtest::ProgramOutcome run = drevtest::RunProgram(DREV_PROGRAM, data.string(), kTimeoutSeconds);
  ASSERT_FALSE(run.timedOut) << "the program did not end within " << kTimeoutSeconds << " s";
  EXPECT_EQ(run.exitCode, 0);
  std::string log = drevtest::ReadFile((data / "RunTimeLog.xml").string());
  EXPECT_NE(log.find(logLine), std::string::npos) << log;
  std::string error;
  ASSERT_TRUE(plat::LoadImageFile((data / "screenshot0.png").string(), img, &error)) << error;
  ASSERT_EQ(img->info.width, 800u);
  ASSERT_EQ(img->info.height, 600u);
  EXPECT_FALSE(fs::exists(data / "screenshot1.png"));  // one capture, one file
}

}  // namespace

TEST(CaptureRun, CameraCogFramesAreCapturedAndTheProgramEndsCleanly) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  TempDir dir;
  fs::path data = PrepareData(dir, "CaptureRun.lua", kStartup);
  ASSERT_FALSE(data.empty()) << "config.xml names no start-up script";
  Write(data / "Compositions" / "TestCamera.xml", Composition("TestCamera", "Cameras", 5));

  plat::DecodedImage img;
  RunAndReadCapture(data, "capture run: camera cog made", &img);
  if (HasFatalFailure()) return;
  // The frame is the opaque grey clear wherever nothing was drawn.
  const std::vector<uint8_t>& px = img.faces[0].rgba;
  const int probes[][2] = {{0, 0}, {799, 0}, {0, 599}, {799, 599}, {400, 300}};
  for (const auto& p : probes) {
    const uint8_t* c = &px[(size_t(p[1]) * 800 + size_t(p[0])) * 4];
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(c[ch], 128, 2) << "pixel " << p[0] << "," << p[1];
    EXPECT_EQ(c[3], 255);
  }
}

namespace {

// A camera at the origin looking down -z with y up: a cog file of the camera composition.
const char* kCameraCog = R"(<?xml version="1.0" encoding="UTF-8"?>
<Stream version="2.0">
	<cog CogID="TestCamera">
		<string name="cogname"></string>
		<comp name="Positional" CompID="1">
			<vector name="Position"><real name="x">0</real><real name="y">0</real><real name="z">0</real></vector>
			<vector name="Velocity"><real name="x">0</real><real name="y">0</real><real name="z">0</real></vector>
			<quat name="Orientation"><real name="x">0</real><real name="y">0</real><real name="z">0</real><real name="w">1</real></quat>
			<uint name="BoundingType" type="BoundingType">0</uint>
			<bool name="Visible">true</bool>
		</comp>
		<comp name="Camera" CompID="5">
			<vector name="UpVector"><real name="x">0</real><real name="y">1</real><real name="z">0</real></vector>
			<real name="NearPlane">1</real>
			<real name="FarPlane">1000</real>
			<real name="AspectRatio">1.33333337</real>
			<real name="FOV">0.785398185</real>
			<real name="ZoomLevel">0</real>
		</comp>
	</cog>
</Stream>
)";

// The display's centre (10 above its cog) 10 units ahead of the camera: about 72 pixels a
// unit on the 600-row screen, so the bar's background spans x 139..661 and y 253..347.
const char* kHudStartup = R"(-- HUD run: a camera, a display in front of it with its bar half full of red, one capture.
local camera = D.Create("Cogs\\HudCamera.xml")
local hud = D.CreateAt("HudBar", Vector3(0, -10, -10))
if camera and hud then D.Mes("hud run: camera and display made") end
hud.SetPercent(0.5)
hud.SetHUDColor(Color(1, 0, 0, 1))
hud.ShowBar(true)
local frames = 0
function DUpdate()
  frames = frames + 1
  if frames == 5 then D.ScreenCap() end
  if frames == 6 then D.exit() end
end
)";

}  // namespace

TEST(CaptureRun, HudBarShownThroughItsNamedFunctionsIsCaptured) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  TempDir dir;
  fs::path data = PrepareData(dir, "HudRun.lua", kHudStartup);
  ASSERT_FALSE(data.empty()) << "config.xml names no start-up script";
  Write(data / "Compositions" / "TestCamera.xml", Composition("TestCamera", "Cameras", 5));
  Write(data / "Compositions" / "HudBar.xml", Composition("HudBar", "Displays", 14));
  Write(data / "Cogs" / "HudCamera.xml", kCameraCog);

  plat::DecodedImage img;
  RunAndReadCapture(data, "hud run: camera and display made", &img);
  if (HasFatalFailure()) return;
  const std::vector<uint8_t>& px = img.faces[0].rgba;
  struct Probe {
    int x, y;
    int rgb[3];
    const char* what;
  } probes[] = {
      {270, 300, {255, 0, 0}, "the fill"},
      {530, 300, {102, 102, 102}, "the background beside the fill"},
      {20, 300, {128, 128, 128}, "the clear left of the bar"},
      {780, 300, {128, 128, 128}, "the clear right of the bar"},
      {400, 100, {128, 128, 128}, "the clear above the bar"},
      {400, 500, {128, 128, 128}, "the clear below the bar"},
  };
  for (const Probe& p : probes) {
    const uint8_t* c = &px[(size_t(p.y) * 800 + size_t(p.x)) * 4];
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(c[ch], p.rgb[ch], 4) << p.what << " channel " << ch;
    EXPECT_EQ(c[3], 255) << p.what;
  }
}
