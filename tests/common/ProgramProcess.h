#pragma once
// The built program as a child process for whole-program tests: started in its data folder
// with the test settings (nothing waits for a click; under the leak checker the libraries'
// own blocks are suppressed and Mesa's driver stays loaded), its output in files of that
// folder, killed when it outlives its time.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace drevtest {

class ProgramProcess {
 public:
  ProgramProcess() = default;
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  // Starts program in folder with "NAME=value" entries added to the environment; standard
  // output and error go to stdout.txt and stderr.txt there. False when it cannot start.
  bool Start(const std::string& program, const std::string& folder, const std::vector<std::string>& env = {});
  // True once the process has ended (its exit code is then known).
  bool Ended();
  // Ends it at once.
  void Kill();
  pid_t Pid() const { return mPid; }
  // The exit status, or the signal number negated; -1 while running.
  int ExitCode() const { return mExitCode; }

 private:
  pid_t mPid = -1;
  int mExitCode = -1;
};

struct ProgramOutcome {
  bool timedOut = false;
  int exitCode = -1;
};

// A copy of the built data folder at folder/data whose config.xml starts Scripts/<scriptFile>
// (written with script) in place of the shipped start-up script; captures and a log left by
// earlier runs are removed. Empty when config.xml names no start-up script.
std::filesystem::path PrepareDataFolder(const std::string& folder, const std::string& scriptFile,
                                        const std::string& script);

// Runs program in folder to its end, or kills it after timeoutSeconds.
ProgramOutcome RunProgram(const std::string& program, const std::string& folder, double timeoutSeconds,
                          const std::vector<std::string>& env = {});

}  // namespace drevtest
