/*
 * Checks how key, button and mouse readings become per-turn input state, using a scripted backend
 * in place of real devices. A test changes the scripted keys, buttons, motion, cursor or focus,
 * runs a turn that reads both devices, and then queries the state. Each turn steps on from the
 * state the last one left, so the order of turns within a test is part of what it checks. gtest
 * builds a new fixture for each test, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "input/InputState.h"
#include "platform/input/ScriptedInputSystem.h"

using namespace DREV;
using plat::InputCall;
using plat::InputDeviceKind;

namespace {

// The tests ask for the same key by this code, by the name "W" and by character, so 17 has to stay
// the code the name table gives for "W".
constexpr int kCodeW = 17;
constexpr int kCodeA = 30;

// Four previous states times two readings give the eight rows, so every step is covered. A key
// that goes down again in the turn right after its release counts as a new press: KEY_RELEASED
// leads straight to KEY_TRIGGERED without a turn of KEY_UP.
TEST(NextKeyState, StepTable) {
  const struct {
    bool down;
    KeyState previous, next;
  } rows[] = {
      {true, KEY_RELEASED, KEY_TRIGGERED},  {true, KEY_UP, KEY_TRIGGERED},
      {true, KEY_TRIGGERED, KEY_HELD},      {true, KEY_HELD, KEY_HELD},
      {false, KEY_TRIGGERED, KEY_RELEASED}, {false, KEY_HELD, KEY_RELEASED},
      {false, KEY_RELEASED, KEY_UP},        {false, KEY_UP, KEY_UP},
  };
  for (const auto& r : rows) EXPECT_EQ(NextKeyState(r.previous, r.down), r.next) << r.previous << " " << r.down;
}

// Keyboard and mouse on the scripted backend, set up as the IO drev sets them up.
class InputStateTest : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp makes gtest skip the test body, so the tests can use both devices
  // without checking them again.
  void SetUp() override {
    keyboard = system.CreateDevice(InputDeviceKind::Keyboard);
    mouse = system.CreateDevice(InputDeviceKind::Mouse);
    ASSERT_TRUE(keyboard && mouse);
    ASSERT_TRUE(keyboard->SetDataFormat(plat::InputDataFormat::KeyboardKeys));
    ASSERT_TRUE(mouse->SetDataFormat(plat::InputDataFormat::MouseRelative));
    ASSERT_TRUE(keyboard->SetCooperativeLevel(plat::kCoopForeground | plat::kCoopNonExclusive));
    ASSERT_TRUE(mouse->SetCooperativeLevel(plat::kCoopForeground | plat::kCoopExclusive));
    ASSERT_TRUE(keyboard->Acquire());
    ASSERT_TRUE(mouse->Acquire());
    // Makes button 0 the primary one, which the lost focus test relies on when it asks
    // IsPrimaryDown.
    state.Reset(0);
  }

  // One turn as the IO drev runs it; false when a read failed.
  bool Turn(bool consoleOpen = false) {
    // A failed read returns before FinishTurn, so whatever a test sees after a false Turn, such as
    // keys let go or motion zeroed, was done by Read alone.
    if (!state.Read(*keyboard, *mouse, consoleOpen)) return false;
    state.FinishTurn(system);
    return true;
  }

  // Members are destroyed in reverse order, so the devices go before the system that created them.
  plat::ScriptedInputSystem system;
  std::unique_ptr<plat::InputDevice> keyboard, mouse;
  InputState state;
};

// One key and one button follow the same script and must agree in every query. The last two turns
// show a press that lasts a single turn: it goes from KEY_TRIGGERED to KEY_RELEASED and is never
// KEY_HELD.
TEST_F(InputStateTest, PressHoldRelease) {
  const struct {
    bool down;
    KeyState expect;
  } turns[] = {
      {false, KEY_UP},       {true, KEY_TRIGGERED}, {true, KEY_HELD},      {true, KEY_HELD},
      {false, KEY_RELEASED}, {false, KEY_UP},       {true, KEY_TRIGGERED}, {false, KEY_RELEASED},
  };
  for (const auto& t : turns) {
    system.SetKey(kCodeW, t.down);
    system.SetButton(1, t.down);
    ASSERT_TRUE(Turn());
    EXPECT_EQ(state.GetKeyState(kCodeW), t.expect);
    EXPECT_EQ(state.GetMouseButtonState(1), t.expect);
    EXPECT_EQ(state.IsKeyDown("W"), IsDownState(t.expect));
    EXPECT_EQ(state.IsKeyTriggered("W"), t.expect == KEY_TRIGGERED);
    // The name table finds no code for a lower-case letter, so an answer for 'w' shows that the
    // character queries themselves accept either case.
    EXPECT_EQ(state.IsCharKeyDown('w'), IsDownState(t.expect));
    EXPECT_EQ(state.IsCharKeyTriggered('W'), t.expect == KEY_TRIGGERED);
    EXPECT_EQ(state.IsMouseTriggered(1), t.expect == KEY_TRIGGERED);
    EXPECT_EQ(state.IsMouseReleased(1), t.expect == KEY_RELEASED);
    EXPECT_EQ(state.IsMouseDown(1), IsDownState(t.expect));
  }
}

// A read takes the level of each key at that moment, not the events since the last read. Down and
// up before the same turn leave the key up, and no KEY_TRIGGERED appears.
TEST_F(InputStateTest, PressBetweenTwoReadsIsNotSeen) {
  system.SetKey(kCodeA, true);
  system.SetKey(kCodeA, false);
  ASSERT_TRUE(Turn());
  EXPECT_EQ(state.GetKeyState(kCodeA), KEY_UP);
}

// A name or character without a key looks up as code 0. With key 0 down in the scripted state,
// these queries would answer true if code 0 were treated like a real key.
TEST_F(InputStateTest, UnknownNamesAndCodesAreNeverDown) {
  system.SetKey(0, true);  // no key reports code 0
  ASSERT_TRUE(Turn());
  EXPECT_FALSE(state.IsKeyDown("NoSuchKey"));
  EXPECT_FALSE(state.IsCharKeyDown('~'));
  EXPECT_EQ(state.GetKeyState(0), KEY_UP);
  // 256 and -1 lie just outside the key codes, so the query has to check the range before it
  // indexes.
  EXPECT_EQ(state.GetKeyState(256), KEY_UP);
  EXPECT_EQ(state.GetKeyState(-1), KEY_UP);
}

TEST_F(InputStateTest, ConsoleSendsKeysStraightUpButNotButtons) {
  system.SetKey(kCodeW, true);
  system.SetButton(0, true);
  ASSERT_TRUE(Turn());
  ASSERT_TRUE(Turn());
  EXPECT_EQ(state.GetKeyState(kCodeW), KEY_HELD);
  // With the line open W goes from KEY_HELD to KEY_UP in one turn. Code that waits for
  // KEY_RELEASED does not get it here, while button 0 keeps its normal steps.
  ASSERT_TRUE(Turn(true));
  EXPECT_TRUE(state.IsKeyboardCaptured());
  EXPECT_EQ(state.GetKeyState(kCodeW), KEY_UP);
  EXPECT_EQ(state.GetMouseButtonState(0), KEY_HELD);
  system.SetButton(0, false);
  ASSERT_TRUE(Turn(true));
  EXPECT_EQ(state.GetMouseButtonState(0), KEY_RELEASED);
  // Still held when the line closes: pressed again.
  ASSERT_TRUE(Turn(false));
  EXPECT_FALSE(state.IsKeyboardCaptured());
  EXPECT_EQ(state.GetKeyState(kCodeW), KEY_TRIGGERED);
}

// A text input that takes the keyboard stops the control maps only; key queries by name, by
// character and by code keep answering for game code.
TEST_F(InputStateTest, KeyboardTakenByATextInputStillAnswersKeyQueries) {
  system.SetKey(kCodeW, true);
  // Read and FinishTurn are called apart because the capture has to fall between them, after the
  // keys of this turn are known.
  ASSERT_TRUE(state.Read(*keyboard, *mouse, false));
  state.CaptureKeyboard();  // a text input took the keyboard this turn
  state.FinishTurn(system);
  EXPECT_TRUE(state.IsKeyboardCaptured());
  EXPECT_TRUE(state.IsKeyDown("W"));
  EXPECT_TRUE(state.IsKeyTriggered("W"));
  EXPECT_TRUE(state.IsCharKeyDown('w'));
  EXPECT_TRUE(state.IsCharKeyTriggered('W'));
  EXPECT_EQ(state.GetKeyState(kCodeW), KEY_TRIGGERED);
  EXPECT_TRUE(state.GetKeyboardBuffer().keys[kCodeW] & plat::kDownBit);
  // The step from KEY_TRIGGERED to KEY_HELD shows that the capture did not disturb the stored key
  // state.
  ASSERT_TRUE(Turn());
  EXPECT_EQ(state.GetKeyState(kCodeW), KEY_HELD);
}

// Without focus the read fails and everything steps as if nothing were down: KEY_HELD,
// KEY_RELEASED, KEY_UP over two failed turns, though the test never lets go of W or button 0. The
// motion of 15, 5 made just before the loss must not show up either.
TEST_F(InputStateTest, LostFocusStepsEverythingUpAndZeroesMotion) {
  system.SetKey(kCodeW, true);
  system.SetButton(0, true);
  ASSERT_TRUE(Turn());
  ASSERT_TRUE(Turn());
  ASSERT_EQ(state.GetKeyState(kCodeW), KEY_HELD);
  ASSERT_TRUE(state.IsPrimaryDown());

  system.MoveMouse(15, 5);
  system.SetFocus(false);
  EXPECT_FALSE(Turn());
  EXPECT_EQ(state.GetKeyState(kCodeW), KEY_RELEASED);
  EXPECT_EQ(state.GetMouseButtonState(0), KEY_RELEASED);
  EXPECT_FALSE(state.IsPrimaryDown());
  EXPECT_FALSE(state.HasMouseMoved());
  EXPECT_EQ(state.GetMouseDelta().x, 0);
  EXPECT_EQ(state.GetMouseDelta().y, 0);
  EXPECT_EQ(state.GetMouseWheel(), 0);
  EXPECT_FALSE(state.GetKeyboardBuffer().keys[kCodeW] & plat::kDownBit);
  EXPECT_FALSE(Turn());
  EXPECT_EQ(state.GetKeyState(kCodeW), KEY_UP);
  EXPECT_EQ(state.GetMouseButtonState(0), KEY_UP);

  // Focus back: the failed turn acquires again, the next read succeeds.
  system.SetFocus(true);
  system.SetKey(kCodeW, true);
  EXPECT_FALSE(Turn());
  EXPECT_TRUE(keyboard->IsAcquired());
  ASSERT_TRUE(Turn());
  // The failed turns left W at KEY_UP, so the key counts as a new press and not as one held since
  // before the loss.
  EXPECT_EQ(state.GetKeyState(kCodeW), KEY_TRIGGERED);
}

// One failing device fails the whole turn. A is still down and its keyboard works, yet it steps to
// KEY_RELEASED, and it is triggered a second time once the mouse reads again.
TEST_F(InputStateTest, FailedMouseReadAlsoLetsKeysGo) {
  system.SetKey(kCodeA, true);
  ASSERT_TRUE(Turn());
  system.SetFailing(InputDeviceKind::Mouse, InputCall::GetState, true);
  EXPECT_FALSE(Turn());
  EXPECT_EQ(state.GetKeyState(kCodeA), KEY_RELEASED);
  system.SetFailing(InputDeviceKind::Mouse, InputCall::GetState, false);
  ASSERT_TRUE(Turn());
  EXPECT_EQ(state.GetKeyState(kCodeA), KEY_TRIGGERED);
}

// Motion from a failed turn has to be thrown away, or the 40, 40 would arrive as a sudden jump in
// the first turn that succeeds.
TEST_F(InputStateTest, MotionMadeWhileTheKeyboardFailsIsDropped) {
  system.SetFailing(InputDeviceKind::Keyboard, InputCall::GetState, true);
  system.MoveMouse(40, 40);
  EXPECT_FALSE(Turn());
  system.SetFailing(InputDeviceKind::Keyboard, InputCall::GetState, false);
  ASSERT_TRUE(Turn());
  EXPECT_FALSE(state.HasMouseMoved());
  EXPECT_EQ(state.GetMouseDelta().x, 0);
}

TEST_F(InputStateTest, RelativeMouseIsClampedToInclusiveBounds) {
  state.SetRelativeMouse(true);
  state.SetMouseBounds(800, 600);
  // Each row starts where the one before ended. 100 + 695 gives 795, then 795 + 20 = 815 is cut to
  // 800 and 10 - 30 to 0. The delta stays the raw movement: the second row reports 20, -30
  // although the position changed by only 5, -10.
  const struct {
    int dx, dy, x, y;
  } moves[] = {
      {695, -90, 795, 10},  // from the start position (100, 100)
      {20, -30, 800, 0},    // the bound itself is reachable
      {-900, 700, 0, 600}, {0, 0, 0, 600}, {5, -1, 5, 599},
  };
  for (const auto& m : moves) {
    system.MoveMouse(m.dx, m.dy);
    ASSERT_TRUE(Turn());
    EXPECT_EQ(state.GetMousePosition().x, m.x);
    EXPECT_EQ(state.GetMousePosition().y, m.y);
    EXPECT_EQ(state.GetMouseDelta().x, m.dx);
    EXPECT_EQ(state.GetMouseDelta().y, m.dy);
    EXPECT_EQ(state.HasMouseMoved(), m.dx != 0 || m.dy != 0);
  }
  // The last row moved from 0, 600 to 5, 599, so the previous position is where the row before it
  // ended.
  EXPECT_EQ(state.GetPreviousMousePosition().x, 0);
  EXPECT_EQ(state.GetPreviousMousePosition().y, 600);
}

// Outside relative mode the position is copied from the cursor and not clamped, so -12 and 900
// come through. The delta still comes from the mouse device: it is 3 while the position goes from
// 100 to -12.
TEST_F(InputStateTest, WindowModeFollowsTheCursorEvenOutsideTheWindow) {
  ASSERT_TRUE(Turn());
  EXPECT_EQ(state.GetMousePosition().x, 100);  // no cursor seen yet
  system.SetCursor(-12, 900);
  system.MoveMouse(3, 0);
  ASSERT_TRUE(Turn());
  EXPECT_EQ(state.GetMousePosition().x, -12);
  EXPECT_EQ(state.GetMousePosition().y, 900);
  EXPECT_EQ(state.GetPreviousMousePosition().x, 100);
  EXPECT_EQ(state.GetMouseDelta().x, 3);
}

// The wheel value belongs to one turn and is not summed up, so a turn without new wheel movement
// reads 0.
TEST_F(InputStateTest, WheelAloneIsNotMotion) {
  system.TurnWheel(-240);
  ASSERT_TRUE(Turn());
  EXPECT_EQ(state.GetMouseWheel(), -240);
  EXPECT_FALSE(state.HasMouseMoved());
  ASSERT_TRUE(Turn());
  EXPECT_EQ(state.GetMouseWheel(), 0);
}

// All four buttons are down, so a number wrapped or clamped into range, such as 4 to 0 or -1 to 3,
// would wrongly read as pressed.
TEST_F(InputStateTest, ButtonNumbersOutsideTheFourReadAsNotPressed) {
  for (int b = 0; b < 4; ++b) system.SetButton(b, true);
  ASSERT_TRUE(Turn());
  for (int b : {-1, 4, 5, 100}) {
    EXPECT_FALSE(state.IsMouseTriggered(b)) << b;
    EXPECT_FALSE(state.IsMouseDown(b)) << b;
    EXPECT_FALSE(state.IsMouseReleased(b)) << b;
    EXPECT_EQ(state.GetMouseButtonState(b), KEY_UP) << b;
  }
  for (int b = 0; b < 4; ++b) EXPECT_TRUE(state.IsMouseTriggered(b)) << b;
}

// Only button 1 is down. Primary 3 is a real button that is up, while 4 and -1 name no button and
// must read as not down.
TEST_F(InputStateTest, PrimaryButton) {
  const struct {
    int primary;
    bool down;
  } cases[] = {{0, false}, {1, true}, {3, false}, {4, false}, {-1, false}};
  for (const auto& c : cases) {
    state.Reset(c.primary);
    system.SetButton(1, true);
    ASSERT_TRUE(Turn());
    EXPECT_EQ(state.IsPrimaryDown(), c.down) << c.primary;
  }
}

}  // namespace
