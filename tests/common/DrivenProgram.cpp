/*
 * Runs the real program in its own copy of the data folder and stands in for the user through
 * xdotool. SetUp puts the driver script in place of the start-up script and starts the program;
 * after that, small text files in the folder carry requests and the log is polled for answers. One
 * deadline, set in SetUp, bounds both the log waits and the end of the run. TakeMainWindow must
 * succeed before MoveTo, which addresses the window it stored.
 */
#include "common/DrivenProgram.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

namespace drevtest {

// Trailing newlines and spaces are cut so that the result, such as a window id, can go straight
// into another command. If popen fails, the answer is empty.
std::string ShellOutput(const std::string& command) {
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

namespace {

std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", s);
  return buf;
}

}  // namespace

DrivenProgram::DrivenProgram(std::string program, std::string driver, double timeoutSeconds)
    : mProgram(std::move(program)), mDriver(std::move(driver)), mTimeoutSeconds(timeoutSeconds) {}

void DrivenProgram::SetUp() {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  if (!Shell("command -v xdotool > /dev/null")) GTEST_SKIP() << "xdotool is not installed";
  std::error_code ec;
  fs::copy(DREV_DATA_DIR, dir.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << ec.message();
  // The game's own start-up script, under another name, for the driver to run first.
  fs::copy_file(dir.File("Scripts/Startup.lua"), dir.File("Scripts/GameStartup.lua"),
                fs::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << ec.message();
  // Must come after the copy above, or GameStartup.lua would hold the driver instead of the game's
  // script.
  std::ofstream(dir.File("Scripts/Startup.lua"), std::ios::binary) << mDriver;
  fs::copy_file(DREV_SOURCE_DIR "/tests/common/DrivenRun.lua", dir.File("Scripts/DrivenRun.lua"),
                fs::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << ec.message();
  log = dir.File("RunTimeLog.xml");
  deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                    std::chrono::duration<double>(mTimeoutSeconds));
  ASSERT_TRUE(program.Start(mProgram, dir.Path()));
}

void DrivenProgram::TearDown() {
  // Runs after a skipped or failed SetUp too, when there may be no process to kill.
  if (program.Pid() > 0 && !program.Ended()) program.Kill();
}

std::string DrivenProgram::Log() const { return ReadFile(log); }

// Returns the position just past the text, for use as the next from: 5 characters found at 100
// give 105. npos means that time ran out. A limit of 0 or less waits until the shared deadline; a
// larger one can shorten that wait but not extend it.
size_t DrivenProgram::WaitFor(const std::string& text, size_t from, int limitSeconds) {
  const auto until = limitSeconds > 0
                         ? std::min(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds))
                         : deadline;
  while (std::chrono::steady_clock::now() < until) {
    const std::string t = Log();
    const size_t at = t.find(text, from);
    if (at != std::string::npos) return at + text.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::string::npos;
}

bool DrivenProgram::TakeMainWindow() {
  window = ShellOutput("xdotool search --onlyvisible --pid " + std::to_string(program.Pid()) +
                       " --name '^Base Zorblins$' 2>/dev/null | head -1");
  if (window.empty()) return false;
  Do("windowmove --sync " + window + " 0 0 windowraise " + window + " windowfocus --sync " + window);
  return true;
}

void DrivenProgram::Do(const std::string& xdotool) { Shell("xdotool " + xdotool + " 2>/dev/null"); }

// Two moves one pixel apart make the pointer move even if it was already at x, y. It ends at x +
// 1.
void DrivenProgram::MoveTo(int x, int y, double pauseSeconds) {
  const std::string pause = " sleep " + Seconds(pauseSeconds);
  Do("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + pause +
     " mousemove --window " + window + " " + std::to_string(x + 1) + " " + std::to_string(y) + pause);
}

void DrivenProgram::Click(int button, double afterSeconds) {
  const std::string b = std::to_string(button);
  Do("mousedown " + b + " sleep 0.2 mouseup " + b + " sleep " + Seconds(afterSeconds));
}

int DrivenProgram::RequestShot() {
  std::ofstream(dir.File("shot.txt")) << ++shots << "\n";
  return shots;
}

// False means the deadline passed with the program still running; TearDown then kills it.
bool DrivenProgram::EndRun() {
  std::ofstream(dir.File("end.txt")) << "end\n";
  while (!program.Ended() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return program.Ended();
}

}  // namespace drevtest
