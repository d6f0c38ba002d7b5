// The developer commands, typed on the console line in the arena.
#include <filesystem>
#include <fstream>

#include "DREV/base/GameClock.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
#include "DREV/engine/CoreEngine.h"
#include "PlayerTestSupport.h"
#include "PlayerWorld.h"
#include "game/LogicDrev.h"
#include "game/core/DataController.h"
#include "game/player/DevCommands.h"
#include "game/tiles/TileMap.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/scene/Camera.h"

namespace gametest {
namespace {

using DREV::Vector3;

// Types command lines into the console as a developer would and checks what they did to the arena:
// credits, game state, cog groups, clock, camera and files on disk. Run executes a line and steps
// one turn, so each check sees the world after the command has taken effect. A few tests call the
// command's function directly where its return value matters. The table test rebuilds the world
// between its rows, so there a row never sees what an earlier one changed.
class DevCommandsTest : public PlayerArena {
 public:
  // What the table's rows reach.
  using PlayerArena::Credits;
  using PlayerArena::Data;
  using PlayerArena::GameState;
  using PlayerArena::LiveZorblins;
  using PlayerArena::Named;
  void Run(const std::string& line) {
    DREV::Console::Instance().Execute(line);
    StepTurns(1);
  }
  // Writes a point the way the console takes it, the word vector and three numbers. std::to_string
  // gives six decimals and no exponent, so 0.5 becomes 0.500000.
  static std::string V(const Vector3& p) {
    return "vector " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
  }
  size_t Group(const char* g) { return DREV::CogManager::Instance().GetGroupCogs(g).size(); }
  DREV::GameClock& Clock() { return Engine()->GetGameClock(); }
};

TEST_F(DevCommandsTest, EveryCommandIsRegisteredWithItsDescription) {
  struct Row {
    const char* name;
    const char* description;
  };
  // The descriptions are compared character for character, spelling and trailing space included,
  // so a change to the registered text must be made here too.
  const Row rows[] = {{"AttemptTowerDrop", "Drops a tower"},
                      {"AttemptTrapDrop", "AttemptTrapDrop"},
                      {"DropBomb", "Drops a bomb here"},
                      {"Money", "Gives the player money."},
                      {"SetCameraPosition", "Sets the position of the active camera."},
                      {"SaveObject", "Saves ObjectName to ObjectFile: takes two strings"},
                      {"ConvertFolder", "Coverts all XML files to BIN: takes folder source & folder dest "},
                      {"edit", "'on' and 'off'"},
                      {"GetTrapCost", "Gets trap cost"},
                      {"Spawn", "spawns this zorblin at the cursor"},
                      {"Win", "Lets you win level"},
                      {"Lose", "Lets you lose level"}};
  const auto& commands = DREV::Console::Instance().Commands();
  for (const Row& r : rows) {
    std::string key = r.name;
    // The console's table is keyed in lower case: AttemptTowerDrop is found as attempttowerdrop.
    for (char& c : key) c = char(std::tolower(c));
    auto it = commands.find(key);
    // Stops the test here, since the next line would otherwise read through the end iterator.
    ASSERT_NE(it, commands.end()) << r.name;
    EXPECT_EQ(it->second.description, r.description) << r.name;
  }
}

TEST_F(DevCommandsTest, TheCommandsActAsTyped) {
  struct Row {
    const char* what;
    std::function<void(DevCommandsTest&)> run;
    std::function<bool(DevCommandsTest&)> check;
  };
  // Taken once from the first world and copied into the rows. It stays good because each rebuilt
  // arena has the same ground.
  const Vector3 free = TileGround(40, 20);
  // Each row starts with 500 credits. Money is tried from 12000 so that setting (10000) and adding
  // (22000) cannot be confused.
  const Row rows[] = {
      {"Money sets the credits, not adds", [](DevCommandsTest& t) { t.Data()->SetCredits(12000), t.Run("Money"); },
       [](DevCommandsTest& t) { return t.Credits() == 10000; }},
      {"Win", [](DevCommandsTest& t) { t.Run("Win"); },
       [](DevCommandsTest& t) { return t.GameState() == DREV::kVictory; }},
      {"Lose", [](DevCommandsTest& t) { t.Run("Lose"); },
       [](DevCommandsTest& t) { return t.GameState() == DREV::kDefeat; }},
      {"AttemptTowerDrop", [free](DevCommandsTest& t) { t.Run("AttemptTowerDrop " + V(free)); },
       [](DevCommandsTest& t) { return t.Named("Tower") != nullptr; }},
      {"AttemptTrapDrop charges",
       [free](DevCommandsTest& t) {
         // Block is registered below at a cost of 5, so a drop that is charged once leaves 500 - 5
         // = 495.
         t.Run("AttemptTrapDrop \"Block\" " + V(free) + " " + V({1, 0, 0}));
       },
       [](DevCommandsTest& t) { return t.Credits() == 495 && t.Group("traps") == 1; }},
      {"DropBomb",
       [free](DevCommandsTest& t) {
         // Dropped 20 above the ground, the bomb is still in its group when the turn after the
         // command is over.
         t.Run("DropBomb " + V(free + Vector3{0, 20, 0}));
       },
       [](DevCommandsTest& t) { return t.Group("bombs") == 1 && t.Credits() == 500; }},
      {"SetCameraPosition", [](DevCommandsTest& t) { t.Run("SetCameraPosition 200 60 210"); },
       [](DevCommandsTest& t) {
         auto* p = static_cast<DREV::Positional*>(t.Named("Camera")->GetComponent(DREV::COMP_POSITIONAL));
         // The camera may drift a little in the turn after the command, so x and z get a tolerance
         // of 1.
         return std::fabs(p->Position.x - 200) < 1 && std::fabs(p->Position.z - 210) < 1;
       }},
      {"Spawn outside edit mode does nothing", [](DevCommandsTest& t) { t.Run("Spawn \"Basic\""); },
       [](DevCommandsTest& t) { return t.LiveZorblins() == 0; }},
      {"Spawn in edit mode", [](DevCommandsTest& t) { t.Run("edit on"), t.Run("Spawn \"Basic\""); },
       [](DevCommandsTest& t) { return t.Group("zorblins") == 1; }},
      {"Spawn an unknown name", [](DevCommandsTest& t) { t.Run("edit on"), t.Run("Spawn \"Nobody\""); },
       [](DevCommandsTest& t) { return t.Group("zorblins") == 0; }},
  };
  bool first = true;
  for (const Row& r : rows) {
    // Each row in a fresh world.
    if (!first) {
      // The test framework sets up once per test, not per row, so the rows do it themselves. The
      // first row uses the world already built, and the last one is torn down by the framework.
      TearDown();
      SetUp();
    }
    first = false;
    // Has to be repeated for each row, because the trap table goes with the old world.
    AddTestTrap(*Data(), "Block", 5, 1, 1);
    r.run(*this);
    // Not an ASSERT, so a failing row does not keep the later ones from running.
    EXPECT_TRUE(r.check(*this)) << r.what;
  }
}

TEST_F(DevCommandsTest, ATowerDropTwiceInOnePlaceIsRefused) {
  const Vector3 p = TileGround(40, 20);
  // The function is called directly, because Run does not hand back whether the drop was accepted.
  EXPECT_TRUE(DREV::AttemptTowerDrop(p));
  EXPECT_FALSE(DREV::AttemptTowerDrop(p));
}

TEST_F(DevCommandsTest, EditPausesOnceAndResumesWithoutAJump) {
  StepTurns(30);
  Run("edit on");
  // The second "edit on" must not take the pause made by the first for one from before, or "edit
  // off" would leave the clock paused.
  Run("edit on");
  EXPECT_TRUE(Data()->IsEditMode());
  EXPECT_TRUE(Clock().IsPaused());
  const double t = Clock().GameSeconds();
  StepTurns(120);
  EXPECT_EQ(Clock().GameSeconds(), t);
  Run("edit off");
  EXPECT_FALSE(Clock().IsPaused());
  // Run steps one turn after resuming, so up to two turns of game time are allowed. Catching up on
  // the 120 turns spent paused would add 2 seconds and fail.
  EXPECT_NEAR(Clock().GameSeconds(), t, 2.5 / 60.0);
}

TEST_F(DevCommandsTest, LeavingEditModeKeepsAPauseFromBefore) {
  // This pause is not edit mode's own, so leaving edit mode must put it back instead of starting
  // the clock.
  Clock().SetPaused(true);
  Run("edit on");
  Run("edit off");
  EXPECT_TRUE(Clock().IsPaused());
}

TEST_F(DevCommandsTest, TheCostOfATrapAndOfAnUnknownOne) {
  EXPECT_EQ(DREV::GetTrapCost("Fan"), Data()->GetTrapInfo("Fan").creditCost);
  // An unknown trap costs 0, the same as a free one would, so the logged error is what tells them
  // apart.
  EXPECT_EQ(DREV::GetTrapCost("NoSuchTrap"), 0);
  bool logged = false;
  for (const std::string& e : Errors()) logged = logged || e.find("GetTrapCost: unknown trap") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(DevCommandsTest, SaveObjectWritesANamedCog) {
  const std::string file = "SavedCameraTest.xml";
  Run("SaveObject \"Camera\" \"" + file + "\"");
  EXPECT_TRUE(std::filesystem::exists(file));
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<string name=\"cogname\">Camera</string>"), std::string::npos);
  // The file is removed first, so that its absence below shows that saving an unknown cog writes
  // nothing.
  std::filesystem::remove(file);
  Run("SaveObject \"Nobody\" \"" + file + "\"");
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(DevCommandsTest, ConvertFolderWritesEachFileUnderItsNameAndStaysInTheDataFolder) {
  namespace fs = std::filesystem;
  fs::create_directories("ConvertTestIn");
  fs::create_directories("ConvertTestOut");
  // Overwriting lets the test run again over files left by a run that stopped early.
  fs::copy_file("Data/Camera.xml", "ConvertTestIn/Camera.xml", fs::copy_options::overwrite_existing);
  // Well-formed XML without a cog in it, so the refusal concerns the content and not the syntax.
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // command reads it.
  std::ofstream("ConvertTestIn/NotACog.xml") << "<?xml version=\"1.0\"?><Stream version=\"2.0\"><widget/></Stream>";
  Run("ConvertFolder \"ConvertTestIn\" \"ConvertTestOut\"");
  EXPECT_TRUE(fs::exists("ConvertTestOut/Camera.xml"));
  EXPECT_FALSE(fs::exists("ConvertTestOut/NotACog.xml"));
  bool reported = false;
  for (const std::string& e : Errors()) reported = reported || e.find("is not a cog file") != std::string::npos;
  EXPECT_TRUE(reported);
  // The target climbs out of the folder with "..", and the command must not create it.
  Run("ConvertFolder \"ConvertTestIn\" \"../../ConvertEscape\"");
  EXPECT_FALSE(fs::exists("../../ConvertEscape"));
  fs::remove_all("ConvertTestIn");
  fs::remove_all("ConvertTestOut");
}

TEST_F(DevCommandsTest, WrongArgumentsAreLoggedAndChangeNothing) {
  // A number stands where the trap's name belongs, and on the next line a string where three
  // numbers do.
  Run("AttemptTrapDrop 5");
  Run("SetCameraPosition \"x\"");
  EXPECT_EQ(Credits(), 500);
  EXPECT_FALSE(Errors().empty());
}

}  // namespace
}  // namespace gametest
