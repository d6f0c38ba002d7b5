// The whole program with the traps: on the arena, the tower at the centre and one trap of every
// kind on a ring about it, two Basic Zorblins dropped onto each; after 40 s of game time every
// kind that harms or throws has moved or ended its Zorblins. The satellite activates and pays its
// 50 credits. The tower hit by 250 drops a level with one warning; a killing blow replaces it by
// its explosion within two turns. A capture shows the traps on their tiles; no error is logged.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ProgramRun.h"

using e2e::LogEntry;
using e2e::ProgramRun;
using e2e::RunResult;

namespace {

const char* kStartup = R"(
D.LogicCreateLevel("Scripts/Levels/Arena.lua")
tower = D.CreateAt("tower", Vector3(256, 0, 256))
kinds = {"Axe", "BugZapper", "Fan", "Flame", "Hammer", "LaserTurret", "LightBulb", "Missile", "Pit",
         "PoisonMist", "Spring", "StatusEffect", "Vortex"}
harms = {Axe = true, BugZapper = true, Fan = true, Flame = true, Hammer = true, LaserTurret = true,
         Missile = true, Pit = true, Spring = true, Vortex = true}
traps, zorblins, starts = {}, {}, {}
for i, kind in ipairs(kinds) do
  local a = (i - 1) * 2 * math.pi / #kinds
  local p = Vector3(256 + 40 * math.cos(a), 0, 256 + 40 * math.sin(a))
  traps[kind] = D.CreateAt(kind, p)
  zorblins[kind] = {D.CreateAt("Basic", Vector3(p.x + 1, 0, p.z)), D.CreateAt("Basic", Vector3(p.x - 1, 0, p.z + 1))}
end
step, turns, hitAt, killAt = 0, 0, nil, nil
function DUpdate()
  turns = turns + 1
  if turns == 2 then
    creditsBefore = Points
    satellite = D.CreateAt("satellite", Vector3(200, 0, 200))
  elseif turns == 3 then
    D.Mes("traps run: satellite paid " .. (Points - creditsBefore) .. " " .. LastPopupText)
  end
  if step == 0 and GameTime > 3 then
    for kind, pair in pairs(zorblins) do
      starts[kind] = {}
      for k, z in ipairs(pair) do
        if z.IsValid() then starts[kind][k] = z.GetPosition() end
      end
    end
    step = 1
  elseif step == 1 and GameTime > 12 then
    popups = PopupCount
    tower.TakeDamage(250)
    D.Mes("traps run: tower level " .. tower.GetTowerLevel() .. " warnings " .. (PopupCount - popups))
    step = 2
  elseif step == 2 and GameTime > 43 then
    for _, kind in ipairs(kinds) do
      if harms[kind] then
        local acted = 0
        for k, z in ipairs(zorblins[kind]) do
          local s = starts[kind][k]
          if not z.IsValid() or not s then
            acted = acted + 1
          else
            local p = z.GetPosition()
            if math.abs(p.x - s.x) + math.abs(p.z - s.z) > 1 or p.y > s.y + 1 then acted = acted + 1 end
          end
        end
        D.Mes("traps run: " .. kind .. " acted on " .. acted)
      end
    end
    D.ScreenCap()
    tower.TakeDamage(100000)
    killAt = turns
    step = 3
  elseif step == 3 and turns == killAt + 2 then
    D.Mes("traps run: tower gone " .. tostring(not D.GetCogName("Tower").IsValid()))
    D.exit()
  end
  if CoreTime > 110 then D.exit() end
end
)";

TEST(TrapsRunTest, EveryKindActsTheTowerCrumblesAndExplodes) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ProgramRun run;
  std::string why;
  ASSERT_TRUE(run.Prepare(&why)) << why;
  run.WriteConfig(400, 300, "traps run");
  // A fixed seed and step: the same run whatever the machine's load.
  run.SetEnvironment("DREV_RANDOM_SEED", "27");
  run.SetEnvironment("DREV_FIXED_STEP_MS", "16.666666666666668");
  run.WriteFile("Scripts/Startup.lua", kStartup);
  // Some 2 700 fixed turns: the sanitizer build takes several times the Release build's minute.
  RunResult r = run.Run(false, 600.0);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  std::set<std::string> messages;
  for (const LogEntry& e : run.LogEntries()) {
    if (e.message.rfind("traps run: ", 0) == 0) messages.insert(e.message);
    if (e.message.rfind("traps run: ", 0) == 0 || e.message.find("Lua") != std::string::npos)
      std::printf("%s\n", e.message.c_str());
    if (e.message.find("SetLightTime") == std::string::npos) { EXPECT_NE(e.type, "Error") << e.message; }
  }
  EXPECT_EQ(messages.count("traps run: satellite paid 50 Satellite Activated!"), 1u);
  EXPECT_EQ(messages.count("traps run: tower level 4 warnings 1"), 1u);
  for (const char* kind :
       {"Axe", "BugZapper", "Fan", "Flame", "Hammer", "LaserTurret", "Missile", "Pit", "Spring", "Vortex"}) {
    EXPECT_TRUE(messages.count(std::string("traps run: ") + kind + " acted on 2") ||
                messages.count(std::string("traps run: ") + kind + " acted on 1"))
        << kind;
  }
  EXPECT_EQ(messages.count("traps run: tower gone true"), 1u);
  EXPECT_FALSE(run.ReadFile("screenshot0.png").empty()) << "the capture of the traps on their tiles";
}

// A Hammer bought for credits on the Basic Zorblins' way to the tower: the drop charges its cost
// once, a second drop on the same tiles is refused and charges nothing, and every Zorblin it
// kills pays its credits.
const char* kHammerStartup = R"(
D.LogicCreateLevel("Scripts/Levels/Arena.lua")
tower = D.CreateAt("tower", Vector3(256, 0, 256))
D.SetPoints(100)
turns, reported = 0, false
function DUpdate()
  turns = turns + 1
  -- Points is published once a turn, so each drop is read back on the turn after it.
  if turns == 2 then
    first = D.AttemptTrapDrop("Hammer", Vector3(256, 0, 230), Vector3(0, 0, 1))
  elseif turns == 3 then
    afterDrop = Points
    second = D.AttemptTrapDrop("Hammer", Vector3(256, 0, 230), Vector3(0, 0, 1))
  elseif turns == 4 then
    D.Mes("hammer run: drops " .. tostring(first) .. " " .. tostring(second) .. " credits " .. afterDrop .. " " .. Points)
    for i = 0, 2 do D.CreateAt("Basic", Vector3(255 + i, 0, 196 - 4 * i)) end
  end
  if not reported and GameTime > 45 then
    reported = true
    D.Mes("hammer run: kills " .. Kills .. " points " .. Points .. " from " .. afterDrop)
    D.exit()
  end
  if CoreTime > 100 then D.exit() end
end
)";

TEST(TrapsRunTest, AHammerBoughtForCreditsKillsWhatWalksIntoItAndEachKillPays) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ProgramRun run;
  std::string why;
  ASSERT_TRUE(run.Prepare(&why)) << why;
  run.WriteConfig(400, 300, "hammer run");
  // A fixed seed and step: the same run whatever the machine's load.
  run.SetEnvironment("DREV_RANDOM_SEED", "27");
  run.SetEnvironment("DREV_FIXED_STEP_MS", "16.666666666666668");
  run.WriteFile("Scripts/Startup.lua", kHammerStartup);
  RunResult r = run.Run(false, 400.0);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  std::string drops, kills;
  for (const LogEntry& e : run.LogEntries()) {
    if (e.message.rfind("hammer run: drops", 0) == 0) drops = e.message;
    if (e.message.rfind("hammer run: kills", 0) == 0) kills = e.message;
    if (e.message.find("SetLightTime") == std::string::npos) { EXPECT_NE(e.type, "Error") << e.message; }
  }
  EXPECT_EQ(drops, "hammer run: drops true false credits 75 75");
  int k = -1, points = -1, from = -1;
  ASSERT_EQ(std::sscanf(kills.c_str(), "hammer run: kills %d points %d from %d", &k, &points, &from), 3) << kills;
  EXPECT_GE(k, 1) << "the Zorblins walk into the Hammer";
  EXPECT_EQ(points, from + 5 * k) << "each Basic pays its 5 credits";
}

}  // namespace
