// The whole program with physics: a start-up script drops 50 bodies with a fixed seed, some of
// them thrown at the world's walls; after the run every body rests on the floor inside the walls,
// and the log holds each landing the script saw.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ProgramRun.h"

using e2e::LogEntry;
using e2e::ProgramRun;
using e2e::RunResult;

namespace {

// A body: position, rigid body and collider, with their defaults.
const char* kBallComposition =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<FileComposition>\n"
    "\t\t<string name=\"CogName\">PhysBall</string>\n\t\t<string name=\"GroupName\"></string>\n"
    "\t\t<list name=\"Components\" size=\"3\" type=\"CompID\">\n"
    "\t\t\t<CompID>1</CompID>\n\t\t\t<CompID>50</CompID>\n\t\t\t<CompID>51</CompID>\n\t\t</list>\n"
    "\t\t<list name=\"Functions\" size=\"0\" type=\"Funcmapping\">\n\t\t</list>\n"
    "\t\t<list name=\"UpdateList\" size=\"0\" type=\"func\">\n\t\t</list>\n"
    "\t\t<list name=\"Archetypes\" size=\"0\" type=\"Archetype\">\n\t\t</list>\n"
    "\t</FileComposition>\n</Stream>";

// The scenario; the generator is the script's own, so the scene is the same every run.
const char* kDropScript = R"(
local seed = 20261219
local function rnd()
  seed = (seed * 1103515245 + 12345) % 2147483648
  return seed / 2147483648
end
bodies = {}
-- Defined first, so the run ends even if making the bodies fails.
function DUpdate()
  for i, b in ipairs(bodies) do
    local p = b.cog.GetPosition()
    if not b.landed and p.y < -4.99 then
      b.landed = true
      D.Mes("physics run: body " .. i .. " hit the floor")
    end
  end
  local resting, inside = 0, 0
  for i, b in ipairs(bodies) do
    local p = b.cog.GetPosition()
    if math.abs(p.y + 5) < 0.01 then resting = resting + 1 end
    if p.x >= 0 and p.x <= 1024 and p.z >= 0 and p.z <= 1024 then inside = inside + 1 end
  end
  -- Settled: every body on the floor for a second of game time, or out of time.
  if resting < #bodies then settledAt = nil elseif not settledAt then settledAt = GameTime end
  if (settledAt and GameTime > settledAt + 1) or CoreTime > 40 then
    D.Mes("physics run: " .. resting .. " resting, " .. inside .. " inside")
    D.exit()
  end
end
for i = 1, 50 do
  local x, z = 100 + rnd() * 800, 100 + rnd() * 800
  local vx, vz = 0, 0
  -- Every other body starts by a wall and is thrown at it.
  if i % 4 == 1 then x, vx = 2 + rnd() * 6, -250 end
  if i % 4 == 3 then z, vz = 1016 + rnd() * 6, 250 end
  local cog = D.CreateAt("PhysBall", Vector3(x, 5 + rnd() * 20, z))
  cog.SetVelocity(Vector3(vx, 0, vz))
  bodies[i] = {cog = cog, landed = false}
end
D.Mes("physics run: 50 bodies dropped")
)";

TEST(PhysicsRunTest, DroppedBodiesComeToRestOnTheFloorInsideTheWorld) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ProgramRun run;
  std::string why;
  ASSERT_TRUE(run.Prepare(&why)) << why;
  run.WriteConfig(320, 240, "physics run");
  run.WriteFile("Compositions/PhysBall.xml", kBallComposition);
  run.WriteFile("Scripts/Startup.lua", kDropScript);
  RunResult r = run.Run(false, 55.0);
  ASSERT_FALSE(r.timedOut) << r.stderrText;
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;

  int hits = 0;
  bool dropped = false;
  std::string summary;
  for (const LogEntry& e : run.LogEntries()) {
    if (e.message == "physics run: 50 bodies dropped") dropped = true;
    if (e.message.find("hit the floor") != std::string::npos) ++hits;
    if (e.message.find("resting") != std::string::npos) summary = e.message;
    EXPECT_NE(e.type, "Error") << e.message;
  }
  EXPECT_TRUE(dropped);
  EXPECT_EQ(hits, 50);
  EXPECT_EQ(summary, "physics run: 50 resting, 50 inside");
}

}  // namespace
