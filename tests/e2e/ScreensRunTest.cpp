// The player's screens in the real program at 800 x 600, as a player sees them: the shipped
// start-up brings up the start window; Start begins level 1 with its HUD; "Lose" ends it with the
// game-over window. Each screen is captured and checked by regions.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "common/ImageRegions.h"
#include "platform/gfx/ImageFile.h"

using drevtest::Box;
using drevtest::Ground;
using drevtest::Share;
using e2e::LogEntry;
using e2e::ProgramRun;
using e2e::RunResult;

namespace {

constexpr unsigned kW = 800, kH = 600;

// Runs after the shipped start-up: the menu's slide-in runs on real time, so the start window is
// captured once three real seconds have passed; then Start, the HUD a few seconds into the level,
// "Lose", and the game-over window once its fade has run.
const char* kPlayer = R"(
local function Say(text) D.Mes("screens run: " .. text) end
local menuUpdate = DUpdate
local step, mark = 0, nil
function DUpdate()
  menuUpdate()
  local now = CoreTime or 0
  mark = mark or now
  if step == 0 and now - mark > 3 then
    D.ScreenCap()
    step, mark = 1, now
  elseif step == 1 and now - mark > 0.5 then
    StartGame()
    step, mark = 2, now
  elseif step == 2 and GameTime and GameTime > 4 then
    D.ScreenCap()
    Say("level: state " .. GameState .. " credits " .. Points)
    step, mark = 3, now
  elseif step == 3 and now - mark > 0.5 then
    D.Lose()
    step, mark = 4, now
  elseif step == 4 and now - mark > 2 then
    D.ScreenCap()
    Say("over: state " .. GameState)
    step = 5
  elseif step == 5 and now - mark > 2.5 then
    D.exit()
  end
end
)";

// The frames' slate blue, and the trap bar's slate.
bool Blue(int r, int g, int b) { return b > 100 && b > r + 40 && b > g + 25; }
bool Green(int r, int g, int b) { return g > r + 60 && g > b + 60; }
bool Light(int r, int g, int b) { return r > 190 && g > 190 && b > 190; }
bool Dark(int r, int g, int b) { return r + g + b < 200; }

struct Capture {
  plat::DecodedImage image;
  const plat::Image& Face() const { return image.faces[0]; }
};

TEST(ScreensRun, TheStartWindowTheLevelsHudAndTheGameOverWindowShowAsDrawn) {
  ProgramRun run;
  std::string why;
  if (!run.Prepare(&why)) GTEST_SKIP() << why;
  run.WriteConfig(int(kW), int(kH), "screens run");
  run.SetEnvironment("DREV_RANDOM_SEED", "29");
  run.SetEnvironment("DREV_FIXED_STEP_MS", "100");
  const std::string startup = run.ReadFile("Scripts/Startup.lua");
  ASSERT_NE(startup.find("MainMenu"), std::string::npos) << "the shipped start-up brings up the menu";
  run.WriteFile("Scripts/Startup.lua", startup + kPlayer);
  RunResult result = run.Run(false, 240.0);
  ASSERT_FALSE(result.timedOut) << result.stderrText;
  EXPECT_EQ(result.exitCode, 0) << result.stderrText;

  std::vector<std::string> said, errors;
  for (const LogEntry& e : run.LogEntries()) {
    if (e.message.rfind("screens run: ", 0) == 0) said.push_back(e.message.substr(13));
    if (e.type == "Error") errors.push_back(e.message);
  }
  const std::vector<std::string> expected = {"level: state 0 credits 150", "over: state 3"};
  EXPECT_EQ(said, expected) << "the level plays, then ends in defeat (state 3)";
  for (const std::string& e : errors) ADD_FAILURE() << "error entry: " << e;

  Capture menu, level, over;
  std::string error;
  for (auto [name, capture] :
       {std::pair{"screenshot0.png", &menu}, {"screenshot1.png", &level}, {"screenshot2.png", &over}}) {
    const std::string bytes = run.ReadFile(name);
    ASSERT_TRUE(
        plat::DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &capture->image, &error))
        << name << ": " << error;
    ASSERT_EQ(capture->Face().width, kW) << name;
    ASSERT_EQ(capture->Face().height, kH) << name;
  }

  // The start window: the title on its blue panel with light lettering over the middle, the
  // buttons below it, no ground anywhere (the menu picture covers the scene).
  const plat::Image& m = menu.Face();
  EXPECT_GT(Share(m, Box{240, 140, 560, 215}, Blue), 0.5) << "the title panel";
  EXPECT_GT(Share(m, Box{300, 160, 500, 195}, Light), 0.02) << "the title's letters";
  EXPECT_GT(Share(m, Box{310, 250, 490, 440}, Light), 0.005) << "the buttons' labels";
  EXPECT_LT(Share(m, Box{0, 0, kW, kH}, Ground), 0.05) << "no scene behind the menu";

  // The level: ground fills the view's lower middle; the HUD's trap bar (dark, its empty slots
  // after the three buttons) runs along the bottom left with nothing below it, the tower's
  // upright gauge stands at the top left under its label, the counters' light text along the
  // top.
  const plat::Image& l = level.Face();
  EXPECT_GT(Share(l, Box{200, 300, 600, 500}, Ground), 0.8) << "the terrain";
  EXPECT_GT(Share(l, Box{160, 556, 600, 578}, Dark), 0.8) << "the trap bar";
  EXPECT_LT(Share(l, Box{12, 588, 612, 600}, Light), 0.001) << "nothing hangs below the trap bar";
  EXPECT_GT(Share(l, Box{10, 10, 60, 28}, Light), 0.005) << "the label Tower";
  EXPECT_GT(Share(l, Box{345, 10, 405, 28}, Light), 0.005) << "the label Credits";
  EXPECT_GT(Share(l, Box{26, 45, 46, 195}, Green), 0.8) << "the tower's gauge, full";

  // The game-over window: its blue frame and dark panel over the middle, the title and the
  // statistics in light lettering; the level still shows at the screen's edges.
  const plat::Image& o = over.Face();
  EXPECT_GT(Share(o, Box{145, 45, 655, 75}, Blue), 0.6) << "the window's frame";
  EXPECT_GT(Share(o, Box{185, 110, 615, 480}, Dark), 0.7) << "the statistics panel";
  EXPECT_GT(Share(o, Box{330, 70, 470, 100}, Light), 0.05) << "the title";
  EXPECT_GT(Share(o, Box{185, 120, 400, 470}, Light), 0.01) << "the statistics";
  EXPECT_GT(Share(o, Box{0, 300, 130, 600}, Ground), 0.5) << "the level at the left edge";
}

}  // namespace
