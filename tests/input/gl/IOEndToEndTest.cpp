// The IO drev inside the running engine: SDL events through the window pump reach a script's
// key queries. Needs a display (run under Xvfb).
#include <gtest/gtest.h>

#include <SDL.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DREV/console/Console.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/engine/EngineConfig.h"
#include "DREV/engine/MainWindow.h"
#include "common/TempDir.h"
#include "input/IODrev.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// The X, D-Bus and Mesa libraries keep what they allocate when the window system starts and
// stops; those blocks are theirs. Everything the engine and the IO drev do runs checked.
#define DRIVER_ALLOCATIONS_ARE_NOT_LEAKS __lsan::ScopedDisabler driverAllocations
#else
#define DRIVER_ALLOCATIONS_ARE_NOT_LEAKS
#endif

using namespace DREV;

namespace {

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

void PushFocus(uint32_t window) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  e.window.windowID = window;
  Push(e);
}

void PushKey(uint32_t window, SDL_Scancode scancode, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = window;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scancode;
  Push(e);
}

// The "W ..." lines the script wrote, oldest first.
std::vector<std::string> ScriptLines() {
  std::vector<std::string> out;
  for (const ConsoleLine& line : Console::Instance().DisplayLines(Console::kDisplayLines)) {
    if (line.message.rfind("W ", 0) == 0) out.push_back(line.message);
  }
  return out;
}

TEST(IOEndToEnd, KeyEventsReachScriptQueries) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  drevtest::TempDir dir;
  std::filesystem::create_directories(dir.File("Config"));
  std::filesystem::create_directories(dir.File("Scripts"));
  std::filesystem::copy_file(std::string(DREV_SOURCE_DIR) + "/data/Config/QTree.xml", dir.File("Config/QTree.xml"));
  std::filesystem::copy_file(std::string(DREV_SOURCE_DIR) + "/data/Config/IOConfig.xml",
                             dir.File("Config/IOConfig.xml"));
  Write(dir.File("Scripts/Init.lua"), "");
  // Each turn the script reports what it sees of W: P pressed, T went down this turn.
  Write(dir.File("Scripts/Start.lua"),
        "function DUpdate()\n"
        "  local p = D.KeyPressed(\"W\") and \"P\" or \"-\"\n"
        "  local t = D.KeyTriggered(\"W\") and \"T\" or \"-\"\n"
        "  D.Mes(\"W \" .. p .. t)\n"
        "end\n");
  drevtest::InFolder folder(dir.Path());
  EngineConfig& config = EngineConfig::Instance();
  config = EngineConfig();
  config.ConfigFolder = "Config";
  config.StartupScript = "Scripts/Start.lua";

  MainWindow* window = nullptr;
  {
    DRIVER_ALLOCATIONS_ARE_NOT_LEAKS;
    window = MainWindow::Create();
  }
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->GetHandle(), nullptr) << "no display";
  uint32_t id = SDL_GetWindowID(window->GetHandle());
  {
    DrevCreators creators;
    creators.io = [] { return IODrev::Create(); };
    CoreEngine engine(window, creators);
    engine.Start();
    ASSERT_NE(IODrev::Instance(), nullptr);

    PushFocus(id);
    ASSERT_TRUE(engine.Turn());  // the devices are acquired once the window has focus
    ASSERT_TRUE(engine.Turn());
    PushKey(id, SDL_SCANCODE_W, true);
    ASSERT_TRUE(engine.Turn());
    ASSERT_TRUE(engine.Turn());
    PushKey(id, SDL_SCANCODE_W, false);
    ASSERT_TRUE(engine.Turn());
    engine.Shutdown();
  }
  {
    DRIVER_ALLOCATIONS_ARE_NOT_LEAKS;
    MainWindow::Destroy();
  }
  config = EngineConfig();

  std::vector<std::string> lines = ScriptLines();
  ASSERT_GE(lines.size(), 3u);
  // The last three turns: went down, held, let go.
  std::vector<std::string> last(lines.end() - 3, lines.end());
  EXPECT_EQ(last, (std::vector<std::string>{"W PT", "W P-", "W --"}));
}

}  // namespace
