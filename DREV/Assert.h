#pragma once
// The assertion report: a broken precondition or bad data is reported with the expression,
// the source unit, the line and a message. Returns true when the user chose "Debug".
#include <functional>
#include <string>

namespace DREV {

bool ReportAssert(const char* expression, const char* file, int line, const std::string& message);

// In-process tests replace the dialog; the handler's answer is returned by ReportAssert and
// "Exit" (false) then does not end the process while a handler is installed.
using AssertHandler = std::function<bool(const std::string& expression, const std::string& location,
                                         const std::string& message)>;
void SetAssertHandler(AssertHandler handler);

// Stops in the debugger when one is attached; otherwise does nothing.
void DebugBreak();

}  // namespace DREV

// Evaluates cond once; on failure reports it and carries on as if it held.
#define DREV_ASSERT(cond, msg)                                          \
  do {                                                                   \
    if (!(cond)) {                                                       \
      if (::DREV::ReportAssert(#cond, __FILE__, __LINE__, (msg))) {      \
        ::DREV::DebugBreak();                                             \
      }                                                                  \
    }                                                                    \
  } while (0)
