// The real program under Xvfb opens the demonstration window from its start-up script; the real
// mouse, moved and pressed by xdotool, presses its button, whose command writes to the log; text
// typed into its text box and Return post the typed text, which ends the run.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/DrivenProgram.h"
#include "common/ProgramProcess.h"
#include "common/TempDir.h"

namespace fs = std::filesystem;
using drevtest::ReadFile;
using drevtest::Shell;
using drevtest::ShellOutput;
using drevtest::TempDir;

namespace {

constexpr double kTimeoutSeconds = 60;

const char* kStartup = R"(-- Demo run: the demonstration window; the run ends when text was typed and sent.
dofile("Scripts/Demo.lua")
local typed = DemoTyped
function DemoTyped(text)
  typed(text)
  D.exit()
end
local frames = 0
function DUpdate()
  frames = frames + 1
  if frames == 20 then D.Mes("demo run: ready") end
end
)";

// Polls the log until it holds text or the deadline passes.
bool LogShows(const fs::path& log, const std::string& text, std::chrono::steady_clock::time_point deadline) {
  while (std::chrono::steady_clock::now() < deadline) {
    if (ReadFile(log.string()).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace

TEST(DemoRun, MouseAndKeysOfTheRealWindowReachTheDemonstrationWidgets) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  if (!Shell("command -v xdotool > /dev/null")) GTEST_SKIP() << "xdotool is not installed";
  TempDir dir;
  std::error_code ec;
  fs::copy(DREV_DATA_DIR, dir.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << ec.message();
  std::ofstream(dir.File("Scripts/Startup.lua"), std::ios::binary) << kStartup;
  const fs::path log = fs::path(dir.Path()) / "RunTimeLog.xml";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(int(kTimeoutSeconds));
  drevtest::ProgramProcess program;
  ASSERT_TRUE(program.Start(DREV_PROGRAM, dir.Path()));
  bool ready = LogShows(log, "demo run: ready", deadline);
  std::string window;
  if (ready)
    window = ShellOutput("xdotool search --onlyvisible --pid " + std::to_string(program.Pid()) +
                         " --name '^Base Zorblins$' 2>/dev/null | head -1");
  if (!ready || window.empty()) {
    program.Kill();
    FAIL() << "the demonstration window did not come up\n" << ReadFile(log.string());
  }
  // Other programs' windows on a shared display open centred: ours goes to the corner, where the
  // points pressed below lie outside them, and takes the keyboard.
  Shell("xdotool windowmove --sync " + window + " 0 0 windowraise " + window + " windowfocus --sync " + window +
        " 2>/dev/null");
  // The "Press me" button is centred on pixel (220, 180) of the 800 x 600 client area; the
  // button goes down and up in separate turns.
  Shell("xdotool mousemove --window " + window + " 220 180 sleep 0.3 mousemove --window " + window +
        " 222 181 sleep 0.3 mousedown 1 sleep 0.3 mouseup 1");
  EXPECT_TRUE(LogShows(log, "Demo: button pressed", deadline)) << ReadFile(log.string());
  // The text box is centred on (220, 260): a press gives it the keys.
  Shell("xdotool mousemove --window " + window + " 220 260 sleep 0.3 mousemove --window " + window +
        " 221 261 sleep 0.3 mousedown 1 sleep 0.3 mouseup 1 sleep 0.3");
  Shell("xdotool type --delay 60 hello");
  Shell("xdotool sleep 0.3 key Return");
  while (!program.Ended() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (!program.Ended()) program.Kill();
  const int code = program.ExitCode();
  const std::string text = ReadFile(log.string());
  EXPECT_EQ(code, 0) << ReadFile(dir.File("stderr.txt"));
  EXPECT_NE(text.find("Demo: typed hello"), std::string::npos) << text;
}

namespace {

const char* kRestartStartup =
    R"(-- Restart run: the button restarts the engine from inside the GUI's update; the second start ends.
dofile("Scripts/Demo.lua")
local again = io.open("restarted.txt", "r")
if again then again:close() end
function DemoClicked()
  local f = io.open("restarted.txt", "w")
  f:write("yes")
  f:close()
  D.SoftRestart()
end
local frames = 0
function DUpdate()
  frames = frames + 1
  if frames == 20 then D.Mes(again and "restart run: second start" or "restart run: ready") end
  if again and frames == 25 then D.exit() end
end
)";

}  // namespace

TEST(DemoRun, AButtonThatRestartsTheEngineRestartsAtTheEndOfTheTurn) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  if (!Shell("command -v xdotool > /dev/null")) GTEST_SKIP() << "xdotool is not installed";
  TempDir dir;
  std::error_code ec;
  fs::copy(DREV_DATA_DIR, dir.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << ec.message();
  std::ofstream(dir.File("Scripts/Startup.lua"), std::ios::binary) << kRestartStartup;
  const fs::path log = fs::path(dir.Path()) / "RunTimeLog.xml";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(int(kTimeoutSeconds));
  drevtest::ProgramProcess program;
  ASSERT_TRUE(program.Start(DREV_PROGRAM, dir.Path()));
  std::string window;
  if (LogShows(log, "restart run: ready", deadline))
    window = ShellOutput("xdotool search --onlyvisible --pid " + std::to_string(program.Pid()) +
                         " --name '^Base Zorblins$' 2>/dev/null | head -1");
  if (window.empty()) {
    program.Kill();
    FAIL() << "the demonstration window did not come up\n" << ReadFile(log.string());
  }
  Shell("xdotool windowmove --sync " + window + " 0 0 windowraise " + window + " 2>/dev/null");
  Shell("xdotool mousemove --window " + window + " 220 180 sleep 0.3 mousemove --window " + window +
        " 222 181 sleep 0.3 mousedown 1 sleep 0.3 mouseup 1");
  EXPECT_TRUE(LogShows(log, "restart run: second start", deadline)) << ReadFile(log.string());
  while (!program.Ended() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (!program.Ended()) program.Kill();
  EXPECT_EQ(program.ExitCode(), 0) << ReadFile(dir.File("stderr.txt"));
}
