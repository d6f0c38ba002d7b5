#include "DREV/Assert.h"

#include <cstdio>
#include <cstdlib>

#include "DREV/Console.h"

namespace DREV {

namespace {
AssertHandler gHandler;
}

void SetAssertHandler(AssertHandler handler) { gHandler = std::move(handler); }

void DebugBreak() {}

bool ReportAssert(const char* expression, const char* file, int line, const std::string& message) {
  std::string location = std::string(file) + " line " + std::to_string(line);
  Console::Instance().Log("Assert " + message, LOG_ERROR);
  if (gHandler) return gHandler(expression, location, message);
  std::fprintf(stderr, "DREV Error\nExpression: %s\nLocation: %s\nError Message: %s\n", expression,
               location.c_str(), message.c_str());
  Console::Instance().CloseLog();
  std::exit(1);
}

}  // namespace DREV
