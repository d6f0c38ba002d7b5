#include "DREV/Console.h"

#include <cstdio>

namespace DREV {

Console& Console::Instance() {
  static Console console;
  return console;
}

void Console::Log(std::string text, int type) { std::fprintf(stderr, "[%d] %s\n", type, text.c_str()); }

void Console::CloseLog() {}

}  // namespace DREV
