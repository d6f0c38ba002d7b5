#include "DREV/base/Assert.h"

#include <atomic>
#include <cstdlib>

#include "DREV/base/GameClock.h"
#include "DREV/base/Log.h"
#include "platform/sys/Debugger.h"
#include "platform/window/ErrorBox.h"

namespace DREV {

namespace {
AssertHandler gHandler;
std::atomic<GameClock*> gClock{nullptr};
std::atomic<AssertDialog> gDialog{nullptr};
}  // namespace

void SetAssertDialog(AssertDialog dialog) { gDialog = dialog; }

std::string ErrorReportText(const std::string& expression, const std::string& location, const std::string& message) {
  return "Error Information\nExpression: " + expression + "\nLocation: " + location + "\n\nError Message\n" + message;
}

void SetAssertHandler(AssertHandler handler) { gHandler = std::move(handler); }

void SetAssertClock(GameClock* clock) { gClock = clock; }

void DebugBreak() { plat::BreakIntoDebugger(); }

bool ReportAssert(const char* expression, const char* file, int line, const std::string& message) {
  std::string expr = expression ? expression : "";
  std::string unit = file ? file : "";
  std::string location = unit + " Line Number " + std::to_string(line);

  // The game stays paused after "Debug" until something unpauses it.
  if (GameClock* clock = gClock.load()) clock->SetPaused(true);
  Log(expr + " " + location + " " + message, LOG_ERROR);

  bool debug;
  if (gHandler) {
    return gHandler(expr, location, message);
  } else if (AssertDialog dialog = gDialog.load()) {
    debug = dialog(expr, location, message);
  } else {
    debug = plat::ShowErrorBox(nullptr, "DREV Error", ErrorReportText(expr, location, message));
  }
  if (debug) return true;
  CloseLogFile();
  std::exit(EXIT_FAILURE);
}

bool ReportAssertString(const char* expression, const char* file, int line, const std::string& message) {
  return ReportAssert(expression, file, line, message);
}

}  // namespace DREV
