// The console in a running level with the real keyboard under Xvfb (xdotool), on the shipped
// start-up and 800 x 600 window: the back-quote opens the console with its line, the typed
// command reaches the line and runs on Return, and no typed letter reaches the game (the sun's
// day-mode key "I" tints the scene, "W" moves the camera). It drives the display's keyboard and
// pointer, so it runs alone.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/ProgramProcess.h"
#include "common/TempDir.h"
#include "platform/gfx/ImageFile.h"

namespace fs = std::filesystem;

namespace {

// The sanitizer build is several times slower.
constexpr double kTimeout = 600.0;

const char* kConsoleDriver = R"(
dofile("Scripts/GameStartup.lua")
local gameUpdate = DUpdate
local frames, shots = 0, 0
function DUpdate()
  gameUpdate()
  frames = frames + 1
  if frames == 20 then D.Mes("console run: ready") end
  local shot = io.open("shot.txt", "r")
  if shot then
    local wanted = tonumber(shot:read("*l")) or 0
    shot:close()
    if wanted > shots then
      shots = wanted
      D.ScreenCap()
      D.Mes("console run: shot " .. shots)
    end
  end
  local stop = io.open("end.txt", "r")
  if stop then
    stop:close()
    D.exit()
  end
end
)";

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

struct Box {
  unsigned x0, y0, x1, y1;
};

// The share of the box that is the level's ground: brown and green, red or green well above blue.
// The night day modes turn it blue-grey.
double GroundShare(const plat::Image& a, const Box& r) {
  size_t ground = 0, total = 0;
  for (unsigned y = r.y0; y < r.y1; ++y)
    for (unsigned x = r.x0; x < r.x1; ++x) {
      const uint8_t* p = &a.rgba[(size_t(y) * a.width + x) * 4];
      ++total;
      if (std::max(p[0], p[1]) > p[2] + 8 && p[0] + p[1] + p[2] > 60) ++ground;
    }
  return total ? double(ground) / double(total) : 0.0;
}

// The share of the box whose colour differs by more than a little between two captures.
double ChangedShare(const plat::Image& a, const plat::Image& b, const Box& r) {
  size_t changed = 0, total = 0;
  for (unsigned y = r.y0; y < r.y1; ++y)
    for (unsigned x = r.x0; x < r.x1; ++x) {
      const uint8_t* p = &a.rgba[(size_t(y) * a.width + x) * 4];
      const uint8_t* q = &b.rgba[(size_t(y) * b.width + x) * 4];
      ++total;
      if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24) ++changed;
    }
  return total ? double(changed) / double(total) : 0.0;
}

class ConsoleRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (!Shell("command -v xdotool > /dev/null")) GTEST_SKIP() << "xdotool is not installed";
    std::error_code ec;
    fs::copy(DREV_DATA_DIR, dir.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
    fs::copy_file(dir.File("Scripts/Startup.lua"), dir.File("Scripts/GameStartup.lua"),
                  fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
    std::ofstream(dir.File("Scripts/Startup.lua"), std::ios::binary) << kConsoleDriver;
    log = fs::path(dir.Path()) / "RunTimeLog.xml";
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(int(kTimeout));
    ASSERT_TRUE(program.Start(DREV_PROGRAM, dir.Path()));
  }
  void TearDown() override {
    if (program.Pid() > 0 && !program.Ended()) program.Kill();
  }
  // Waits for the text in the log after the offset; answers the offset after it, npos at the deadline.
  // A limit in seconds waits no longer than that.
  size_t WaitFor(const std::string& text, size_t from = 0, int limit = 0) {
    const auto until =
        limit > 0 ? std::min(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(limit)) : deadline;
    while (std::chrono::steady_clock::now() < until) {
      const std::string t = drevtest::ReadFile(log.string());
      const size_t at = t.find(text, from);
      if (at != std::string::npos) return at + text.size();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::string::npos;
  }
  void Do(const std::string& xdotool) { Shell("xdotool " + xdotool + " 2>/dev/null"); }
  // A capture of the frame as it is now: screenshotN.png, N from 0.
  plat::DecodedImage Shot() {
    std::ofstream(dir.File("shot.txt")) << ++shots << "\n";
    EXPECT_NE(WaitFor("console run: shot " + std::to_string(shots)), std::string::npos);
    plat::DecodedImage image;
    const std::string bytes = drevtest::ReadFile(dir.File("screenshot" + std::to_string(shots - 1) + ".png"));
    std::string error;
    EXPECT_TRUE(plat::DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &image, &error))
        << error;
    return image;
  }

  drevtest::TempDir dir;
  fs::path log;
  std::chrono::steady_clock::time_point deadline;
  drevtest::ProgramProcess program;
  std::string window;
  int shots = 0;
};

TEST_F(ConsoleRun, TypedKeysReachTheConsoleLineAndNotTheGame) {
  size_t at = WaitFor("console run: ready");
  ASSERT_NE(at, std::string::npos) << drevtest::ReadFile(log.string());
  window = Output("xdotool search --onlyvisible --pid " + std::to_string(program.Pid()) +
                  " --name '^Base Zorblins$' 2>/dev/null | head -1");
  ASSERT_FALSE(window.empty()) << "no main window";
  Do("windowmove --sync " + window + " 0 0 windowraise " + window + " windowfocus --sync " + window);
  // Start, centred at (400, 272), begins level 1.
  Do("mousemove --window " + window + " 400 272 sleep 0.3 mousemove --window " + window + " 401 272 sleep 0.3");
  Do("mousedown 1 sleep 0.2 mouseup 1 sleep 0.4");
  at = WaitFor("Starting Level: Scripts/Levels/Level1.lua", at);
  ASSERT_NE(at, std::string::npos) << "the level did not start";
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const plat::DecodedImage before = Shot();

  // The letters go to the line at once after the back-quote; "W" and "I" are game keys too.
  Do("key grave sleep 1 type --delay 100 Win");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const plat::DecodedImage typed = Shot();
  Do("key Return");
  // Each key is a turn or two even in the sanitizer build.
  const size_t ran = WaitFor("]Win", at, 60);
  EXPECT_NE(ran, std::string::npos) << "the typed command did not run";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Do("key grave");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const plat::DecodedImage closed = Shot();

  for (const plat::DecodedImage* image : {&before, &typed, &closed}) {
    ASSERT_EQ(image->faces.size(), 1u);
    ASSERT_EQ(image->faces[0].width, 800u);
    ASSERT_EQ(image->faces[0].height, 600u);
  }
  // Ground below the console's backdrop and left of the tower, above the HUD's bar; at the
  // right of the game-over window once it shows.
  const Box lower{0, 325, 300, 525};
  const Box right{675, 250, 790, 320};
  EXPECT_GT(GroundShare(before.faces[0], lower), 0.9);
  EXPECT_GT(GroundShare(typed.faces[0], lower), 0.9) << "the scene is tinted while the line is open";
  EXPECT_LT(ChangedShare(before.faces[0], typed.faces[0], lower), 0.05) << "the camera moved";
  EXPECT_GT(GroundShare(closed.faces[0], right), 0.9) << "the scene is tinted after the console closed";
  EXPECT_LT(ChangedShare(before.faces[0], closed.faces[0], right), 0.05);

  std::ofstream(dir.File("end.txt")) << "end\n";
  while (!program.Ended() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(program.Ended()) << "the program did not end";
  EXPECT_EQ(program.ExitCode(), 0);
  const std::string text = drevtest::ReadFile(log.string());
  EXPECT_EQ(text.find("Invalid Command"), std::string::npos) << "a typed letter made a command of its own";
  EXPECT_EQ(text.find("<Type>Error</Type>"), std::string::npos) << "an error entry in the log";
}

}  // namespace
