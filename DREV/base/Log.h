#pragma once
// The log as the lower layers see it: an entry of text and type, and closing the log file. The
// console installs itself as the sink; files that only report need not include the console.
#include <string>

namespace DREV {

enum LogType {
  LOG_GENERAL = 0,
  LOG_ENGINE = 1,
  LOG_LOADING = 2,
  LOG_ERROR = 3,
  LOG_FUNCTIONAL = 4,
  LOG_SCRIPTING = 5,
  LOG_COMMANDS = 6,
  LOG_NONE = 7,
  LOG_INIT = 8
};

// Where entries go. Write may be called from any thread.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(std::string text, int type) = 0;
  virtual void Close() = 0;
};

// The sink entries go to; with none installed they are printed to stderr.
void SetLogSink(LogSink* sink);
// One entry of the given LogType.
void Log(std::string text, int type);
// Closes the log file with its end tag (the process is about to end).
void CloseLogFile();

}  // namespace DREV
