// The logic drev: what it publishes to Lua after Init and each turn, the game time text, the
// level start sequence with and without its scripts, and the settings' speech switch.
#include <vector>

#include "DREV/base/Files.h"
#include "DREV/base/GameClock.h"
#include "DREV/console/Console.h"
#include "DREV/console/FreeCommand.h"
#include "DREV/script/ScriptSystem.h"
#include "GameTestSupport.h"
#include "common/HeightMapFixture.h"
#include "common/TempDir.h"
#include "game/LogicDrev.h"
#include "game/core/DataController.h"

using namespace DREV;
using namespace gametest;

namespace {

// Holds what the Lua chunks report, in call order. It is a function-local static because the
// reporting command is a free function that outlives each fixture, so SetUp has to empty it before
// a test counts its entries.
std::vector<std::string>& Reports() {
  static std::vector<std::string> r;
  return r;
}
void GameTestReport(std::string text) { Reports().push_back(text); }

class LogicDrevTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // The console outlives the test, so the command is added once and then shared by every later
    // test.
    Console::Instance().AddCommandOnce("GameTestReport", MakeCommand(&GameTestReport), "");
    Reports().clear();
    // From here relative paths resolve in the temp folder, which is why the logic data file below
    // is given by its full source path.
    folder = std::make_unique<drevtest::InFolder>(dir.Path());
    ScriptSystem::Instance().Init();
    drev.SetGameClock(&clock);
    drev.SetLogicDataFile(std::string(DREV_SOURCE_DIR) + "/data/Config/LogicData.xml");
    drev.RegisterTypes();
    drev.Init();
  }
  // Undoes SetUp in reverse: the drev shuts down while the script system is still open, and the
  // cogs are cleared last.
  void TearDown() override {
    drev.Shutdown();
    ScriptSystem::Instance().Close();
    folder.reset();
    GameFixture::TearDown();
  }
  void Write(const std::string& name, const std::string& text) {
    // An ofstream does not create folders, so a name such as Scripts/Levels/Test.lua needs its
    // parents made first.
    std::filesystem::create_directories(std::filesystem::path(dir.File(name)).parent_path());
    std::ofstream(dir.File(name)) << text;
  }
  // Runs text as a script file, overwriting the previous chunk. A false result means that the
  // chunk did not run through, so callers assert on it before reading Reports().
  bool Lua(const std::string& text) {
    Write("chunk.lua", text);
    return ScriptSystem::Instance().RunFile("chunk.lua");
  }
  drevtest::TempDir dir;
  std::unique_ptr<drevtest::InFolder> folder;
  GameClock clock;
  LogicDrev drev;
};

TEST_F(LogicDrevTest, AfterInitTheGameIsNotPlayingAndEachTurnPublishesTheCounters) {
  drev.Update();
  ASSERT_TRUE(
      Lua("D.GameTestReport(string.format('%d %s %d %d %d %d %d %d %d', GameState, tostring(LevelActive), "
          "NumZorblins, Kills, Points, InLevel, QuitLevel, Victory, Defeat))"));
  DataController* dc = drev.GetDataController();
  ASSERT_NE(dc, nullptr);
  dc->ZorblinBorn();
  dc->ZorblinBorn();
  dc->ZorblinKilled(0, 5, 2);
  Console::Instance().Execute("SetGameState 0");
  Console::Instance().Execute("SetPoints 40");
  // The Lua globals are refreshed by Update, so without this turn the second chunk would still
  // print the first turn's values.
  drev.Update();
  ASSERT_TRUE(
      Lua("D.GameTestReport(string.format('%d %s %d %d %d', GameState, tostring(LevelActive), NumZorblins, "
          "Kills, Points))"));
  ASSERT_EQ(Reports().size(), 2u);
  // The last four numbers are the state constants InLevel 0, QuitLevel 1, Victory 2 and Defeat 3,
  // so the leading 1 is QuitLevel.
  EXPECT_EQ(Reports()[0], "1 false 0 0 0 0 1 2 3");
  EXPECT_EQ(Reports()[1], "0 true 1 1 40");  // SetPoints replaces the 5 the kill earned
  EXPECT_EQ(dc->trapInfoMap.size(), 16u);    // read from the logic data file
}

TEST_F(LogicDrevTest, ScriptsReachTheRuleCommands) {
  ASSERT_TRUE(
      Lua("D.SetPoints(10) D.EarnPoints(12) D.SetMaxKills(30) D.SetZorSpeed(2.5) D.SetCursorActive(true) "
          "D.GameTestReport(tostring(D.IsCursorActive()))"));
  DataController* dc = drev.GetDataController();
  EXPECT_EQ(dc->GetCredits(), 22);
  // Only EarnPoints counts as earned: credits are 10 + 12 = 22, while the 10 that was set stays
  // out of this total.
  EXPECT_EQ(dc->pointsEarned, 12);
  EXPECT_EQ(dc->GetKillTarget(), 30);
  EXPECT_FLOAT_EQ(dc->GetBaseSpeed(), 2.5f);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "true");
}

TEST_F(LogicDrevTest, GameTimeIsWrittenAsHoursMinutesSeconds) {
  // 3725.9 s is 1 h (3600) + 2 min (120) + 5.9 s. The fraction is dropped and the hours are not
  // padded, while negative time and NaN read as zero.
  std::pair<double, const char*> cases[] = {{0, "0:00:00"},      {59, "0:00:59"}, {3725.9, "1:02:05"},
                                            {36000, "10:00:00"}, {-4, "0:00:00"}, {NAN, "0:00:00"}};
  for (auto [seconds, text] : cases) EXPECT_EQ(LogicDrev::FormatGameTime(seconds), text) << seconds;
  clock.mGameSeconds = 61.5;
  EXPECT_EQ(drev.GetGameTimeString(), "0:01:01");
}

TEST_F(LogicDrevTest, StartingALevelRunsTheDefaultsThenTheLevelScript) {
  Write("Scripts/DefaultLevelConfig.lua", "D.GameTestReport('defaults ' .. GameState)");
  Write("Scripts/Levels/Test.lua", "D.GameTestReport('level') D.SetGameState(InLevel)");
  DataController* dc = drev.GetDataController();
  dc->SetCredits(99);
  dc->SetGameState(3);
  clock.mGameSeconds = 30;
  // Publishes state 3 to Lua, which gives the defaults script an old value to report.
  drev.Update();
  LogSpy log;
  drev.LogicCreateLevel("Scripts/Levels/Test.lua");
  ASSERT_EQ(Reports().size(), 2u);
  EXPECT_EQ(Reports()[0], "defaults 3");  // the published value: the scripts run before the next turn
  EXPECT_EQ(Reports()[1], "level");
  EXPECT_EQ(dc->GetCredits(), 0);
  // The level script set this through InLevel; the start sequence alone leaves another state, as
  // the test of a missing script shows.
  EXPECT_EQ(dc->GetGameState(), 0);
  EXPECT_EQ(clock.GameSeconds(), 0);
  for (const char* entry : {"Starting Level: Scripts/Levels/Test.lua", "Reseting Level Data",
                            "Loading Level Awesomeness", "Done Loading"}) {
    EXPECT_EQ(log.CountContaining(entry), 1) << entry;
  }
}

TEST_F(LogicDrevTest, AMissingLevelScriptStillRunsTheWholeSequence) {
  LogSpy log;
  drev.LogicCreateLevel("Scripts/Levels/None.lua");
  EXPECT_EQ(log.CountContaining("Done Loading"), 1);
  // With no script to enter the level, the state stays at 1, QuitLevel.
  EXPECT_EQ(drev.GetDataController()->GetGameState(), 1);
}

TEST_F(LogicDrevTest, StartingALevelClearsTheObjectsOfTheOldOne) {
  MakeLevel();
  MakeComposer("tower", {COMP_TILECOMP}, "tower");
  Cog* tower = CogManager::Instance().CreateAt("tower", {54, 0, 55});
  ASSERT_TRUE(TilesOf(tower)->IsPlaced());
  drev.LogicCreateLevel("Scripts/Levels/None.lua");
  // The tiles are released at once, but the cog itself lives until DestroyQueued, so the tower
  // pointer may be read here and not after that call.
  EXPECT_FALSE(TilesOf(tower)->IsPlaced());
  // Tile 4, 5 is the tower's position 54, 55 less the map offset of 50.
  EXPECT_TRUE(TileMap::Current()->IsAreaFree(4, 5, 2, 2));
  CogManager::Instance().DestroyQueued();
  EXPECT_TRUE(CogManager::Instance().GetGroupCogs("tower").empty());
}

TEST_F(LogicDrevTest, TheSpeechSwitchTravelsWithTheSettings) {
  // The order matters: the loop ends on true, so the console command below has a value to change.
  for (bool speech : {false, true}) {
    rConfig settings;
    settings.ZorblinSpeech = speech;
    drev.ChangeSettings(settings);
    EXPECT_EQ(drev.GetSettings().ZorblinSpeech, speech);
  }
  Console::Instance().Execute("ZorblinSpeech false");
  EXPECT_FALSE(drev.GetSettings().ZorblinSpeech);
}

TEST_F(LogicDrevTest, ARestartRebuildsTheControllerAndTheCommandsFollowIt) {
  drev.Shutdown();
  // A second shutdown must be harmless; TearDown also adds one more after the restart.
  drev.Shutdown();
  EXPECT_EQ(drev.GetDataController(), nullptr);
  Console::Instance().Execute("SetMaxKills 9");  // reaches nothing, harms nothing
  drev.RegisterTypes();
  drev.Init();
  Console::Instance().Execute("SetMaxKills 9");
  // The target arrives in the new controller, so the command looks up the current one instead of
  // keeping a pointer to the one that was destroyed.
  EXPECT_EQ(drev.GetDataController()->GetKillTarget(), 9);
}

TEST_F(LogicDrevTest, SaveLevelWritesTheCurrentMap) {
  MakeLevel();
  // The name carries no extension; the save adds .xml and .bin and, being relative, lands in the
  // temp folder.
  Console::Instance().Execute("SaveLevel saved");
  EXPECT_TRUE(FileExists("saved.xml"));
  EXPECT_TRUE(FileExists("saved.bin"));
}

// GenMap reshapes the active map and writes it out; with no map it does nothing.
TEST_F(LogicDrevTest, GenMapWritesTheActiveMapAsABitmap) {
  Console::Instance().Execute("GenMap");
  // The temp folder starts empty, so no bitmap from another run can be mistaken for output here.
  EXPECT_FALSE(FileExists("HMapOutput.bmp"));
  // The map is active only while this object lives, so it must stay in scope across the second
  // GenMap.
  drevtest::ActiveHeightMap level(17, 17, 4.0f, [](int c, int r) { return c + r; });
  Console::Instance().Execute("GenMap");
  EXPECT_TRUE(FileExists("HMapOutput.bmp"));
}

}  // namespace
