// Whole-game runs of the shipped levels: the real program on a fixed seed and a fixed step, played
// by start-up scripts. Every level loads through its script, sends its first waves and runs a
// minute of game time without an error entry, and saves itself as it was shipped; level 1 is won
// by the scripted player of tests/common/LevelPlayer.lua, which buys its traps with the level's
// own credits and drops them across the waves' lanes, and lost by doing nothing, after minutes;
// a capture of level 1 shows the terrain, the tower and the Zorblins of the first wave.
//
// The plays run at the game's own pace, 1/60 s a turn: the physics takes at most one such step a
// turn, so the 100 ms turns of the other runs walk and drop every Zorblin at a sixth of its speed.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "common/ImageRegions.h"
#include "platform/gfx/ImageFile.h"

using drevtest::Box;
using drevtest::ChangedShare;
using drevtest::Ground;
using drevtest::Share;
using e2e::LogEntry;
using e2e::ProgramRun;
using e2e::RunResult;

namespace {

// Every line the scripts log starts with this, so the test finds them among the engine's.
const char* kTag = "game run: ";

// The level is started, its own update kept and called first; LEVEL is replaced.
const char* kPrologue = R"(
D.LogicCreateLevel("Scripts/Levels/LEVEL.lua")
local levelUpdate = DUpdate
turns = 0
local states = {}
local function Say(text) D.Mes("game run: " .. text) end
)";

// A minute at 100 ms a turn; the level saves itself at the third turn, before the first wave.
const char* kMinute = R"(
function DUpdate()
  levelUpdate()
  turns = turns + 1
  if turns == 3 then D.GetCogName("Level").SaveLevelFile("Data/Maps/Saved") end
  if turns == 600 then
    Say("minute: state " .. GameState .. " zorblins " .. NumZorblins .. " tower " .. tostring(TowerHP))
    D.exit()
  end
end
)";

// Until the level ends (or 400 s of game time): each change of state, the game time of the first
// blow on the tower, and the counts at the end. The counters are published from the first turn
// on; the player, when there is one, plays every turn after the level's rules.
const char* kToTheEnd = R"(
local last = nil
local hit = false
function DUpdate()
  levelUpdate()
  if Player then Player.Turn() end
  turns = turns + 1
  if turns == 1 then Say("credits " .. Points) end
  if GameState ~= last then
    last = GameState
    Say("state " .. GameState)
  end
  if not hit and TowerHP ~= nil and TowerHP < 1000 then
    hit = true
    Say(string.format("first blow at %.0f s", GameTime))
  end
  if GameState ~= InLevel or GameTime >= 400 then
    Say(string.format("end at %.0f s", GameTime))
    Say("end: kills " .. Kills .. " zorblins " .. NumZorblins .. " tower " .. tostring(TowerHP) .. " credits " .. Points)
    if Player then Say("player: traps " .. Player.placed .. " spent " .. Player.spent) end
    D.exit()
  end
end
)";

// The scripted player with what level 1 teaches: two Pits side by side across each lane where a
// wave comes down, an Axe behind them.
const char* kBeginner = R"(
dofile("Scripts/LevelPlayer.lua")
Player.Start({{trap = "Pit", out = 44, across = {-4, 4}}, {trap = "Axe", out = 28, across = {0}}})
)";

// The start's view of the tower; then the camera over the north lane, one capture before the
// first wave and one while it comes down on its parachutes. The camera is held still: the display's pointer lies
// outside the small window, where it would scroll the view.
const char* kCaptures = R"(
local camera = D.GetCogName("Camera")
camera.SetEnableCamera(false)
function DUpdate()
  levelUpdate()
  turns = turns + 1
  if turns == 20 then D.ScreenCap() end
  if turns == 21 then camera.SetPosition(Vector3(256, 70, 300)) end
  if turns == 40 then D.ScreenCap() end
  if turns == 900 then
    Say("captured: zorblins " .. NumZorblins)
    D.ScreenCap()
  end
  if turns == 901 then D.exit() end
end
)";

struct Outcome {
  RunResult result;
  std::vector<LogEntry> entries;
  std::vector<std::string> said;  // the scripts' own lines, without the tag
  std::vector<std::string> errors;
};

// The game's own pace: one physics step a turn.
const char* kGamePace = "16.666666666666668";

Outcome RunGame(ProgramRun& run, const std::string& level, const std::string& body, double timeout,
                const char* stepMs = "100") {
  run.WriteConfig(320, 240, "game run");
  run.SetEnvironment("DREV_RANDOM_SEED", "29");
  run.SetEnvironment("DREV_FIXED_STEP_MS", stepMs);
  run.WriteFile("Scripts/LevelPlayer.lua", drevtest::ReadFile(DREV_SOURCE_DIR "/tests/common/LevelPlayer.lua"));
  std::string startup = kPrologue;
  startup.replace(startup.find("LEVEL"), 5, level);
  run.WriteFile("Scripts/Startup.lua", startup + body);
  Outcome o;
  o.result = run.Run(false, timeout);
  o.entries = run.LogEntries();
  for (const LogEntry& e : o.entries) {
    if (e.message.rfind(kTag, 0) == 0) o.said.push_back(e.message.substr(std::strlen(kTag)));
    if (e.type == "Error") o.errors.push_back(e.message);
  }
  return o;
}

std::string Line(const Outcome& o, const std::string& prefix) {
  for (const std::string& s : o.said)
    if (s.rfind(prefix, 0) == 0) return s;
  return "";
}

bool Logged(const Outcome& o, const std::string& prefix) {
  for (const LogEntry& e : o.entries)
    if (e.message.rfind(prefix, 0) == 0) return true;
  return false;
}

// One record of a binary level list.
struct Record {
  std::string name;
  float f[8];
};

struct LevelList {
  bool ok = false;
  std::vector<Record> records;
  std::vector<uint32_t> flags;
};

LevelList ParseList(const std::string& b) {
  LevelList l;
  size_t o = 4;
  auto u32 = [&](uint32_t& v) {
    if (o + 4 > b.size()) return false;
    std::memcpy(&v, b.data() + o, 4);
    o += 4;
    return true;
  };
  uint32_t version = 0, width = 0, depth = 0, n = 0;
  if (!u32(version) || !u32(width) || !u32(depth) || !u32(n) || n > 100000) return l;
  for (uint32_t i = 0; i < n; ++i) {
    const size_t end = b.find('\0', o);
    if (end == std::string::npos || end + 1 + 32 > b.size()) return l;
    Record r;
    r.name = b.substr(o, end - o);
    std::memcpy(r.f, b.data() + end + 1, 32);
    o = end + 1 + 32;
    l.records.push_back(r);
  }
  uint32_t m = 0;
  if (!u32(m) || o + size_t(m) * 4 > b.size()) return l;
  l.flags.resize(m);
  std::memcpy(l.flags.data(), b.data() + o, size_t(m) * 4);
  l.ok = true;
  return l;
}

class GameLevelsRun : public ::testing::TestWithParam<int> {};

TEST_P(GameLevelsRun, LoadsSendsItsWavesRunsAMinuteWithoutAnErrorAndSavesAsShipped) {
  const std::string level = "Level" + std::to_string(GetParam());
  ProgramRun run;
  std::string why;
  if (!run.Prepare(&why)) GTEST_SKIP() << why;
  Outcome o = RunGame(run, level, kMinute, 480.0);
  ASSERT_FALSE(o.result.timedOut) << o.result.stderrText;
  EXPECT_EQ(o.result.exitCode, 0) << o.result.stderrText;
  EXPECT_TRUE(Logged(o, "Starting Level: Scripts/Levels/" + level + ".lua"));
  EXPECT_TRUE(Logged(o, "Done Loading"));
  EXPECT_TRUE(Logged(o, "Wave 1: ")) << "the first wave comes within the minute";
  // Level 1 leaves the beginner time: its second wave comes later.
  if (GetParam() > 1) { EXPECT_TRUE(Logged(o, "Wave 2: ")) << "the second comes within the minute"; }
  const std::string minute = Line(o, "minute: ");
  EXPECT_EQ(minute.rfind("minute: state 0 zorblins ", 0), 0u) << "still playing after a minute: " << minute;
  EXPECT_EQ(minute.find("zorblins 0 "), std::string::npos) << minute;
  EXPECT_NE(minute.find("tower 1000"), std::string::npos) << "the tower stands unhurt: " << minute;
  for (const std::string& e : o.errors) ADD_FAILURE() << "error entry: " << e;

  // Saved by the game, the level is what the generator shipped: the same tile flags, the same
  // objects in the same order and places.
  const LevelList shipped = ParseList(run.ReadFile("Data/Maps/" + level + ".bin"));
  const LevelList saved = ParseList(run.ReadFile("Data/Maps/Saved.bin"));
  ASSERT_TRUE(shipped.ok);
  ASSERT_TRUE(saved.ok) << "the level was not saved";
  EXPECT_TRUE(shipped.flags == saved.flags) << "tile flags differ";
  ASSERT_EQ(shipped.records.size(), saved.records.size());
  size_t trees = 0, rocks = 0, walls = 0;
  for (size_t i = 0; i < shipped.records.size(); ++i) {
    const Record &a = shipped.records[i], &b = saved.records[i];
    EXPECT_EQ(a.name, b.name) << "record " << i;
    for (int k = 0; k < 8; ++k) EXPECT_EQ(a.f[k], b.f[k]) << a.name << " record " << i << " field " << k;
    trees += a.name.rfind("Tree", 0) == 0;
    rocks += a.name.rfind("Rock", 0) == 0;
    walls += a.name == "wall";
  }
  EXPECT_EQ(shipped.records.front().name, "tower");
  EXPECT_GE(trees, 30u);
  EXPECT_GE(rocks, 8u);
  EXPECT_GE(walls, 2u);
  std::string xml = run.ReadFile("Data/Maps/" + level + ".xml");
  ASSERT_FALSE(xml.empty());
  const std::string from = "Data/Maps/" + level + ".bin", to = "Data/Maps/Saved.bin";
  xml.replace(xml.find(from), from.size(), to);
  EXPECT_EQ(run.ReadFile("Data/Maps/Saved.xml"), xml) << "the level cog file is as the game saves it";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, GameLevelsRun, ::testing::Values(1, 2, 3, 4, 5));

// Level 1 as a beginner plays it, with its own 150 credits: nine traps on the three lanes, each
// laid when its wave comes down, kill all twelve Basics (5 credits each) before one reaches the
// tower.
TEST(GameLevel1Run, TrapsAcrossTheLanesBoughtWithItsOwnCreditsWinTheLevel) {
  ProgramRun run;
  std::string why;
  if (!run.Prepare(&why)) GTEST_SKIP() << why;
  Outcome o = RunGame(run, "Level1", std::string(kBeginner) + kToTheEnd, 1400.0, kGamePace);
  ASSERT_FALSE(o.result.timedOut) << o.result.stderrText;
  EXPECT_EQ(o.result.exitCode, 0) << o.result.stderrText;
  EXPECT_EQ(Line(o, "credits "), "credits 150") << "the level's own credits, nothing more";
  // The level starts in play and ends won, with nothing between.
  std::vector<std::string> states;
  for (const std::string& s : o.said)
    if (s.rfind("state ", 0) == 0) states.push_back(s);
  EXPECT_EQ(states, (std::vector<std::string>{"state 0", "state 2"}));
  EXPECT_TRUE(Logged(o, "Kill target reached"));
  EXPECT_EQ(Line(o, "player: "), "player: traps 9 spent 120") << "two Pits at 10 and an Axe at 20 a lane";
  EXPECT_EQ(Line(o, "end: "), "end: kills 12 zorblins 0 tower 1000 credits 90") << "150 - 120 + 12 x 5";
  EXPECT_EQ(Line(o, "first blow"), "") << "no Zorblin reached the tower";
  for (const std::string& e : o.errors) ADD_FAILURE() << "error entry: " << e;
}

// Left alone, level 1 is lost, but it gives time to learn: the first blow after about a minute,
// the fall minutes later.
TEST(GameLevel1Run, DoingNothingLosesTheTowerAfterMinutes) {
  ProgramRun run;
  std::string why;
  if (!run.Prepare(&why)) GTEST_SKIP() << why;
  Outcome o = RunGame(run, "Level1", kToTheEnd, 1400.0, kGamePace);
  ASSERT_FALSE(o.result.timedOut) << o.result.stderrText;
  EXPECT_EQ(o.result.exitCode, 0) << o.result.stderrText;
  std::vector<std::string> states;
  for (const std::string& s : o.said)
    if (s.rfind("state ", 0) == 0) states.push_back(s);
  EXPECT_EQ(states, (std::vector<std::string>{"state 0", "state 3"}));
  EXPECT_TRUE(Logged(o, "The tower has fallen"));
  const std::string end = Line(o, "end: ");
  EXPECT_EQ(Line(o, "credits "), "credits 150");
  EXPECT_EQ(end.rfind("end: kills 0 ", 0), 0u) << end;
  EXPECT_NE(end.find("tower 0"), std::string::npos) << end;
  const double firstBlow = std::atof(Line(o, "first blow at ").substr(14).c_str());
  const double fall = std::atof(Line(o, "end at ").substr(7).c_str());
  EXPECT_GE(firstBlow, 45.0);
  EXPECT_LE(firstBlow, 75.0);
  EXPECT_GE(fall, 180.0) << "the tower fell within three minutes";
  for (const std::string& e : o.errors) ADD_FAILURE() << "error entry: " << e;
}

TEST(GameLevel1Run, ACaptureShowsTheTerrainTheTowerAndTheFirstWave) {
  ProgramRun run;
  std::string why;
  if (!run.Prepare(&why)) GTEST_SKIP() << why;
  Outcome o = RunGame(run, "Level1", kCaptures, 480.0);
  ASSERT_FALSE(o.result.timedOut) << o.result.stderrText;
  EXPECT_EQ(o.result.exitCode, 0) << o.result.stderrText;
  EXPECT_EQ(Line(o, "captured: "), "captured: zorblins 7") << "the first two waves are on the field";
  plat::DecodedImage start, before, during;
  std::string error;
  for (auto [name, image] :
       {std::pair{"screenshot0.png", &start}, {"screenshot1.png", &before}, {"screenshot2.png", &during}}) {
    const std::string bytes = run.ReadFile(name);
    ASSERT_TRUE(plat::DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, &error))
        << name << ": " << error;
    ASSERT_EQ(image->faces[0].width, 320u);
    ASSERT_EQ(image->faces[0].height, 240u);
  }
  const plat::Image &s = start.faces[0], &a = before.faces[0], &b = during.faces[0];
  // The lower half is ground.
  const Box lower{0, 150, 320, 240};
  EXPECT_GT(Share(s, lower, Ground), 0.9);
  EXPECT_GT(Share(a, lower, Ground), 0.9);
  // The tower stands in the middle of the start's view, grey stone and a red roof, not ground.
  EXPECT_LT(Share(s, Box{150, 40, 170, 110}, Ground), 0.6);
  EXPECT_GT(Share(s, Box{40, 40, 100, 110}, Ground), 0.8);
  // The first wave comes down over the north lane, in the upper middle; the ground in the lower
  // corner stays as it was.
  const Box lane{110, 20, 210, 130};
  EXPECT_GT(ChangedShare(a, b, lane, 40), 0.01) << "no Zorblin drawn where the wave comes down";
  EXPECT_LT(ChangedShare(a, b, Box{0, 200, 100, 240}, 40), 0.01);
  for (const std::string& e : o.errors) ADD_FAILURE() << "error entry: " << e;
}

}  // namespace
