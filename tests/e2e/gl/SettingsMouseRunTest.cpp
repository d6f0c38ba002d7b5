// The settings window of the start window with the real mouse under Xvfb (xdotool), on the
// shipped start-up and 800 x 600 window. It drives the display's one pointer, so it runs alone.
#include <string>

#include <gtest/gtest.h>

#include "common/DrivenProgram.h"

namespace {

// The sanitizer build is several times slower.
constexpr double kTimeout = 600.0;

// The settings window with the real mouse and the shipped 800 x 600 window: the start window's
// Settings opens it; the boxes change nothing until Apply; the music slider sets the volume at
// once; a screen size from the list and Apply make the window 1024 x 768; Back returns to the
// start window.
const char* kSettingsDriver = R"(
dofile("Scripts/GameStartup.lua")
dofile("Scripts/DrivenRun.lua")
local gameUpdate = DUpdate
local frames, lastOver, last = 0, nil, nil
function DUpdate()
  gameUpdate()
  frames = frames + 1
  if frames == 20 then D.Mes("settings run: ready") end
  if GuiObjectOver ~= lastOver then
    lastOver = GuiObjectOver
    D.Mes("settings run: over " .. tostring(GuiObjectOver))
  end
  local s = D.GetSettings()
  local now = "settings run: window " .. MainMenu.GetCurrentWindow() .. " size " .. s.ScreenWidth .. " x " ..
    s.ScreenHeight .. " vsync " .. tostring(s.Vsync) .. " speech " .. tostring(s.ZorblinSpeech) .. " music " ..
    D.GetMusicVolume()
  if now ~= last then
    last = now
    D.Mes(now)
  end
  DrivenRun.EndWhenAsked()
end
)";

class SettingsRun : public drevtest::DrivenProgram {
 protected:
  SettingsRun() : DrivenProgram(DREV_PROGRAM, kSettingsDriver, kTimeout) {}
};

TEST_F(SettingsRun, TheSettingsWindowChangesTheSettingsAndTheVolumeAndGoesBack) {
  size_t at = WaitFor("settings run: ready");
  ASSERT_NE(at, std::string::npos) << Log();
  ASSERT_TRUE(TakeMainWindow()) << "no main window";
  const std::string start = "window StartWindow size 800 x 600 vsync true speech true music 128";
  ASSERT_NE(WaitFor(start), std::string::npos);

  // Screen units: 400 pixels each, from the centre (400, 300), y up.
  ClickAt(400, 376);  // Settings, 0.19 below the centre
  at = WaitFor("window SettingsWindow size 800 x 600 vsync true speech true music 128", at);
  ASSERT_NE(at, std::string::npos) << "the settings window did not open";
  ClickAt(168, 264);  // Vertical sync
  ClickAt(436, 264);  // Zorblin speech
  ClickAt(427, 348);  // the music slider a fifth of the way (the press lands at 428): 51 of 255, at once
  at = WaitFor("window SettingsWindow size 800 x 600 vsync true speech true music 51", at);
  ASSERT_NE(at, std::string::npos) << "the slider set no volume, or the boxes acted before Apply";
  ClickAt(304, 500);  // Apply
  at = WaitFor("window SettingsWindow size 800 x 600 vsync false speech false music 51", at);
  ASSERT_NE(at, std::string::npos) << "Apply did not reach the settings";

  // The list opens on a click and takes its second row, 1024 x 768, one row height (32) down.
  ClickAt(464, 152);
  ClickAt(464, 216);
  ClickAt(304, 500);  // Apply
  at = WaitFor("window SettingsWindow size 1024 x 768 vsync false speech false music 51", at);
  ASSERT_NE(at, std::string::npos) << "the screen size was not applied";
  // The window is 1024 x 768 now, 512 pixels a unit: Back at (0.24, -0.5).
  ClickAt(635, 640);
  at = WaitFor("window StartWindow size 1024 x 768 vsync false speech false music 51", at);
  EXPECT_NE(at, std::string::npos) << "Back did not return to the start window";
  ASSERT_TRUE(EndRun()) << "the program did not end";
  EXPECT_EQ(program.ExitCode(), 0);
  const std::string text = Log();
  EXPECT_EQ(text.find("<Type>Error</Type>"), std::string::npos) << "an error entry in the log";
}

}  // namespace
