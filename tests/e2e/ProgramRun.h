#pragma once
// One run of the real program in a copy of the built data folder: its own config.xml and start-up
// script, its windows watched on the X display, a time-out that kills it, and its run-time log
// read back afterwards.
#include <sys/types.h>

#include <string>
#include <vector>

#include "XWindowWatch.h"
#include "common/TempDir.h"

namespace e2e {

// One entry of the run-time log.
struct LogEntry {
  std::string id;
  std::string type;
  std::string message;
};

struct RunResult {
  bool timedOut = false;
  int exitCode = -1;            // the signal number, negated, when it was killed
  bool closeRequested = false;  // the close request reached the X server
  std::string stderrText;
  std::string logWhenMainShown;  // the log file as it stood when the main window appeared
};

class ProgramRun {
 public:
  static constexpr const char* kLogFile = "E2ELog.xml";
  static constexpr const char* kMainTitle = "Base Zorblins";
  static constexpr const char* kSplashTitle = "DREV ENGINE";

  // Copies the built data folder; false (with a reason) when it or the display is missing.
  bool Prepare(std::string* why);
  // Writes config.xml in the shipped form, with this window size, message of the day (escaped
  // here) and the log file above.
  void WriteConfig(int windowX, int windowY, const std::string& motd);
  void WriteFile(const std::string& name, const std::string& text);
  // Gives the program this environment variable (replacing one of the same name).
  void SetEnvironment(const std::string& name, const std::string& value);
  void RemoveFile(const std::string& name);
  // A file of the run's data folder as bytes; empty when it cannot be read.
  std::string ReadFile(const std::string& name) const;
  // Runs the program; when closeMainWindow, asks its main window to close as soon as it shows.
  // Kills it after timeoutSeconds.
  RunResult Run(bool closeMainWindow, double timeoutSeconds = 20.0);

  const XWindowWatch& Windows() const { return mWatch; }
  bool LogExists() const;
  std::string LogText() const;
  std::vector<LogEntry> LogEntries() const;

 private:
  drevtest::TempDir mDir;
  XWindowWatch mWatch;
  std::vector<std::string> mExtraEnv;  // NAME=value each
};

// The entries of a run-time log text, in order, with their text decoded.
std::vector<LogEntry> ParseLog(const std::string& text);

}  // namespace e2e
