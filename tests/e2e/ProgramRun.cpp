/*
 * Runs the real program once inside a temporary copy of the built data folder and gathers what it
 * left behind. Prepare comes first, because it fills that folder and opens the display that Run
 * watches; configuration files, scripts and environment entries are then put in place before Run
 * starts the process. Run loops over window events, process end and deadline, and returns the exit
 * state with the captured texts. The log stays in the folder, where it is read and parsed afresh
 * on each request.
 */
#include "ProgramRun.h"

#include "common/ProgramProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace e2e {

namespace fs = std::filesystem;

bool ProgramRun::Prepare(std::string* why) {
  if (!std::getenv("DISPLAY")) {
    *why = "needs an X display (run under xvfb-run)";
    return false;
  }
  if (mDir.Path().empty()) {
    *why = "no temporary folder";
    return false;
  }
  // The error code keeps a failed copy from throwing, so it becomes a reason in why like the other
  // failures. Files copied before the failure stay in the folder.
  std::error_code ec;
  fs::copy(DREV_DATA_DIR, mDir.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) {
    *why = "cannot copy the data folder " + std::string(DREV_DATA_DIR) + ": " + ec.message();
    return false;
  }
  if (!mWatch.Open()) {
    *why = "cannot open the X display";
    return false;
  }
  return true;
}

void ProgramRun::WriteConfig(int windowX, int windowY, const std::string& motd) {
  // Escaping one character at a time means an ampersand produced here is never escaped again:
  // "a<b" becomes "a&lt;b", not "a&amp;lt;b".
  std::string escaped;
  for (char c : motd) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<Stream version=\"2.0\">\n"
      "\t<EngineConfig>\n"
      "\t\t<string name=\"MotD\">" +
      escaped +
      "</string>\n"
      "\t\t<string name=\"UserName\">Tester</string>\n"
      "\t\t<string name=\"ConfigFolder\">Config</string>\n"
      "\t\t<string name=\"StartupScript\">Scripts\\Startup.lua</string>\n"
      "\t\t<int name=\"ConsoleFlags\">0</int>\n"
      "\t\t<int name=\"WindowX\">" +
      std::to_string(windowX) +
      "</int>\n"
      "\t\t<int name=\"WindowY\">" +
      std::to_string(windowY) +
      "</int>\n"
      "\t\t<bool name=\"ShowDebugInfo\">false</bool>\n"
      "\t\t<bool name=\"RunEditor\">false</bool>\n"
      "\t\t<bool name=\"PreExport\">false</bool>\n"
      "\t\t<bool name=\"CacheBinaryArchetypes\">true</bool>\n"
      "\t\t<bool name=\"ExportDocs\">false</bool>\n"
      "\t\t<string name=\"LogFile\">" +
      std::string(kLogFile) +
      "</string>\n"
      "\t\t<bool name=\"ProcessCompFolder\">true</bool>\n"
      "\t</EngineConfig>\n"
      "</Stream>";
  WriteFile("config.xml", text);

  // The graphics start sizes the window to its own resolution; make it the same as the engine's
  // so the window keeps one size whichever resize the display shows first.
  int width = windowX > 0 ? windowX : 800;
  // The height follows windowX too, so a width of zero or less drops both values: (0, 300) gives
  // 800 x 600, while (640, 480) is kept.
  int height = windowX > 0 ? windowY : 600;
  std::string graphics =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<Stream version=\"2.0\">\n"
      "\t<serializable>\n"
      "\t\t<bool name=\"Fullscreen\">false</bool>\n"
      "\t\t<bool name=\"VSync\">true</bool>\n"
      "\t\t<uint name=\"ResolutionWidth\">" +
      std::to_string(width) +
      "</uint>\n"
      "\t\t<uint name=\"ResolutionHeight\">" +
      std::to_string(height) +
      "</uint>\n"
      "\t\t<uint name=\"RefreshRate\">60</uint>\n"
      "\t\t<uint name=\"MultiSample\">0</uint>\n"
      "\t\t<bool name=\"HardwareVertexProcessing\">true</bool>\n"
      "\t\t<bool name=\"CompressTextures\">false</bool>\n"
      "\t\t<bool name=\"ShowFPS\">false</bool>\n"
      "\t\t<bool name=\"StopOnFailure\">false</bool>\n"
      "\t\t<string name=\"ConsoleBackground\">Textures\\ConsoleBack.png</string>\n"
      "\t</serializable>\n"
      "</Stream>\n";
  WriteFile("Config/Graphics.xml", graphics);
}

void ProgramRun::WriteFile(const std::string& name, const std::string& text) {
  fs::path p = fs::path(mDir.Path()) / name;
  // For a name such as "Config/Graphics.xml" this makes the missing subfolder; for a plain name
  // the parent is the data folder itself.
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

void ProgramRun::SetEnvironment(const std::string& name, const std::string& value) {
  std::string entry = name + "=" + value;
  for (std::string& e : mExtraEnv) {
    // The "=" is part of the match, so setting "SEED" does not replace an entry for "SEED_TWO".
    if (e.rfind(name + "=", 0) == 0) {
      e = entry;
      return;
    }
  }
  mExtraEnv.push_back(entry);
}

void ProgramRun::RemoveFile(const std::string& name) {
  // With the error code, removing a file that is not there passes quietly.
  std::error_code ec;
  fs::remove(fs::path(mDir.Path()) / name, ec);
}

RunResult ProgramRun::Run(bool closeMainWindow, double timeoutSeconds) {
  RunResult r;
  auto start = std::chrono::steady_clock::now();
  drevtest::ProgramProcess process;
  // A failed start returns the defaults: exit code -1 and no time-out.
  if (!process.Start(DREV_PROGRAM, mDir.Path(), mExtraEnv)) return r;
  pid_t pid = process.Pid();
  // Set once, so the log snapshot and the close request happen a single time although FirstShown
  // is asked on every turn.
  bool mainSeen = false;
  for (;;) {
    mWatch.Poll(pid);
    if (!mainSeen) {
      if (unsigned long w = mWatch.FirstShown(kMainTitle)) {
        mainSeen = true;
        // The log is taken before the close request, so lines caused by closing cannot appear in
        // it.
        r.logWhenMainShown = LogText();
        if (closeMainWindow) r.closeRequested = mWatch.RequestClose(w);
      }
    }
    if (process.Ended()) {
      r.exitCode = process.ExitCode();
      break;
    }
    // The deadline is tested after Ended, so a program found finished on this turn counts as ended
    // even if its time is up.
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed.count() > timeoutSeconds) {
      process.Kill();
      r.timedOut = true;
      r.exitCode = process.ExitCode();
      break;
    }
    // Waits for display traffic, but at most 10 ms, so that process end and deadline are still
    // checked when no window changes.
    pollfd p{mWatch.Fd(), POLLIN, 0};
    poll(&p, 1, 10);
  }
  // Picks up window events that arrived between the loop's last poll and the end of the process.
  mWatch.Poll(pid);
  r.stderrText = drevtest::ReadFile(mDir.File("stderr.txt"));
  return r;
}

bool ProgramRun::LogExists() const { return fs::exists(mDir.File(kLogFile)); }

std::string ProgramRun::ReadFile(const std::string& name) const { return drevtest::ReadFile(mDir.File(name)); }

std::string ProgramRun::LogText() const { return drevtest::ReadFile(mDir.File(kLogFile)); }

std::vector<LogEntry> ProgramRun::LogEntries() const { return ParseLog(LogText()); }

namespace {

// Works in one pass and never rescans its output: "&amp;lt;" yields "&" and then copies "lt;",
// giving "&lt;" rather than "<". An entity outside the table is kept as written.
std::string Decode(const std::string& s) {
  static const std::pair<const char*, char> kEntities[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
  std::string out;
  for (size_t i = 0; i < s.size();) {
    bool replaced = false;
    if (s[i] == '&') {
      for (auto& [name, c] : kEntities) {
        size_t n = std::strlen(name);
        if (s.compare(i, n, name) == 0) {
          out += c;
          i += n;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += s[i++];
  }
  return out;
}

// The text of the first <tag>...</tag> at or after at, moving at past it; false when none.
bool TakeElement(const std::string& text, const std::string& tag, size_t& at, std::string& value) {
  const std::string open = "<" + tag + ">", close = "</" + tag + ">";
  size_t b = text.find(open, at);
  // On failure neither at nor value has been changed.
  if (b == std::string::npos) return false;
  b += open.size();
  size_t e = text.find(close, b);
  if (e == std::string::npos) return false;
  value = text.substr(b, e - b);
  at = e + close.size();
  return true;
}

}  // namespace

std::vector<LogEntry> ParseLog(const std::string& text) {
  std::vector<LogEntry> out;
  const std::string start = "<Entry ID=\"";
  // Each search resumes where the previous entry's message ended, so at only moves forward.
  for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at)) {
    at += start.size();
    size_t quote = text.find('"', at);
    if (quote == std::string::npos) break;
    LogEntry entry;
    entry.id = text.substr(at, quote - at);
    // Read only to step past the element; LogEntry does not keep it.
    std::string time;
    // An entry cut short by the end of the file is not an entry.
    if (!TakeElement(text, "Type", at, entry.type) || !TakeElement(text, "Time", at, time) ||
        !TakeElement(text, "Message", at, entry.message) || text.find("</Entry>", at) == std::string::npos) {
      break;
    }
    // Decoding waits until the elements are cut out, so markup characters inside a message cannot
    // be taken for tags.
    entry.type = Decode(entry.type);
    entry.message = Decode(entry.message);
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace e2e
