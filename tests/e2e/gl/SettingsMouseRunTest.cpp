// The settings window of the start window with the real mouse under Xvfb (xdotool), on the
// shipped start-up and 800 x 600 window. It drives the display's one pointer, so it runs alone.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/ProgramProcess.h"
#include "common/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The sanitizer build is several times slower.
constexpr double kTimeout = 600.0;

// The settings window with the real mouse and the shipped 800 x 600 window: the start window's
// Settings opens it; the boxes change nothing until Apply; the music slider sets the volume at
// once; a screen size from the list and Apply make the window 1024 x 768; Back returns to the
// start window.
const char* kSettingsDriver = R"(
dofile("Scripts/GameStartup.lua")
local gameUpdate = DUpdate
local frames, lastOver, last = 0, nil, nil
function DUpdate()
  gameUpdate()
  frames = frames + 1
  if frames == 20 then D.Mes("settings run: ready") end
  if GuiObjectOver ~= lastOver then
    lastOver = GuiObjectOver
    D.Mes("settings run: over " .. tostring(GuiObjectOver))
  end
  local s = D.GetSettings()
  local now = "settings run: window " .. MainMenu.GetCurrentWindow() .. " size " .. s.ScreenWidth .. " x " ..
    s.ScreenHeight .. " vsync " .. tostring(s.Vsync) .. " speech " .. tostring(s.ZorblinSpeech) .. " music " ..
    D.GetMusicVolume()
  if now ~= last then
    last = now
    D.Mes(now)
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

class SettingsRun : public ::testing::Test {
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
    std::ofstream(dir.File("Scripts/Startup.lua"), std::ios::binary) << kSettingsDriver;
    log = fs::path(dir.Path()) / "RunTimeLog.xml";
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(int(kTimeout));
    ASSERT_TRUE(program.Start(DREV_PROGRAM, dir.Path()));
  }
  void TearDown() override {
    if (program.Pid() > 0 && !program.Ended()) program.Kill();
  }
  // Waits for the text in the log after the offset; answers the offset after it, npos at the deadline.
  size_t WaitFor(const std::string& text, size_t from = 0) {
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string t = drevtest::ReadFile(log.string());
      const size_t at = t.find(text, from);
      if (at != std::string::npos) return at + text.size();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::string::npos;
  }
  void Do(const std::string& xdotool) { Shell("xdotool " + xdotool + " 2>/dev/null"); }
  // Moves there (ending a pixel to the right, so the game sees a move) and clicks; slow enough
  // for the game to see each step.
  void ClickAt(int x, int y) {
    const std::string to = std::to_string(x) + " " + std::to_string(y);
    Do("mousemove --window " + window + " " + to + " sleep 0.3 mousemove --window " + window + " " +
       std::to_string(x + 1) + " " + std::to_string(y) + " sleep 0.3");
    Do("mousedown 1 sleep 0.2 mouseup 1 sleep 0.4");
  }

  drevtest::TempDir dir;
  fs::path log;
  std::chrono::steady_clock::time_point deadline;
  drevtest::ProgramProcess program;
  std::string window;
};

TEST_F(SettingsRun, TheSettingsWindowChangesTheSettingsAndTheVolumeAndGoesBack) {
  size_t at = WaitFor("settings run: ready");
  ASSERT_NE(at, std::string::npos) << drevtest::ReadFile(log.string());
  window = Output("xdotool search --onlyvisible --pid " + std::to_string(program.Pid()) +
                  " --name '^Base Zorblins$' 2>/dev/null | head -1");
  ASSERT_FALSE(window.empty()) << "no main window";
  Do("windowmove --sync " + window + " 0 0 windowraise " + window + " windowfocus --sync " + window);
  const std::string start = "window StartWindow size 800 x 600 vsync true speech true music 128";
  ASSERT_NE(WaitFor(start), std::string::npos);

  // Screen units: 400 pixels each, from the centre (400, 300), y up.
  ClickAt(400, 376);  // Settings, 0.19 below the centre
  at = WaitFor("window SettingsWindow size 800 x 600 vsync true speech true music 128", at);
  ASSERT_NE(at, std::string::npos) << "the settings window did not open";
  ClickAt(168, 264);  // Vertical sync
  ClickAt(436, 264);  // Zorblin speech
  ClickAt(427, 348);  // the music slider a fifth of the way (the press lands at 428): 51 of 255, at once
  at = WaitFor("window SettingsWindow size 800 x 600 vsync true speech true music 51", at);
  ASSERT_NE(at, std::string::npos) << "the slider set no volume, or the boxes acted before Apply";
  ClickAt(304, 500);  // Apply
  at = WaitFor("window SettingsWindow size 800 x 600 vsync false speech false music 51", at);
  ASSERT_NE(at, std::string::npos) << "Apply did not reach the settings";

  // The list opens on a click and takes its second row, 1024 x 768, one row height (32) down.
  ClickAt(464, 152);
  ClickAt(464, 216);
  ClickAt(304, 500);  // Apply
  at = WaitFor("window SettingsWindow size 1024 x 768 vsync false speech false music 51", at);
  ASSERT_NE(at, std::string::npos) << "the screen size was not applied";
  // The window is 1024 x 768 now, 512 pixels a unit: Back at (0.24, -0.5).
  ClickAt(635, 640);
  at = WaitFor("window StartWindow size 1024 x 768 vsync false speech false music 51", at);
  EXPECT_NE(at, std::string::npos) << "Back did not return to the start window";
  std::ofstream(dir.File("end.txt")) << "end\n";
  while (!program.Ended() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(program.Ended()) << "the program did not end";
  EXPECT_EQ(program.ExitCode(), 0);
  const std::string text = drevtest::ReadFile(log.string());
  EXPECT_EQ(text.find("<Type>Error</Type>"), std::string::npos) << "an error entry in the log";
}

}  // namespace
