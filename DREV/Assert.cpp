#include "DREV/Assert.h"

#include <atomic>
#include <cstdlib>

#include "DREV/Console.h"
#include "DREV/GameClock.h"
#include "DREV/MainWindow.h"
#include "platform/sys/Debugger.h"

namespace DREV {

namespace {
AssertHandler gHandler;
std::atomic<GameClock*> gClock{nullptr};
}  // namespace

void SetAssertHandler(AssertHandler handler) { gHandler = std::move(handler); }

void SetAssertClock(GameClock* clock) { gClock = clock; }

void DebugBreak() { plat::BreakIntoDebugger(); }

bool ReportAssert(const char* expression, const char* file, int line, const std::string& message) {
  std::string expr = expression ? expression : "";
  std::string unit = file ? file : "";
  std::string location = unit + " Line Number " + std::to_string(line);

  // The game stays paused after "Debug" until something unpauses it.
  if (GameClock* clock = gClock.load()) clock->SetPaused(true);
  Console::Instance().Log(expr + " " + location + " " + message, LOG_ERROR);

  bool debug;
  if (gHandler) {
    return gHandler(expr, location, message);
  } else if (MainWindow* window = MainWindow::Instance()) {
    debug = window->ShowErrorDialog(expr, location, message);
  } else {
    debug = MainWindow::RunErrorDialog(expr, location, message);
  }
  if (debug) return true;
  Console::Instance().CloseLog();
  std::exit(EXIT_FAILURE);
}

bool ReportAssertString(const char* expression, const char* file, int line,
                        const std::string& message) {
  return ReportAssert(expression, file, line, message);
}

}  // namespace DREV
