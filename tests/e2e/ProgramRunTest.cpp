// The real program, run in a copy of the built data folder on an X display: splash, main window,
// run-time log, start-up script, the two ways the loop ends, and the failures that must not hang.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace {

using e2e::LogEntry;
using e2e::ProgramRun;
using e2e::RunResult;
using e2e::XWindowWatch;
using Lines = std::vector<std::string>;

// The lines start-up writes, in the engine's order (the message of the day comes second).
const Lines kStartUp = {"Starting Core Engine",
                        "Registering Types",
                        "Registering Complete",
                        "Initializing Quad Tree",
                        "Starting Drevs",
                        "Audio Active",
                        "Network Active",
                        "Physics Active",
                        "IO Active",
                        "Graphics Active",
                        "Logic Active",
                        "Drevs Started",
                        "Reading Compositions",
                        "Reading Compositions Complete",
                        "Running Start Scripts"};
const Lines kEnd = {"Control Loop Terminated", "Destroying All Cogs", "Shutting Down Drevs"};
const char* kLoopStart = "Starting Core Engine Loop";

// The first of want that is missing or out of order in the log, or "" when all are in order.
std::string FirstOutOfOrder(const std::vector<LogEntry>& log, const Lines& want) {
  size_t at = 0;
  for (const std::string& w : want) {
    while (at < log.size() && log[at].message != w) ++at;
    if (at == log.size()) return w;
    ++at;
  }
  return "";
}

int IndexOf(const std::vector<LogEntry>& log, const std::string& message) {
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].message == message) return static_cast<int>(i);
  }
  return -1;
}

// The first entry whose message starts with prefix and holds part, or -1.
int IndexWith(const std::vector<LogEntry>& log, const std::string& prefix, const std::string& part) {
  for (size_t i = 0; i < log.size(); ++i) {
    const std::string& m = log[i].message;
    if (m.rfind(prefix, 0) == 0 && m.find(part) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}

std::string Describe(const std::vector<XWindowWatch::Event>& events) {
  std::string out;
  for (const auto& e : events) {
    out += (e.kind == XWindowWatch::Event::SHOWN ? "shown " : "hidden ") + e.title;
    if (e.kind == XWindowWatch::Event::SHOWN) out += " " + std::to_string(e.width) + "x" + std::to_string(e.height);
    out += "; ";
  }
  return out;
}

// The header block, tag by tag, before the first entry.
void ExpectHeader(const std::string& text) {
  const char* tags[] = {"<?xml version=\"1.0\" ?>",
                        "<?xml-stylesheet type=\"text/xsl\" href=\"LogXSLT.xsl\" ?>",
                        "<DrevRunTimeLog>",
                        "<LogHeader>",
                        "<UserName>",
                        "<StartTime>",
                        "<OutputLevel>Debug</OutputLevel>",
                        "<Configuration>",
                        "<OperatingSystem>",
                        "<Memory>",
                        "<Available>",
                        "<Total>",
                        "</Memory>",
                        "<Processor>",
                        "<Name>",
                        "<Vendor>",
                        "<Architecture>",
                        "<ClockSpeed>",
                        "</Processor>",
                        "</Configuration>",
                        "</LogHeader>",
                        "<Entry ID=\"0\">"};
  size_t at = 0;
  for (const char* t : tags) {
    size_t found = text.find(t, at);
    ASSERT_NE(found, std::string::npos) << "log header: missing or out of order: " << t;
    at = found;
  }
  EXPECT_EQ(text.find("<Entry"), at) << "an entry inside the header";
}

class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  }

  // The checks every run makes that starts, loops and ends normally.
  void ExpectNormalRun(const RunResult& r, int width, int height) {
    ASSERT_FALSE(r.timedOut) << "the program did not end within its time-out\n" << r.stderrText;
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;

    // The splash first, then the main window of the configured size, once. The graphics start
    // shows the main window while the splash is still up; the loop's start hides the splash.
    const auto& ev = run.Windows().Events();
    SCOPED_TRACE("windows: " + Describe(ev));
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev[0].kind, XWindowWatch::Event::SHOWN);
    EXPECT_EQ(ev[0].title, ProgramRun::kSplashTitle);
    int mainShows = 0;
    bool splashHiddenAfterMain = false;
    for (const auto& e : ev) {
      if (e.title == ProgramRun::kMainTitle && e.kind == XWindowWatch::Event::SHOWN) {
        ++mainShows;
        EXPECT_EQ(e.width, width);
        EXPECT_EQ(e.height, height);
      }
      if (e.title == ProgramRun::kSplashTitle) {
        splashHiddenAfterMain = mainShows > 0 && e.kind == XWindowWatch::Event::HIDDEN;
      }
    }
    EXPECT_EQ(mainShows, 1);
    EXPECT_TRUE(splashHiddenAfterMain) << "the splash stayed on screen with the main window";

    std::string text = run.LogText();
    ExpectHeader(text);
    auto log = run.LogEntries();
    ASSERT_GE(log.size(), kStartUp.size() + kEnd.size() + 2);
    EXPECT_EQ(log[0].message, "Starting Core Engine");
    EXPECT_EQ(log[1].message, motd);
    EXPECT_EQ(log[1].type, "General");
    Lines all = kStartUp;
    all.push_back(kLoopStart);
    all.insert(all.end(), kEnd.begin(), kEnd.end());
    EXPECT_EQ(FirstOutOfOrder(log, all), "") << "start-up, loop and end lines out of order";
    for (const LogEntry& e : log) EXPECT_NE(e.type, "Error") << e.message;
    // The console closed the log at exit.
    EXPECT_NE(text.find("</DrevRunTimeLog>"), std::string::npos);
  }

  ProgramRun run;
  // Markup characters and a "/" travel from config.xml to the log unchanged.
  std::string motd = "Hello <tester> & \"co\": Data/Maps stays as written";
};

::testing::AssertionResult Prepared(ProgramRun& run) {
  std::string why;
  if (run.Prepare(&why)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << why;
}

// A start-up script that logs a line, then ends the run from DUpdate once CoreTime passes seconds.
std::string ExitAfter(double seconds) {
  return "D.Mes(\"start-up script ran\")\n"
         "function DUpdate()\n"
         "  if CoreTime > " +
         std::to_string(seconds) +
         " then\n"
         "    D.Mes(\"script asks to exit\")\n"
         "    D.exit()\n"
         "  end\n"
         "end\n";
}

TEST_F(ProgramRunTest, ScriptExitEndsTheLoopAfterTheConfiguredWindowShows) {
  ASSERT_TRUE(Prepared(run));
  run.WriteConfig(640, 480, motd);
  run.WriteFile("Scripts/Startup.lua", ExitAfter(1.5));
  RunResult r = run.Run(false);
  ExpectNormalRun(r, 640, 480);
  auto log = run.LogEntries();
  EXPECT_EQ(FirstOutOfOrder(log, {"Running Start Scripts", "start-up script ran", kLoopStart, "script asks to exit",
                                  "Control Loop Terminated"}),
            "");
}

TEST_F(ProgramRunTest, ZeroWindowWidthKeepsTheDefaultSize) {
  ASSERT_TRUE(Prepared(run));
  run.WriteConfig(0, 300, motd);
  run.WriteFile("Scripts/Startup.lua", ExitAfter(0.5));
  RunResult r = run.Run(false);
  ExpectNormalRun(r, 800, 600);
}

TEST_F(ProgramRunTest, ClosingTheMainWindowEndsTheLoop) {
  ASSERT_TRUE(Prepared(run));
  run.WriteConfig(640, 480, motd);
  // Nothing in the scripts ends the run: only the close request can.
  run.WriteFile("Scripts/Startup.lua", "D.Mes(\"start-up script ran\")\n");
  RunResult r = run.Run(true);
  EXPECT_TRUE(r.closeRequested);
  ExpectNormalRun(r, 640, 480);
  EXPECT_GE(IndexOf(run.LogEntries(), "start-up script ran"), 0);
}

// A broken start-up script is reported in the log and the program carries on into its loop.
struct BrokenScript {
  const char* what;
  const char* script;
  bool closeWindow;       // the script cannot end the run itself
  const char* errorPart;  // text the "Lua Error: " line holds
  const char* ranBefore;  // logged by the script before it broke, or null
  const char* neverRuns;  // logged only if the script went past its fault
};

const BrokenScript kBrokenScripts[] = {
    {"error raised while running",
     "function DUpdate() if CoreTime > 1.0 then D.exit() end end\n"
     "D.Mes(\"before the error\")\n"
     "error(\"start-up script fails here\")\n"
     "D.Mes(\"after the error\")\n",
     false, "start-up script fails here", "before the error", "after the error"},
    {"syntax error", "D.Mes(\"never runs\")\nthis is not lua\n", true, "Startup.lua", nullptr, "never runs"},
};

TEST_F(ProgramRunTest, BrokenStartupScriptIsLoggedAndTheProgramGoesOn) {
  for (const BrokenScript& k : kBrokenScripts) {
    SCOPED_TRACE(k.what);
    ProgramRun fresh;
    ASSERT_TRUE(Prepared(fresh));
    fresh.WriteConfig(640, 480, motd);
    fresh.WriteFile("Scripts/Startup.lua", k.script);
    RunResult r = fresh.Run(k.closeWindow);
    ASSERT_FALSE(r.timedOut) << r.stderrText;
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    auto log = fresh.LogEntries();
    int error = IndexWith(log, "Lua Error: ", k.errorPart);
    ASSERT_GE(error, 0) << "no Lua Error line holding \"" << k.errorPart << "\"";
    EXPECT_EQ(log[error].type, "Error");
    EXPECT_GT(error, IndexOf(log, "Running Start Scripts"));
    if (k.ranBefore) {
      int before = IndexOf(log, k.ranBefore);
      EXPECT_GE(before, 0);
      EXPECT_LT(before, error);
    }
    EXPECT_EQ(IndexOf(log, k.neverRuns), -1);
    EXPECT_EQ(FirstOutOfOrder(log, {log[error].message, kLoopStart, "Control Loop Terminated", "Shutting Down Drevs"}),
              "");
    EXPECT_NE(fresh.Windows().FirstShown(ProgramRun::kMainTitle), 0u);
  }
}

// Without a readable configuration the program reports it and ends with an error code, without a
// dialog waiting for an answer and without opening its main window.
struct BadConfig {
  const char* what;
  const char* text;  // null: no config.xml at all
  const char* report;
};

const BadConfig kBadConfigs[] = {
    {"missing", nullptr, "Error Opening XML File, Filename: config.xml"},
    {"cut short", "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\">\n\t<EngineConfig>\n\t\t<string name=\"MotD\">Hi",
     "In file config.xml"},
    {"another element", "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\">\n\t<Settings>\n\t</Settings>\n</Stream>",
     "In file config.xml"},
};

TEST_F(ProgramRunTest, UnreadableConfigIsReportedAndEndsWithAnErrorCode) {
  for (const BadConfig& k : kBadConfigs) {
    SCOPED_TRACE(k.what);
    ProgramRun fresh;
    ASSERT_TRUE(Prepared(fresh));
    if (k.text) {
      fresh.WriteFile("config.xml", k.text);
    } else {
      fresh.RemoveFile("config.xml");
    }
    RunResult r = fresh.Run(false);
    ASSERT_FALSE(r.timedOut) << "waited for an answer or kept running";
    EXPECT_NE(r.exitCode, 0);
    EXPECT_GT(r.exitCode, 0) << "ended by a signal";
    EXPECT_NE(r.stderrText.find("DREV Error"), std::string::npos) << r.stderrText;
    EXPECT_NE(r.stderrText.find(k.report), std::string::npos) << r.stderrText;
    EXPECT_EQ(fresh.Windows().FirstShown(ProgramRun::kMainTitle), 0u);
    EXPECT_FALSE(fresh.LogExists()) << "the engine started without its configuration";
  }
}

}  // namespace

namespace {

// Logs random draws from the start-up script and from each turn, with the clocks, then exits.
const char* kDrawScript =
    "D.Mes('draws ' .. math.random(1000) .. ' ' .. math.random(1000) .. ' ' .. math.random())\n"
    "turns = 0\n"
    "function DUpdate()\n"
    "  turns = turns + 1\n"
    "  D.Mes(string.format('turn %d core %.3f game %.3f dt %.3f draw %d', turns, CoreTime, GameTime,\n"
    "                      GameTimeDiff, math.random(100)))\n"
    "  if turns == 30 then D.exit() end\n"
    "end\n";

// The log after its header (which holds the start time and the machine), times included.
std::string Entries(const std::string& text) {
  size_t at = text.find("</LogHeader>");
  return at == std::string::npos ? std::string() : text.substr(at);
}

}  // namespace

// Under a fixed seed and a fixed time step two runs of the same script write the same log,
// entry times included; another seed draws other numbers.
TEST_F(ProgramRunTest, FixedSeedAndStepRepeatTheRunExactly) {
  struct Outcome {
    std::string entries;
    std::vector<LogEntry> log;
  };
  auto runWith = [this](const char* seed, Outcome* out) {
    ProgramRun r;
    ASSERT_TRUE(Prepared(r));
    r.WriteConfig(640, 480, motd);
    r.WriteFile("Scripts/Startup.lua", kDrawScript);
    r.SetEnvironment("DREV_RANDOM_SEED", seed);
    r.SetEnvironment("DREV_FIXED_STEP_MS", "10");
    RunResult result = r.Run(false);
    ASSERT_FALSE(result.timedOut) << result.stderrText;
    ASSERT_EQ(result.exitCode, 0) << result.stderrText;
    out->entries = Entries(r.LogText());
    out->log = r.LogEntries();
  };
  Outcome first, second, other;
  runWith("1234", &first);
  runWith("1234", &second);
  runWith("99", &other);
  ASSERT_FALSE(first.entries.empty());
  EXPECT_EQ(first.entries, second.entries);
  // Each turn is one step of game and real time; start-up takes none. The script sees the
  // real time of the end of the turn before.
  EXPECT_NE(IndexWith(first.log, "turn 3 core 0.020 game 0.030 dt 0.010 draw ", ""), -1);
  EXPECT_NE(IndexWith(first.log, "turn 30 core 0.290 game 0.300 dt 0.010 draw ", ""), -1);
  int draws = IndexWith(first.log, "draws ", "");
  int otherDraws = IndexWith(other.log, "draws ", "");
  ASSERT_NE(draws, -1);
  ASSERT_NE(otherDraws, -1);
  EXPECT_NE(first.log[draws].message, other.log[otherDraws].message);
}
