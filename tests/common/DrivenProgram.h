#pragma once
// The real program in a copy of the built data folder with its main window played through
// xdotool, the real mouse and keys: a driver script of the test's own stands in for the start-up
// script (the shipped one stays at hand as Scripts/GameStartup.lua, and the program's side of
// the captures and the end asked for below as Scripts/DrivenRun.lua), and the test waits for
// what that script writes to the run-time log. One deadline covers the whole run. The runs
// drive the display's one pointer and keyboard, so they run alone.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "common/ProgramProcess.h"
#include "common/TempDir.h"

namespace drevtest {

// Runs a shell command; true when it exits with 0.
bool Shell(const std::string& command);
// A shell command's standard output without its trailing line ends and blanks.
std::string ShellOutput(const std::string& command);

class DrivenProgram : public ::testing::Test {
 protected:
  // program: the built program; driver: the run's start-up script; timeoutSeconds: how long
  // the whole run may take (from its start).
  DrivenProgram(std::string program, std::string driver, double timeoutSeconds);

  // Skips without a display or xdotool; otherwise starts the program in its data folder.
  void SetUp() override;
  void TearDown() override;

  // The run-time log as it stands now.
  std::string Log() const;
  // Waits for the text in the log after the offset; answers the offset after it, npos at the
  // deadline. A limit in seconds waits no longer than that.
  size_t WaitFor(const std::string& text, size_t from = 0, int limitSeconds = 0);
  // Finds the program's shown main window, moves it to the display's corner, raises and
  // focuses it; false when there is none.
  bool TakeMainWindow();

  // Runs xdotool with these arguments.
  void Do(const std::string& xdotool);
  // Moves the pointer to x, y of the main window and then a pixel to the right, so that the
  // game sees a move, pausing after each step.
  void MoveTo(int x, int y, double pauseSeconds = 0.3);
  // Presses and releases the button, then gives the game time to act on it.
  void Click(int button = 1, double afterSeconds = 0.4);
  void ClickAt(int x, int y) {
    MoveTo(x, y);
    Click();
  }
  // Asks for a capture (DrivenRun.Shot): the next number goes to shot.txt. Answers it; the
  // capture is screenshot<number - 1>.png.
  int RequestShot();
  // Writes end.txt, the cue to exit (DrivenRun.EndWhenAsked), and waits for the program to end; false
  // when it has not by the deadline.
  bool EndRun();

  TempDir dir;
  std::string log;  // the run-time log's path
  std::chrono::steady_clock::time_point deadline;
  ProgramProcess program;
  std::string window;  // the main window's id, for xdotool
  int shots = 0;

 private:
  std::string mProgram;
  std::string mDriver;
  double mTimeoutSeconds;
};

}  // namespace drevtest
