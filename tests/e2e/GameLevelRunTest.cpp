// The whole program with the game: the start-up script starts the test level (and the arena)
// through its scripts, lets it run for some turns, saves it under another name and ends; the
// saved level cog and binary list equal the shipped ones (but for the name of the list file).
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "ProgramRun.h"

using e2e::LogEntry;
using e2e::ProgramRun;
using e2e::RunResult;

namespace {

const char* kStartupOf = R"(
turns = 0
function DUpdate()
  turns = turns + 1
  if turns == 30 then
    local level = D.GetCogName("Level")
    D.Mes("level run: state " .. GameState .. " active " .. tostring(LevelActive))
    level.SaveLevelFile("Data/Maps/Saved")
    D.exit()
  end
  if CoreTime > 30 then D.exit() end
end
D.LogicCreateLevel("Scripts/Levels/LEVEL.lua")
)";

void RunLevel(const std::string& level) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ProgramRun run;
  std::string why;
  ASSERT_TRUE(run.Prepare(&why)) << why;
  run.WriteConfig(320, 240, "level run");
  std::string startup = kStartupOf;
  startup.replace(startup.find("LEVEL"), 5, level);
  run.WriteFile("Scripts/Startup.lua", startup);
  RunResult r = run.Run(false, 45.0);
  ASSERT_FALSE(r.timedOut) << r.stderrText;
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  bool ran = false, started = false, done = false;
  for (const LogEntry& e : run.LogEntries()) {
    if (e.message == "level run: state 0 active true") ran = true;
    if (e.message == "Starting Level: Scripts/Levels/" + level + ".lua") started = true;
    if (e.message == "Done Loading") done = true;
    // The sun's clock comes with the sky; until then the default level config's call to it is
    // the one error a level start logs.
    if (e.message.find("SetLightTime") == std::string::npos) { EXPECT_NE(e.type, "Error") << e.message; }
  }
  EXPECT_TRUE(started);
  EXPECT_TRUE(done);
  EXPECT_TRUE(ran);
  const std::string bin = run.ReadFile("Data/Maps/" + level + ".bin");
  ASSERT_FALSE(bin.empty());
  EXPECT_EQ(run.ReadFile("Data/Maps/Saved.bin"), bin);
  std::string xml = run.ReadFile("Data/Maps/" + level + ".xml");
  ASSERT_FALSE(xml.empty());
  const std::string from = "Data/Maps/" + level + ".bin", to = "Data/Maps/Saved.bin";
  xml.replace(xml.find(from), from.size(), to);
  EXPECT_EQ(run.ReadFile("Data/Maps/Saved.xml"), xml);
}

TEST(GameLevelRunTest, TheTestLevelLoadsThroughItsScriptsAndSavesToTheSameFiles) { RunLevel("TestLevel"); }

TEST(GameLevelRunTest, TheArenaLoadsThroughItsScriptsAndSavesToTheSameFiles) { RunLevel("Arena"); }

}  // namespace
