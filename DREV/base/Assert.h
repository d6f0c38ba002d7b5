#pragma once
// The assertion report: a broken precondition or bad data is reported with the expression,
// the source unit, the line and a message. Returns true when the user chose "Debug".
#include <functional>
#include <string>

namespace DREV {

class GameClock;

// Pauses the registered game clock, logs an Error entry and shows the error dialog. Returns
// true for "Debug"; "Exit" closes the log and ends the process with a failure code.
bool ReportAssert(const char* expression, const char* file, int line, const std::string& message);
// The same, for callers holding the message as a string object.
bool ReportAssertString(const char* expression, const char* file, int line, const std::string& message);

// The game clock the report pauses (the engine's); null when there is none.
void SetAssertClock(GameClock* clock);

// In-process tests replace the dialog; the handler's answer is returned by ReportAssert and
// "Exit" (false) then does not end the process while a handler is installed.
using AssertHandler =
    std::function<bool(const std::string& expression, const std::string& location, const std::string& message)>;
void SetAssertHandler(AssertHandler handler);

// Shows the report and answers true for "Debug"; the engine installs its window's dialog. With
// none installed the platform's error box is shown without an owner.
using AssertDialog = bool (*)(const std::string& expression, const std::string& location, const std::string& message);
void SetAssertDialog(AssertDialog dialog);

// The dialog's text: expression, location and message under their headings.
std::string ErrorReportText(const std::string& expression, const std::string& location, const std::string& message);

// Stops in the debugger when one is attached; otherwise does nothing.
void DebugBreak();

// The file name of a source path, for the report's location.
constexpr const char* SourceUnit(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  return name;
}

}  // namespace DREV

// Evaluates cond once; on failure reports it and carries on as if it held.
#define DREV_ASSERT(cond, msg)                                                                                  \
  do {                                                                                                          \
    if (!(cond)) {                                                                                              \
      if (::DREV::ReportAssert(#cond, ::DREV::SourceUnit(__FILE__), __LINE__, (msg))) { ::DREV::DebugBreak(); } \
    }                                                                                                           \
  } while (0)

// The same, reporting the expression text given (the one logs have always shown) in place of
// the condition as written here.
#define DREV_ASSERT_AS(cond, expression, msg)                                                                          \
  do {                                                                                                                 \
    if (!(cond)) {                                                                                                     \
      if (::DREV::ReportAssert((expression), ::DREV::SourceUnit(__FILE__), __LINE__, (msg))) { ::DREV::DebugBreak(); } \
    }                                                                                                                  \
  } while (0)
