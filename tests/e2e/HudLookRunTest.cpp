// Level 1's HUD in the real program on a 16:9 screen (1280 x 720, which fits the test display),
// where the HUD's left and right parts move out to the screen's edges and the counters in the
// middle stay: with the tower at half its hit points the
// upright gauge is filled in its lower half and dark above; the trap bar's empty slots are dark;
// each trap key is drawn in its button's lower right corner and nothing hangs below the bar; the
// labels show.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "common/ImageRegions.h"
#include "platform/gfx/ImageFile.h"

using drevtest::Box;
using drevtest::Share;
using e2e::LogEntry;
using e2e::ProgramRun;
using e2e::RunResult;

namespace {

constexpr unsigned kW = 1280, kH = 720;

// Level 1 with its screens; the camera held still (the display's pointer may lie at the window's
// edge); the tower brought to half its hit points; one capture once the gauge has followed.
const char* kStartup = R"(
GameScreens = true
D.LogicCreateLevel("Scripts/Levels/Level1.lua")
local levelUpdate = DUpdate
local turns = 0
function DUpdate()
  levelUpdate()
  turns = turns + 1
  if turns == 2 then
    D.GetCogName("Camera").SetEnableCamera(false)
    D.GetCogName("Tower").TakeDamage(500)
  end
  if turns == 30 then
    D.Mes("hud look: tower " .. tostring(TowerHP))
    D.ScreenCap()
  end
  if turns == 31 then D.exit() end
end
)";

// The pixels of a rectangle of GUI units (x -1..1 over the middle 4:3, -4/3..4/3 over the whole
// width; y 0.75 at the top).
Box Gui(float left, float top, float right, float bottom) {
  const float half = float(kH) * 4.0f / 3.0f / 2.0f, unit = float(kH) / 1.5f;
  auto px = [&](float x) { return unsigned(float(kW) / 2 + x * half + 0.5f); };
  auto py = [&](float y) { return unsigned(float(kH) / 2 - y * unit + 0.5f); };
  return Box{px(left), py(top), px(right), py(bottom)};
}

// The gauge's fill runs from red through yellow to green: bright red and green, little blue.
bool Fill(int r, int g, int b) { return r + g > 250 && b < 90; }
bool Light(int r, int g, int b) { return r > 190 && g > 190 && b > 190; }
bool Green(int r, int g, int b) { return g > r + 60 && g > b + 60; }
bool Dark(int r, int g, int b) { return r + g + b < 200; }

// How far the left parts move out on a 16:9 screen: to where the 4:3 places lie from its edge.
constexpr float kOut = 1.0f / 3.0f;

TEST(HudLookRun, TheGaugeTheTrapBarAndItsKeysReadOnA16To9Screen) {
  ProgramRun run;
  std::string why;
  if (!run.Prepare(&why)) GTEST_SKIP() << why;
  run.WriteConfig(int(kW), int(kH), "hud look");
  run.SetEnvironment("DREV_RANDOM_SEED", "29");
  run.SetEnvironment("DREV_FIXED_STEP_MS", "100");
  run.WriteFile("Scripts/Startup.lua", kStartup);
  RunResult result = run.Run(false, 240.0);
  ASSERT_FALSE(result.timedOut) << result.stderrText;
  EXPECT_EQ(result.exitCode, 0) << result.stderrText;
  bool said = false;
  for (const LogEntry& e : run.LogEntries()) {
    if (e.message == "hud look: tower 500") said = true;
    if (e.type == "Error") ADD_FAILURE() << "error entry: " << e.message;
  }
  EXPECT_TRUE(said) << "the tower at half its hit points";

  plat::DecodedImage capture;
  std::string error;
  const std::string bytes = run.ReadFile("screenshot0.png");
  ASSERT_TRUE(plat::DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &capture, &error))
      << error;
  const plat::Image& s = capture.faces[0];
  ASSERT_EQ(s.width, kW);
  ASSERT_EQ(s.height, kH);

  // The gauge, 0.07 x 0.4 about (-0.91, 0.45) from the 4:3 left edge: filled below its middle,
  // dark above.
  EXPECT_GT(Share(s, Gui(-0.935f - kOut, 0.43f, -0.885f - kOut, 0.27f), Fill), 0.8) << "the gauge's lower half";
  EXPECT_GT(Share(s, Gui(-0.935f - kOut, 0.63f, -0.885f - kOut, 0.47f), Dark), 0.8) << "the gauge's upper half";
  EXPECT_GT(Share(s, Gui(-0.99f - kOut, 0.73f, -0.83f - kOut, 0.67f), Light), 0.005) << "the label Tower";
  EXPECT_GT(Share(s, Gui(-0.15f, 0.71f, 0.11f, 0.65f), Light), 0.005) << "the label Credits";
  // The trap bar from (-0.97, -0.62), 1.5 x 0.094: three buttons of 0.085 in slots of 0.094,
  // then dark empty slots.
  EXPECT_GT(Share(s, Gui(-0.6f - kOut, -0.635f, 0.5f - kOut, -0.70f), Dark), 0.8) << "the trap bar's empty slots";
  for (int i = 0; i < 3; ++i) {
    const float left = -0.965f - kOut + 0.094f * float(i);
    EXPECT_GT(Share(s, Gui(left + 0.045f, -0.67f, left + 0.083f, -0.705f), Light), 0.01) << "the key of button " << i;
  }
  EXPECT_LT(Share(s, Gui(-0.97f - kOut, -0.72f, 0.53f - kOut, -0.75f), Light), 0.001) << "nothing below the bar";
  // The minimap, 0.4 across about (0.78, -0.53) from the 4:3 right edge: its green rings.
  EXPECT_GT(Share(s, Gui(0.6f + kOut, -0.4f, 0.96f + kOut, -0.66f), Green), 0.02) << "the minimap at the right edge";
  EXPECT_LT(Share(s, Gui(0.6f, -0.4f, 0.9f, -0.66f), Green), 0.005) << "nothing left where the 4:3 minimap was";
}

}  // namespace
