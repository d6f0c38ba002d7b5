// Whole-program runs of the menus on the shipped start-up: a level started from the start window,
// restarted from the in-game menu, played, left for the start window and started again leaves
// exactly the cogs of the first time at each step, and the next level after a victory is found by
// its names; levels that cannot come up (missing, damaged, failing scripts) are reported, the
// start window comes back and starts a good level, and the player's settings stay. The settings
// window's run with the real mouse is in gl/.
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"

using e2e::LogEntry;
using e2e::ProgramRun;
using e2e::RunResult;

namespace {

// The game's own start-up runs first (copied under another name), then the driver below; the
// driver's turn runs inside the game's update, which the level's rules keep.
const char* kDriverHead = R"(
dofile("Scripts/GameStartup.lua")
local gameUpdate = DUpdate
turns = 0
local function Say(text) D.Mes("menu run: " .. text) end
-- Every cog by its composition and name, between two marks.
local function Census(name)
  Say("census " .. name)
  D.dis()
  Say("census end")
end
local function Names()
  local out = ""
  for _, n in ipairs({"Level", "Tower", "HUD", "Cursor", "Camera"}) do
    out = out .. " " .. n .. " " .. tostring(D.GetCogName(n).IsValid())
  end
  return out
end
)";

const char* kDriverTail = R"(
function DUpdate()
  gameUpdate()
  turns = turns + 1
  Step(turns)
end
)";

// Start; with the first wave (sent 25 s into level 1) on its parachutes, a Pit bought and a bomb's
// explosion, the in-game menu and Restart; play until the first wave comes down again, back to the
// start window, start again; won, the game-over window's next level. 100 ms a turn.
const char* kCycle = R"(
function Step(t)
  if t == 5 then Census("menu"); StartGame() end
  if t == 20 then Census("level") end
  if t == 285 then
    Say("bought " .. tostring(D.AttemptTrapDrop("Pit", Vector3(256, 0, 300), Vector3(1, 0, 0))))
    D.DropBomb(Vector3(256, 0, 340))
  end
  if t == 288 then Census("playing"); OpenInGame() end
  if t == 290 then Say("menu open paused " .. tostring(D.IsPaused())); RestartLevel() end
  if t == 305 then
    Census("restarted")
    Say("restarted paused " .. tostring(D.IsPaused()) .. Names())
    -- Esc's request opens the menu only when the restart hid it.
    MainMenu.OpenInGameMenuRequest()
    Say("request paused " .. tostring(D.IsPaused()))
    ResumeGame()
  end
  if t == 570 then Say("played zorblins " .. NumZorblins .. " state " .. GameState); QuitToMenu() end
  if t == 575 then Census("menu again"); Say("window " .. MainMenu.GetCurrentWindow() .. Names()); StartGame() end
  if t == 590 then Census("level again"); Say("again" .. Names()); D.Win() end
  if t == 595 then StartNextLevel() end
  if t == 610 then Say("next" .. Names() .. " state " .. GameState); D.exit() end
end
)";

struct Outcome {
  RunResult result;
  std::vector<LogEntry> entries;
  std::vector<std::string> said;
  std::vector<std::string> errors;
  std::map<std::string, std::map<std::string, int>> census;  // census name -> "Type Name" -> count
};

Outcome Collect(ProgramRun& run, RunResult result) {
  Outcome o;
  o.result = result;
  o.entries = run.LogEntries();
  static const std::regex cog(R"(cog: \d+ Type: (\S+)( Name: (\S+))?)");
  const std::string tag = "menu run: ";
  std::string census;
  for (const LogEntry& e : o.entries) {
    if (e.type == "Error") o.errors.push_back(e.message);
    if (e.message.rfind(tag, 0) == 0) {
      const std::string said = e.message.substr(tag.size());
      o.said.push_back(said);
      if (said == "census end")
        census.clear();
      else if (said.rfind("census ", 0) == 0) {
        census = said.substr(7);
        o.census[census];
      }
      continue;
    }
    std::smatch m;
    if (!census.empty() && std::regex_search(e.message, m, cog)) ++o.census[census][m[1].str() + " " + m[3].str()];
  }
  return o;
}

void PrepareGame(ProgramRun& run, const std::string& step) {
  run.WriteConfig(400, 300, "menu run");
  run.SetEnvironment("DREV_RANDOM_SEED", "29");
  run.SetEnvironment("DREV_FIXED_STEP_MS", "100");
  run.WriteFile("Scripts/GameStartup.lua", run.ReadFile("Scripts/Startup.lua"));
  run.WriteFile("Scripts/Startup.lua", std::string(kDriverHead) + step + kDriverTail);
}

bool Said(const Outcome& o, const std::string& line) {
  for (const std::string& s : o.said)
    if (s == line) return true;
  return false;
}

std::string Line(const Outcome& o, const std::string& prefix) {
  for (const std::string& s : o.said)
    if (s.rfind(prefix, 0) == 0) return s;
  return "";
}

int Count(const std::map<std::string, int>& census, const std::string& key) {
  auto it = census.find(key);
  return it == census.end() ? 0 : it->second;
}

// The sanitizer build runs the same fixed turns several times slower.
constexpr double kTimeout = 600.0;

TEST(MenuRun, RestartAndReturnToTheMenuLeaveExactlyTheCogsOfTheFirstTime) {
  ProgramRun run;
  std::string why;
  if (!run.Prepare(&why)) GTEST_SKIP() << why;
  PrepareGame(run, kCycle);
  Outcome o = Collect(run, run.Run(false, kTimeout));
  ASSERT_FALSE(o.result.timedOut) << o.result.stderrText;
  EXPECT_EQ(o.result.exitCode, 0) << o.result.stderrText;
  for (const std::string& e : o.errors) ADD_FAILURE() << "error entry: " << e;

  const auto& menu = o.census["menu"];
  const auto& level = o.census["level"];
  EXPECT_EQ(Count(menu, "MenuBase MainMenu"), 1);
  EXPECT_EQ(Count(level, "TerrainLevel Level"), 1);
  EXPECT_EQ(Count(level, "TowerBase Tower"), 1);
  EXPECT_EQ(Count(level, "HUDBase HUD"), 1);
  EXPECT_EQ(Count(level, "HandBase Cursor"), 1);
  EXPECT_EQ(Count(level, "CameraBase Camera"), 1);
  EXPECT_GE(Count(level, "DoodadBase "), 30);
  // What the restart has to take away.
  const auto& playing = o.census["playing"];
  EXPECT_GT(Count(playing, "Zorblin "), 0);
  EXPECT_EQ(Count(playing, "TrapBase "), 1);
  EXPECT_EQ(Count(playing, "ExplosionBase "), 1) << "the bomb's explosion";
  EXPECT_TRUE(Said(o, "bought true"));
  EXPECT_EQ(o.census["restarted"], level) << "the restart left a cog of the old level or lost one";
  EXPECT_EQ(o.census["menu again"], menu) << "the level left a cog behind on the way to the menu";
  EXPECT_EQ(o.census["level again"], level);

  EXPECT_TRUE(Said(o, "menu open paused true"));
  EXPECT_TRUE(Said(o, "restarted paused false Level true Tower true HUD true Cursor true Camera true"))
      << "the restarted level's cogs are found by their names";
  EXPECT_TRUE(Said(o, "request paused true")) << "the restart hid the in-game menu";
  const std::string played = Line(o, "played ");
  EXPECT_EQ(played.find("played zorblins 0 "), std::string::npos) << "the first wave came down: " << played;
  EXPECT_NE(played.find(" state 0"), std::string::npos) << played;
  EXPECT_TRUE(Said(o, "window StartWindow Level false Tower false HUD false Cursor false Camera false"));
  EXPECT_TRUE(Said(o, "again Level true Tower true HUD true Cursor true Camera true"));
  EXPECT_TRUE(Said(o, "next Level true Tower true HUD true Cursor true Camera true state 0"))
      << "the next level's cogs are found by their names: " << Line(o, "next");
  bool second = false;
  for (const LogEntry& e : o.entries) second |= e.message == "Starting Level: Scripts/Levels/Level2.lua";
  EXPECT_TRUE(second);
}

// Levels that cannot come up: the start window comes back with nothing of them left, the error is
// in the log, the player's settings stay, and a good level starts from there.
struct BadLevel {
  const char* name;
  const char* script;    // what the start asks for
  const char* file;      // a file of the data folder to break ("" for none)
  const char* contents;  // what it is replaced with; null removes it
  const char* cause;     // the error entry naming the cause ("" when only the menu's own)
};

const BadLevel kBadLevels[] = {
    {"MissingScript", "Scripts/Levels/Level9.lua", "", nullptr, "Lua Error: cannot open Scripts/Levels/Level9.lua"},
    {"ScriptSyntaxError", "Scripts/Levels/Level1.lua", "Scripts/Levels/Level1.lua",
     "D.Create(\"Data/Maps/Level1.xml\")\nWaves.Start({\n", "Lua Error: Scripts/Levels/Level1.lua:"},
    {"ScriptRuntimeError", "Scripts/Levels/Level1.lua", "Scripts/Levels/Level1.lua",
     "D.Create(\"Data/Maps/Level1.xml\")\nD.Create(\"Data/Camera.xml\")\nlocal broken = nil\nbroken.Start()\n",
     "Lua Error: Scripts/Levels/Level1.lua:4:"},
    {"DamagedLevelCog", "Scripts/Levels/Level1.lua", "Data/Maps/Level1.xml",
     "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\">\n\t<cog CogID=\"TerrainLevel\">\n\t\t<comp name=",
     "XML File is damaged: Data/Maps/Level1.xml"},
    {"MissingLevelCog", "Scripts/Levels/Level1.lua", "Data/Maps/Level1.xml", nullptr, "Data/Maps/Level1.xml"},
    {"LevelListNotABinaryStream", "Scripts/Levels/Level1.lua", "Data/Maps/Level1.bin", "this is no level list",
     "Level file is not a binary stream: Data/Maps/Level1.bin"},
    {"LevelListCutShort", "Scripts/Levels/Level1.lua", "Data/Maps/Level1.bin", "CUT",
     "Level file truncated or malformed: Data/Maps/Level1.bin"},
    {"MissingLevelList", "Scripts/Levels/Level1.lua", "Data/Maps/Level1.bin", nullptr, ""},
};

class MenuBadLevel : public ::testing::TestWithParam<BadLevel> {};

TEST_P(MenuBadLevel, IsReportedAndTheStartWindowComesBackAndStartsAGoodLevel) {
  const BadLevel& c = GetParam();
  ProgramRun run;
  std::string why;
  if (!run.Prepare(&why)) GTEST_SKIP() << why;
  std::string file = c.file;
  if (!file.empty()) {
    if (!c.contents) {
      run.RemoveFile(file);
    } else if (std::string(c.contents) == "CUT") {
      // The tower's record and the first trees, then nothing: no tile flags.
      run.WriteFile(file, run.ReadFile(file).substr(0, 300));
    } else {
      run.WriteFile(file, c.contents);
    }
  }
  // The player's settings before the start; the second level is the good one.
  std::string step = R"(
function Step(t)
  if t == 5 then
    Census("menu")
    local s = D.GetSettings()
    s.ZorblinSpeech = false
    s.Shadows = false
    D.ChangeSettings(s)
    D.SetMusicVolume(77)
    D.SetSoundVolume(99)
    BeginLevel("SCRIPT")
  end
  if t == 20 then
    Census("after")
    local s = D.GetSettings()
    Say("after window " .. MainMenu.GetCurrentWindow() .. " state " .. GameState .. " speech " ..
      tostring(s.ZorblinSpeech) .. " shadows " .. tostring(s.Shadows) .. " music " .. D.GetMusicVolume() ..
      " sound " .. D.GetSoundVolume())
    BeginLevel("Scripts/Levels/Level2.lua")
  end
  if t == 35 then Say("good" .. Names() .. " state " .. GameState .. " speech " .. tostring(D.GetSettings().ZorblinSpeech)) end
  if t == 36 then D.exit() end
end
)";
  step.replace(step.find("SCRIPT"), 6, c.script);
  PrepareGame(run, step);
  Outcome o = Collect(run, run.Run(false, kTimeout));
  ASSERT_FALSE(o.result.timedOut) << o.result.stderrText;
  EXPECT_EQ(o.result.exitCode, 0) << o.result.stderrText;

  // The cause, then the menu's own entry, and nothing else.
  std::vector<std::string> expected;
  if (*c.cause) expected.push_back(c.cause);
  expected.push_back(std::string("Lua Error: Level not started: ") + c.script + "; back to the start window");
  size_t next = 0;
  for (const std::string& e : o.errors) {
    if (next < expected.size() && e.find(expected[next]) != std::string::npos) ++next;
  }
  EXPECT_EQ(next, expected.size()) << "missing error entry: " << (next < expected.size() ? expected[next] : "");
  for (const std::string& e : o.errors) {
    const bool known = e.find(c.file[0] ? c.file : c.script) != std::string::npos ||
                       e.find("Level not started") != std::string::npos ||
                       e.find("Failed to Create") != std::string::npos;
    EXPECT_TRUE(known) << "unexpected error entry: " << e;
  }

  EXPECT_EQ(o.census["after"], o.census["menu"]) << "the level that did not come up left cogs behind";
  EXPECT_TRUE(Said(o, "after window StartWindow state 1 speech false shadows false music 77 sound 99"))
      << Line(o, "after ");
  EXPECT_TRUE(Said(o, "good Level true Tower true HUD true Cursor true Camera true state 0 speech false"))
      << Line(o, "good");
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuBadLevel, ::testing::ValuesIn(kBadLevels),
                         [](const ::testing::TestParamInfo<BadLevel>& info) { return std::string(info.param.name); });

}  // namespace
