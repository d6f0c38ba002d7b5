// A whole-program run with settings files of an older version (Config/Graphics.xml without its
// "MultiSample" line, Config/AudioConfig.xml with a field renamed, one dropped and one it no longer
// has): the program starts, the start window comes up and starts a level, each file is reported
// once, the values they hold are used, the program ends with 0 and the files are left as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramRun.h"

using e2e::LogEntry;
using e2e::ProgramRun;
using e2e::RunResult;

namespace {

// The game's own start-up runs first (copied under another name), then this driver's turns.
const char* kDriver = R"(
dofile("Scripts/GameStartup.lua")
local gameUpdate = DUpdate
local turns = 0
local function Say(text) D.Mes("settings run: " .. text) end
function DUpdate()
  gameUpdate()
  turns = turns + 1
  if turns == 5 then
    Say("menu window " .. MainMenu.GetCurrentWindow() .. " sound " .. D.GetSoundVolume() .. " music " ..
      D.GetMusicVolume())
    StartGame()
  end
  if turns == 25 then
    Say("level " .. tostring(D.GetCogName("Level").IsValid()) .. " tower " ..
      tostring(D.GetCogName("Tower").IsValid()) .. " state " .. GameState)
    D.exit()
  end
end
)";

std::string Without(std::string text, const std::string& field) {
  const size_t at = text.find("name=\"" + field + "\"");
  if (at == std::string::npos) return text;
  const size_t begin = text.rfind('\n', at) + 1;
  text.erase(begin, text.find('\n', at) + 1 - begin);
  return text;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

bool Said(const std::vector<LogEntry>& log, const std::string& line) {
  for (const LogEntry& e : log)
    if (e.message == "settings run: " + line) return true;
  return false;
}

std::string SaidWith(const std::vector<LogEntry>& log, const std::string& prefix) {
  for (const LogEntry& e : log)
    if (e.message.rfind("settings run: " + prefix, 0) == 0) return e.message;
  return "";
}

// The sanitizer build runs the same fixed turns several times slower.
constexpr double kTimeout = 600.0;

}  // namespace

TEST(OlderSettingsRun, OlderSettingsFilesAreReportedAndTheGameStartsWithWhatTheyHold) {
  ProgramRun run;
  std::string why;
  if (!run.Prepare(&why)) GTEST_SKIP() << why;
  run.WriteConfig(400, 300, "settings run");
  run.SetEnvironment("DREV_RANDOM_SEED", "29");
  run.SetEnvironment("DREV_FIXED_STEP_MS", "100");
  run.WriteFile("Scripts/GameStartup.lua", run.ReadFile("Scripts/Startup.lua"));
  run.WriteFile("Scripts/Startup.lua", kDriver);

  const std::string graphics = Without(run.ReadFile("Config/Graphics.xml"), "MultiSample");
  std::string audio = run.ReadFile("Config/AudioConfig.xml");
  ASSERT_NE(audio.find("<int name=\"SoundVolume\">200</int>"), std::string::npos);
  audio = Replaced(audio, "<int name=\"SoundVolume\">200</int>", "<int name=\"SoundVolume\">99</int>");
  audio = Replaced(audio, "name=\"MusicVolume\">128<", "name=\"MusicLevel\">40<");
  audio = Without(audio, "musicPaused");
  audio = Replaced(audio, "\t\t<int name=\"DriverNum\">",
                   "\t\t<bool name=\"UseEax\">true</bool>\n\t\t<int name=\"DriverNum\">");
  run.WriteFile("Config/Graphics.xml", graphics);
  run.WriteFile("Config/AudioConfig.xml", audio);

  RunResult result = run.Run(false, kTimeout);
  ASSERT_FALSE(result.timedOut) << result.stderrText;
  EXPECT_EQ(result.exitCode, 0) << result.stderrText;
  EXPECT_EQ(result.stderrText.find("XML File is not correct"), std::string::npos) << result.stderrText;

  const std::vector<LogEntry> log = run.LogEntries();
  bool started = false;
  for (const LogEntry& e : log) started = started || e.message == "Base Zorblins: engine started";
  EXPECT_TRUE(started);
  // The sound volume the old file holds is used; the renamed music volume keeps its default.
  EXPECT_TRUE(Said(log, "menu window StartWindow sound 99 music 128")) << SaidWith(log, "menu");
  EXPECT_TRUE(Said(log, "level true tower true state 0")) << SaidWith(log, "level");

  std::vector<std::string> settingsErrors, otherErrors;
  for (const LogEntry& e : log) {
    if (e.type != "Error") continue;
    (e.message.rfind("Settings file ", 0) == 0 ? settingsErrors : otherErrors).push_back(e.message);
  }
  const std::string tail = ". Those settings keep their values, the rest are read; the file is left as it is";
  EXPECT_EQ(settingsErrors,
            (std::vector<std::string>{
                "Settings file Config/AudioConfig.xml is from another version: MusicVolume is missing; musicPaused is "
                "missing; UseEax is not known here; MusicLevel is not known here" +
                    tail,
                "Settings file Config\\Graphics.xml is from another version: MultiSample is missing" + tail}));
  EXPECT_EQ(otherErrors, std::vector<std::string>{});

  EXPECT_EQ(run.ReadFile("Config/Graphics.xml"), graphics);
  EXPECT_EQ(run.ReadFile("Config/AudioConfig.xml"), audio);
}
