// Debugger break on Linux: SIGTRAP only while a tracer is attached.
#include "platform/sys/Debugger.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

namespace plat {

bool DebuggerAttached() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("TracerPid:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
  }
  return false;
}

void BreakIntoDebugger() {
  if (DebuggerAttached()) std::raise(SIGTRAP);
}

}  // namespace plat
