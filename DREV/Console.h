#pragma once
// The console and run-time log. (Provisional interface: the console's own work extends it.)
#include <string>

namespace DREV {

enum LogType { LOG_GENERAL = 0, LOG_ENGINE = 1, LOG_LOADING = 2, LOG_ERROR = 3, LOG_FUNCTIONAL = 4,
               LOG_SCRIPTING = 5, LOG_COMMANDS = 6, LOG_NONE = 7, LOG_INIT = 8 };

class Console {
 public:
  static Console& Instance();
  void Log(std::string text, int type);
  void CloseLog();
};

}  // namespace DREV
