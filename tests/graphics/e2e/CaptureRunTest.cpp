// The real program in a copy of the built data folder: a start-up script makes a camera cog
// from a composition file, lets a few frames render, captures the back buffer with
// "ScreenCap" and ends with exit. The capture is read back and checked.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/TempDir.h"
#include "platform/gfx/ImageFile.h"

namespace fs = std::filesystem;
using drevtest::TempDir;

namespace {

constexpr double kTimeoutSeconds = 60.0;

const char* kCameraComposition = R"(<?xml version="1.0" encoding="UTF-8"?>
<Stream version="2.0">
	<FileComposition>
		<string name="CogName">TestCamera</string>
		<string name="GroupName">Cameras</string>
		<list name="Components" size="2" type="CompID">
			<CompID>1</CompID>
			<CompID>5</CompID>
		</list>
		<list name="Functions" size="0" type="Funcmapping">
		</list>
		<list name="UpdateList" size="0" type="func">
		</list>
		<list name="Archetypes" size="0" type="Archetype">
		</list>
	</FileComposition>
</Stream>
)";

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

struct Outcome {
  bool timedOut = false;
  int exitCode = -1;
};

// Runs the program in its folder; killed when it outlives the time-out.
Outcome RunProgram(const std::string& folder) {
  Outcome out;
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("DREV_NONINTERACTIVE", "1", 1);
    // A sanitizer build checks the program's leaks, not those of the system libraries.
    setenv("LSAN_OPTIONS", "suppressions=" DREV_SOURCE_DIR "/tests/graphics/e2e/lsan.supp", 1);
    execl(DREV_PROGRAM, DREV_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kTimeoutSeconds);
  int status = 0;
  while (true) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0) return out;
    if (std::chrono::steady_clock::now() > deadline) {
      out.timedOut = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return out;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return out;
}

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(CaptureRun, CameraCogFramesAreCapturedAndTheProgramEndsCleanly) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  TempDir dir;
  fs::path data = fs::path(dir.Path()) / "data";
  fs::copy(DREV_DATA_DIR, data, fs::copy_options::recursive);
  std::string config = drevtest::ReadFile((data / "config.xml").string());
  const std::string shipped = "Scripts\\Startup.lua";
  size_t at = config.find(shipped);
  ASSERT_NE(at, std::string::npos) << "config.xml names no start-up script";
  config.replace(at, shipped.size(), "Scripts\\CaptureRun.lua");
  Write(data / "config.xml", config);
  Write(data / "Scripts" / "CaptureRun.lua", kStartup);
  Write(data / "Compositions" / "TestCamera.xml", kCameraComposition);
  // Captures and a log left in the built folder by earlier runs are not this run's.
  for (const auto& e : fs::directory_iterator(data))
    if (e.path().filename().string().rfind("screenshot", 0) == 0) fs::remove(e.path());
  fs::remove(data / "RunTimeLog.xml");

  Outcome run = RunProgram(data.string());
  ASSERT_FALSE(run.timedOut) << "the program did not end within " << kTimeoutSeconds << " s";
  EXPECT_EQ(run.exitCode, 0);
  std::string log = drevtest::ReadFile((data / "RunTimeLog.xml").string());
  EXPECT_NE(log.find("capture run: camera cog made"), std::string::npos) << log;

  plat::DecodedImage img;
  std::string error;
  ASSERT_TRUE(plat::LoadImageFile((data / "screenshot0.png").string(), &img, &error)) << error;
  EXPECT_EQ(img.info.width, 800u);
  EXPECT_EQ(img.info.height, 600u);
  // The frame is the opaque grey clear wherever nothing was drawn.
  const std::vector<uint8_t>& px = img.faces[0].rgba;
  const int probes[][2] = {{0, 0}, {799, 0}, {0, 599}, {799, 599}, {400, 300}};
  for (const auto& p : probes) {
    const uint8_t* c = &px[(size_t(p[1]) * 800 + size_t(p[0])) * 4];
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(c[ch], 128, 2) << "pixel " << p[0] << "," << p[1];
    EXPECT_EQ(c[3], 255);
  }
  EXPECT_FALSE(fs::exists(data / "screenshot1.png"));  // one capture, one file
}
