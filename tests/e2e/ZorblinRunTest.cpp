// The whole program with the Zorblins on the arena and its tower, on a fixed seed and step: one
// Zorblin of every kind made 60 units from the tower parachutes down, walks in and strikes it
// until it loses a level and the "Tower Under Attack!" pop-up is asked for, and two captures
// half a second apart show the field moving; the bookings of kills by damage, a script's
// destroying, a Kamikaze's blast and a level restart read from the Lua globals; two runs on one
// seed log the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "ProgramRun.h"
#include "platform/gfx/ImageFile.h"

using e2e::LogEntry;
using e2e::ProgramRun;
using e2e::RunResult;

namespace {

const char* kKindsScript = R"(
-- The pop-up the tower asks for, noted in the log.
function SetTextPopupTiming(...) end
function ColorTextPopup(text, ...) D.Mes("zorblin run: popup " .. tostring(text)) end
kinds = {"Basic", "Driller", "Kamikaze", "Psychic", "Bomber", "Squad", "Ninja", "Miner", "Spiker", "Stacker", "Random"}
zorblins = {}
local function ground(x, z) return D.GetTerrainHeight(Vector3(x, 0, z)).y end
function DUpdate()
  local landed, closer = 0, 0
  for i, z in ipairs(zorblins) do
    if z.cog.IsValid() then
      local p = z.cog.GetPosition()
      local above = p.y - ground(p.x, p.z)
      if above < 2 and not z.landed then z.landed = true; D.Mes("zorblin run: " .. z.kind .. " down") end
      local d = math.sqrt((p.x - 256) ^ 2 + (p.z - 256) ^ 2)
      if d < z.start - 8 and not z.closer then z.closer = true; D.Mes("zorblin run: " .. z.kind .. " closer") end
    end
    if z.landed then landed = landed + 1 end
    if z.closer then closer = closer + 1 end
  end
  if not shotAt and landed >= 9 and GameTime > 20 then shotAt = GameTime; D.ScreenCap() end
  if shotAt and not shot2 and GameTime >= shotAt + 0.5 then shot2 = true; D.ScreenCap() end
  local level = tower.IsValid() and tower.GetTowerLevel() or 0
  if level < 5 and not brokeAt then brokeAt = GameTime; D.Mes("zorblin run: tower level " .. level) end
  if (brokeAt and shot2) or GameTime > 90 or CoreTime > 240 then
    D.Mes(string.format("zorblin run: end at %.2f landed %d closer %d level %d", GameTime, landed, closer, level))
    D.exit()
  end
end
D.LogicCreateLevel("Scripts/Levels/Arena.lua")
tower = D.CreateAt("tower", Vector3(256, 0, 256))
for i, kind in ipairs(kinds) do
  local a = 2 * math.pi * i / #kinds
  local x, z = 256 + 60 * math.cos(a), 256 + 60 * math.sin(a)
  zorblins[i] = {kind = kind, cog = D.CreateAt(kind, Vector3(x, ground(x, z), z)), start = 60}
end
local made = 0
for i, z in ipairs(zorblins) do if z.cog and z.cog.IsValid() then made = made + 1 end end
D.Mes("zorblin run: " .. made .. " made")
-- The camera held still (no edge scrolling after the pointer) south of the tower, looking north
-- over it.
local camera = D.GetCogName("Camera")
camera.SetEnableCamera(false)
camera.SetPosition(Vector3(256, 70, 150))
camera.SetDirection(Vector3(0, -0.65, 0.76))

)";

const char* kBookingsScript = R"(
function SetTextPopupTiming(...) end
function ColorTextPopup(...) end
step, at = 0, 0
local function note(what) D.Mes(string.format("bookings: %s kills %d points %d live %d", what, Kills, Points, NumZorblins)) end
function DUpdate()
  at = at + 1
  if step == 0 and at == 2 then
    note("start")
    basics = {}
    for i = 1, 5 do basics[i] = D.CreateAt("Basic", Vector3(100 + 8 * i, 0, 100)) end
    step, at = 1, 0
  elseif step == 1 and at == 2 then
    note("five made")
    for i = 1, 5 do basics[i].Damage({SourceID = 0, Amount = -100, Cause = 2}) end
    step, at = 2, 0
  elseif step == 2 and at == 3 then
    note("five killed")
    local gone = D.CreateAt("Basic", Vector3(150, 0, 150))
    gone.Destroy()
    step, at = 3, 0
  elseif step == 3 and at == 3 then
    note("one destroyed")
    kamikaze = D.CreateAt("Kamikaze", Vector3(256, 0, 236))
    step, at = 4, 0
  elseif step == 4 and (not kamikaze.IsValid() or at > 1800) then
    note("kamikaze")
    for i = 1, 10 do D.CreateAt("Basic", Vector3(60 + 10 * i, 0, 400)) end
    step, at = 5, 0
  elseif step == 5 and at == 3 then
    note("ten made")
    D.LogicCreateLevel("Scripts/Levels/Arena.lua")
    step, at = 6, 0
  elseif step == 6 and at == 3 then
    note("restarted")
    D.exit()
  end
  if CoreTime > 120 then D.exit() end
end
D.LogicCreateLevel("Scripts/Levels/Arena.lua")
tower = D.CreateAt("tower", Vector3(256, 0, 256))
)";

RunResult RunScript(ProgramRun& run, const char* script, double timeout) {
  run.WriteConfig(320, 240, "zorblin run");
  run.WriteFile("Scripts/Startup.lua", script);
  run.SetEnvironment("DREV_RANDOM_SEED", "26");
  run.SetEnvironment("DREV_FIXED_STEP_MS", "16.666666666666668");
  return run.Run(false, timeout);
}

// The script's lines of that prefix, and every error line (which no test expects).
std::vector<std::string> Messages(const ProgramRun& run, const std::string& prefix) {
  std::vector<std::string> out;
  for (const LogEntry& e : run.LogEntries()) {
    if (e.message.rfind(prefix, 0) == 0 || e.type == "Error") out.push_back(e.message);
  }
  return out;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines) {
    if (l == line) return true;
  }
  return false;
}

TEST(ZorblinRunTest, EveryKindComesDownWalksInAndBreaksALevelOfTheTower) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ProgramRun run;
  std::string why;
  ASSERT_TRUE(run.Prepare(&why)) << why;
  RunResult r = RunScript(run, kKindsScript, 280.0);
  ASSERT_FALSE(r.timedOut) << r.stderrText;
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  const std::vector<std::string> lines = Messages(run, "zorblin run: ");
  std::ostringstream all;
  for (const std::string& l : lines) all << l << "\n";
  EXPECT_TRUE(Has(lines, "zorblin run: 11 made")) << all.str();
  // The Kamikaze and the Bomber may have ended before they were seen walking in.
  int down = 0, closer = 0;
  for (const char* kind : {"Basic", "Driller", "Psychic", "Squad", "Ninja", "Miner", "Spiker", "Stacker", "Random"}) {
    down += Has(lines, std::string("zorblin run: ") + kind + " down");
    closer += Has(lines, std::string("zorblin run: ") + kind + " closer");
  }
  EXPECT_EQ(down, 9) << all.str();
  EXPECT_GE(closer, 8) << all.str();
  bool broke = false;
  for (const std::string& l : lines) broke = broke || l.rfind("zorblin run: tower level ", 0) == 0;
  EXPECT_TRUE(broke) << "the tower lost a level within 90 s of game time\n" << all.str();
  EXPECT_TRUE(Has(lines, "zorblin run: popup Tower Under Attack!")) << all.str();
  // Two captures half a second apart: the Zorblins on the field moved between them.
  plat::DecodedImage a, b;
  std::string error;
  const std::string first = run.ReadFile("screenshot0.png"), second = run.ReadFile("screenshot1.png");
  ASSERT_TRUE(plat::DecodeImage(reinterpret_cast<const uint8_t*>(first.data()), first.size(), &a, &error))
      << error << "\n"
      << all.str();
  ASSERT_TRUE(plat::DecodeImage(reinterpret_cast<const uint8_t*>(second.data()), second.size(), &b, &error)) << error;
  ASSERT_EQ(a.faces[0].rgba.size(), b.faces[0].rgba.size());
  size_t changed = 0;
  for (size_t i = 0; i + 3 < a.faces[0].rgba.size(); i += 4) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d += std::abs(int(a.faces[0].rgba[i + c]) - int(b.faces[0].rgba[i + c]));
    changed += d > 24;
  }
  EXPECT_GT(changed, 200u) << "the Zorblins moved between the captures";
}

TEST(ZorblinRunTest, KillsPointsAndLiveZorblinsAreBookedOnceAndRestartWithTheLevel) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ProgramRun run;
  std::string why;
  ASSERT_TRUE(run.Prepare(&why)) << why;
  RunResult r = RunScript(run, kBookingsScript, 150.0);
  ASSERT_FALSE(r.timedOut) << r.stderrText;
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  const std::vector<std::string> lines = Messages(run, "bookings: ");
  std::ostringstream all;
  for (const std::string& l : lines) all << l << "\n";
  const char* expected[] = {
      "bookings: start kills 0 points 500 live 0",       "bookings: five made kills 0 points 500 live 5",
      "bookings: five killed kills 5 points 525 live 0", "bookings: one destroyed kills 5 points 525 live 0",
      "bookings: kamikaze kills 6 points 525 live 0",    "bookings: ten made kills 6 points 525 live 10",
      "bookings: restarted kills 0 points 500 live 0",
  };
  for (const char* line : expected) EXPECT_TRUE(Has(lines, line)) << line << "\n" << all.str();

  // The same seed, the same run.
  ProgramRun again;
  ASSERT_TRUE(again.Prepare(&why)) << why;
  RunResult r2 = RunScript(again, kBookingsScript, 150.0);
  ASSERT_FALSE(r2.timedOut) << r2.stderrText;
  EXPECT_EQ(Messages(again, "bookings: "), lines);
}

}  // namespace
