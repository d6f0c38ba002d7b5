// The console in a running level with the real keyboard under Xvfb (xdotool), on the shipped
// start-up and 800 x 600 window: the back-quote opens the console with its line, the typed
// command reaches the line and runs on Return, and no typed letter reaches the game (the sun's
// day-mode key "I" tints the scene, "W" moves the camera). It drives the display's keyboard and
// pointer, so it runs alone.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/DrivenProgram.h"
#include "common/ImageRegions.h"
#include "platform/gfx/ImageFile.h"

using drevtest::Box;
using drevtest::ChangedShare;
using drevtest::Ground;
using drevtest::Share;

namespace {

// The sanitizer build is several times slower.
constexpr double kTimeout = 600.0;

const char* kConsoleDriver = R"(
dofile("Scripts/GameStartup.lua")
dofile("Scripts/DrivenRun.lua")
local gameUpdate = DUpdate
local frames = 0
function DUpdate()
  gameUpdate()
  frames = frames + 1
  if frames == 20 then D.Mes("console run: ready") end
  local shot = DrivenRun.Shot()
  if shot then D.Mes("console run: shot " .. shot) end
  DrivenRun.EndWhenAsked()
end
)";

class ConsoleRun : public drevtest::DrivenProgram {
 protected:
  ConsoleRun() : DrivenProgram(DREV_PROGRAM, kConsoleDriver, kTimeout) {}

  // A capture of the frame as it is now: screenshotN.png, N from 0.
  plat::DecodedImage Shot() {
    const int shot = RequestShot();
    EXPECT_NE(WaitFor("console run: shot " + std::to_string(shot)), std::string::npos);
    plat::DecodedImage image;
    const std::string bytes = drevtest::ReadFile(dir.File("screenshot" + std::to_string(shot - 1) + ".png"));
    std::string error;
    EXPECT_TRUE(plat::DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &image, &error))
        << error;
    return image;
  }
};

TEST_F(ConsoleRun, TypedKeysReachTheConsoleLineAndNotTheGame) {
  size_t at = WaitFor("console run: ready");
  ASSERT_NE(at, std::string::npos) << Log();
  ASSERT_TRUE(TakeMainWindow()) << "no main window";
  // Start, centred at (400, 272), begins level 1.
  ClickAt(400, 272);
  at = WaitFor("Starting Level: Scripts/Levels/Level1.lua", at);
  ASSERT_NE(at, std::string::npos) << "the level did not start";
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const plat::DecodedImage before = Shot();

  // The letters go to the line at once after the back-quote; "W" and "I" are game keys too.
  Do("key grave sleep 1 type --delay 100 Win");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const plat::DecodedImage typed = Shot();
  Do("key Return");
  // Each key is a turn or two even in the sanitizer build.
  const size_t ran = WaitFor("]Win", at, 60);
  EXPECT_NE(ran, std::string::npos) << "the typed command did not run";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Do("key grave");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const plat::DecodedImage closed = Shot();

  for (const plat::DecodedImage* image : {&before, &typed, &closed}) {
    ASSERT_EQ(image->faces.size(), 1u);
    ASSERT_EQ(image->faces[0].width, 800u);
    ASSERT_EQ(image->faces[0].height, 600u);
  }
  // Ground below the console's backdrop and left of the tower, above the HUD's bar; at the
  // right of the game-over window once it shows.
  const Box lower{0, 325, 300, 525};
  const Box right{675, 250, 790, 320};
  EXPECT_GT(Share(before.faces[0], lower, Ground), 0.9);
  EXPECT_GT(Share(typed.faces[0], lower, Ground), 0.9) << "the scene is tinted while the line is open";
  EXPECT_LT(ChangedShare(before.faces[0], typed.faces[0], lower, 24), 0.05) << "the camera moved";
  EXPECT_GT(Share(closed.faces[0], right, Ground), 0.9) << "the scene is tinted after the console closed";
  EXPECT_LT(ChangedShare(before.faces[0], closed.faces[0], right, 24), 0.05);

  ASSERT_TRUE(EndRun()) << "the program did not end";
  EXPECT_EQ(program.ExitCode(), 0);
  const std::string text = Log();
  EXPECT_EQ(text.find("Invalid Command"), std::string::npos) << "a typed letter made a command of its own";
  EXPECT_EQ(text.find("<Type>Error</Type>"), std::string::npos) << "an error entry in the log";
}

}  // namespace
