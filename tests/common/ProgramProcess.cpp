#include "common/ProgramProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace drevtest {

namespace {

// Appends value to a colon-separated variable, or adds it.
void Append(std::vector<std::string>& env, const std::string& name, const std::string& value) {
  for (std::string& v : env) {
    if (v.rfind(name + "=", 0) == 0) {
      v += (v.size() > name.size() + 1 ? ":" : "") + value;
      return;
    }
  }
  env.push_back(name + "=" + value);
}

void Set(std::vector<std::string>& env, const std::string& entry) {
  std::string name = entry.substr(0, entry.find('='));
  for (std::string& v : env) {
    if (v.rfind(name + "=", 0) == 0) {
      v = entry;
      return;
    }
  }
  env.push_back(entry);
}

}  // namespace

ProgramProcess::~ProgramProcess() {
  if (mPid > 0 && !Ended()) Kill();
}

bool ProgramProcess::Start(const std::string& program, const std::string& folder,
                           const std::vector<std::string>& extra) {
  // Everything the child needs is made before fork: after it, only plain system calls.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("SDL_VIDEODRIVER=", 0) == 0) continue;
    env.push_back(v);
  }
  Set(env, "DREV_NONINTERACTIVE=1");
#ifdef DREV_E2E_KEEP_LOADED
  // Under the leak checker, what the X, GL and D-Bus libraries keep until exit is theirs.
  Append(env, "LSAN_OPTIONS", "suppressions=" + std::string(DREV_SOURCE_DIR) + "/tests/common/lsan.supp");
  Append(env, "ASAN_OPTIONS", "verify_asan_link_order=0");
  Append(env, "LD_PRELOAD", DREV_E2E_KEEP_LOADED);
#else
  (void)&Append;
#endif
  for (const std::string& e : extra) Set(env, e);
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string out = folder + "/stdout.txt";
  std::string err = folder + "/stderr.txt";
  std::string name = program.substr(program.find_last_of('/') + 1);
  char* argv[] = {name.data(), nullptr};

  mExitCode = -1;
  mPid = fork();
  if (mPid < 0) return false;
  if (mPid != 0) return true;
  if (chdir(folder.c_str()) != 0) _exit(126);
  int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (o < 0 || e < 0) _exit(126);
  dup2(o, 1);
  dup2(e, 2);
  int devnull = open("/dev/null", O_RDONLY);
  if (devnull >= 0) dup2(devnull, 0);
  execve(program.c_str(), argv, envp.data());
  _exit(127);
}

bool ProgramProcess::Ended() {
  if (mPid <= 0) return true;
  if (mExitCode != -1) return true;
  int status = 0;
  pid_t r = waitpid(mPid, &status, WNOHANG);
  if (r == 0) return false;
  if (r == mPid) { mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -1; }
  return true;
}

void ProgramProcess::Kill() {
  if (mPid <= 0 || mExitCode != -1) return;
  kill(mPid, SIGKILL);
  int status = 0;
  waitpid(mPid, &status, 0);
  mExitCode = -SIGKILL;
}

std::filesystem::path PrepareDataFolder(const std::string& folder, const std::string& scriptFile,
                                        const std::string& script) {
  namespace fs = std::filesystem;
  fs::path data = fs::path(folder) / "data";
  fs::copy(DREV_DATA_DIR, data, fs::copy_options::recursive);
  std::stringstream text;
  text << std::ifstream(data / "config.xml", std::ios::binary).rdbuf();
  std::string config = text.str();
  const std::string shipped = "Scripts\\Startup.lua";
  size_t at = config.find(shipped);
  if (at == std::string::npos) return {};
  config.replace(at, shipped.size(), "Scripts\\" + scriptFile);
  std::ofstream(data / "config.xml", std::ios::binary) << config;
  std::ofstream(data / "Scripts" / scriptFile, std::ios::binary) << script;
  for (const auto& e : fs::directory_iterator(data))
    if (e.path().filename().string().rfind("screenshot", 0) == 0) fs::remove(e.path());
  fs::remove(data / "RunTimeLog.xml");
  return data;
}

ProgramOutcome RunProgram(const std::string& program, const std::string& folder, double timeoutSeconds,
                          const std::vector<std::string>& env) {
  ProgramOutcome out;
  ProgramProcess process;
  if (!process.Start(program, folder, env)) return out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  while (!process.Ended()) {
    if (std::chrono::steady_clock::now() > deadline) {
      process.Kill();
      out.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  out.exitCode = process.ExitCode();
  return out;
}

}  // namespace drevtest
