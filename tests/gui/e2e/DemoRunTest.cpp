// The real program under Xvfb opens the demonstration window from its start-up script; the real
// mouse, moved and pressed by xdotool, presses its button, whose command writes to the log; text
// typed into its text box and Return post the typed text, which ends the run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/TempDir.h"

namespace fs = std::filesystem;
using drevtest::ReadFile;
using drevtest::TempDir;

extern char** environ;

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

pid_t Spawn(const std::string& dir) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("SDL_VIDEODRIVER=", 0) == 0 || v.rfind("DREV_NONINTERACTIVE=", 0) == 0) continue;
    env.push_back(v);
  }
  env.push_back("DREV_NONINTERACTIVE=1");
#ifdef DREV_E2E_KEEP_LOADED
  auto add = [&env](const std::string& name, const std::string& value) {
    for (std::string& v : env) {
      if (v.rfind(name + "=", 0) == 0) {
        v += (v.size() > name.size() + 1 ? ":" : "") + value;
        return;
      }
    }
    env.push_back(name + "=" + value);
  };
  add("LSAN_OPTIONS", "suppressions=" + std::string(DREV_SOURCE_DIR) + "/tests/gui/e2e/lsan.supp");
  add("ASAN_OPTIONS", "verify_asan_link_order=0");
  add("LD_PRELOAD", DREV_E2E_KEEP_LOADED);
#endif
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  const std::string out = dir + "/stdout.txt", err = dir + "/stderr.txt";
  char* argv[] = {const_cast<char*>("zorblins"), nullptr};
  pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(dir.c_str()) != 0) _exit(126);
  int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (o < 0 || e < 0) _exit(126);
  dup2(o, 1);
  dup2(e, 2);
  execve(DREV_PROGRAM, argv, envp.data());
  _exit(127);
}

// Waits for the child, up to the deadline; its exit code, or -1 when it had to be killed.
int Wait(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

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
  pid_t pid = Spawn(dir.Path());
  ASSERT_GT(pid, 0);
  bool ready = LogShows(log, "demo run: ready", deadline);
  std::string window;
  if (ready) window = Output("xdotool search --sync --onlyvisible --name '^Base Zorblins$' 2>/dev/null | head -1");
  if (!ready || window.empty()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    FAIL() << "the demonstration window did not come up\n" << ReadFile(log.string());
  }
  Shell("xdotool windowfocus --sync " + window + " 2>/dev/null");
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
  const int code = Wait(pid, deadline);
  const std::string text = ReadFile(log.string());
  EXPECT_EQ(code, 0) << ReadFile(dir.File("stderr.txt"));
  EXPECT_NE(text.find("Demo: typed hello"), std::string::npos) << text;
}
