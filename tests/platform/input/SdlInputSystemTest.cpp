/*
 * Feeds hand-built SDL events to SdlInputSystem and checks what its keyboard and mouse devices
 * report. The small functions at the top fill in one event each, HandleEvent takes it in, and
 * GetState on a device gives the result. A device needs a data format before Acquire, and a
 * foreground one also needs window focus. Key and button state lasts across reads, while motion
 * and wheel counts start again from zero after each read. The fixture begins with focus and both
 * devices acquired; the InputDevice tests at the end build their own system to try those steps
 * themselves.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "platform/input/SdlInputSystem.h"

using plat::InputDataFormat;
using plat::InputDeviceKind;

namespace {

// The window id matters because focus is followed per window; most tests stay with window 1, and
// the one about two windows adds a second.
SDL_Event Focus(bool gained, uint32_t window = 1) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  e.window.windowID = window;
  return e;
}

SDL_Event Key(SDL_Scancode scancode, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  // Only the scancode is filled in, not the key symbol, so the lookup has to work from the
  // physical position and not from the keyboard layout.
  e.key.keysym.scancode = scancode;
  return e;
}

SDL_Event Motion(int x, int y, int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  // Position and relative movement are separate fields and need not agree: the cursor test expects
  // the position from x and y, and the device sums from xrel and yrel.
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}

SDL_Event Button(uint8_t button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

SDL_Event Wheel(float notches, bool flipped = false) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  // The whole-number field loses fractions, so 0.25 becomes 0 here and only preciseY carries it. A
  // flipped event keeps its sign and just sets the direction, which leaves the negation to the
  // input system.
  e.wheel.y = int(notches);
  e.wheel.preciseY = notches;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}

// Events synthesised by hand; no display is opened.
class SdlInputSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Focus has to come first, because both devices below are foreground ones and their Acquire
    // fails without it.
    input.HandleEvent(Focus(true));
    keyboard =
        Make(InputDeviceKind::Keyboard, InputDataFormat::KeyboardKeys, plat::kCoopForeground | plat::kCoopNonExclusive);
    mouse = Make(InputDeviceKind::Mouse, InputDataFormat::MouseRelative, plat::kCoopForeground | plat::kCoopExclusive);
  }

  // The order counts: Acquire fails without a format, and neither format nor level can be changed
  // once it has succeeded. EXPECT is used because a fatal assertion cannot stand in a function
  // that returns a value.
  std::unique_ptr<plat::InputDevice> Make(InputDeviceKind kind, InputDataFormat format, unsigned coop) {
    auto d = input.CreateDevice(kind);
    EXPECT_TRUE(d);
    EXPECT_TRUE(d->SetDataFormat(format));
    EXPECT_TRUE(d->SetCooperativeLevel(coop));
    EXPECT_TRUE(d->Acquire());
    return d;
  }

  plat::KeyboardState ReadKeys() {
    plat::KeyboardState k;
    EXPECT_TRUE(keyboard->GetState(k));
    return k;
  }

  plat::MouseState ReadMouse() {
    plat::MouseState m;
    EXPECT_TRUE(mouse->GetState(m));
    return m;
  }

  plat::SdlInputSystem input;
  // Declared after input, so the devices are destroyed before the system they came from.
  std::unique_ptr<plat::InputDevice> keyboard, mouse;
};

TEST_F(SdlInputSystemTest, KeysByPhysicalPosition) {
  input.HandleEvent(Key(SDL_SCANCODE_W, true));
  input.HandleEvent(Key(SDL_SCANCODE_UP, true));
  input.HandleEvent(Key(SDL_SCANCODE_F20, true));  // no code of its own: ignored
  plat::KeyboardState k = ReadKeys();
  EXPECT_EQ(k.keys[17], plat::kDownBit);
  EXPECT_EQ(k.keys[200], plat::kDownBit);
  int down = 0;
  // Counting every key that is down shows that F20 did not land in some other slot; checking 17
  // and 200 alone would miss that.
  for (uint8_t b : k.keys) down += (b & plat::kDownBit) ? 1 : 0;
  EXPECT_EQ(down, 2);
  input.HandleEvent(Key(SDL_SCANCODE_W, false));
  EXPECT_EQ(ReadKeys().keys[17], 0);
  EXPECT_EQ(ReadKeys().keys[200], plat::kDownBit);  // a read does not consume key state
}

TEST_F(SdlInputSystemTest, MotionIsSummedBetweenReads) {
  input.HandleEvent(Motion(10, 20, 3, -4));
  input.HandleEvent(Motion(15, 18, 5, -2));
  plat::MouseState m = ReadMouse();
  // 3 + 5 = 8 and -4 - 2 = -6. The read takes the sums away, so the next one gives 0, while the
  // cursor stays at the last reported position, (15, 18).
  EXPECT_EQ(m.x, 8);
  EXPECT_EQ(m.y, -6);
  m = ReadMouse();
  EXPECT_EQ(m.x, 0);
  EXPECT_EQ(m.y, 0);
  int x = 0, y = 0;
  ASSERT_TRUE(input.GetCursorPosition(x, y));
  EXPECT_EQ(x, 15);
  EXPECT_EQ(y, 18);
}

TEST_F(SdlInputSystemTest, WheelCountsOneHundredTwentyANotch) {
  const struct {
    float notches;
    bool flipped;
    int units;
  } cases[] = {
      {1, false, 120},
      {-2, false, -240},
      {1, true, -120},
      {0.25f, false, 30},
  };
  for (const auto& c : cases) {
    input.HandleEvent(Wheel(c.notches, c.flipped));
    // Each read clears the count, so the cases do not add up. They all come to whole units, 0.25 x
    // 120 = 30 for one, so no fraction is carried into the check below.
    EXPECT_EQ(ReadMouse().wheel, c.units) << c.notches;
  }
  // Fractions of a notch add up until they make a whole unit.
  input.HandleEvent(Wheel(0.004f));
  // 0.004 x 120 = 0.48 and 0.005 x 120 = 0.6. Neither makes a unit alone, but the sum of 1.08
  // gives 1, so the fraction must be kept from one event to the next.
  input.HandleEvent(Wheel(0.005f));
  EXPECT_EQ(ReadMouse().wheel, 1);
}

TEST_F(SdlInputSystemTest, FourButtonsInDeviceOrder) {
  // SDL numbers the middle button before the right one, while the device puts right at 1 and
  // middle at 2, so the index cannot be had by subtracting one.
  const struct {
    uint8_t sdl;
    int index;
  } buttons[] = {
      {SDL_BUTTON_LEFT, 0},
      {SDL_BUTTON_RIGHT, 1},
      {SDL_BUTTON_MIDDLE, 2},
      {SDL_BUTTON_X1, 3},
  };
  // It is never released, so if it took one of the four slots, the checks below would find that
  // slot down.
  input.HandleEvent(Button(SDL_BUTTON_X2, true));  // a fifth button is not kept
  for (const auto& b : buttons) {
    input.HandleEvent(Button(b.sdl, true));
    plat::MouseState m = ReadMouse();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.buttons[i], i == b.index ? plat::kDownBit : 0) << int(b.sdl);
    input.HandleEvent(Button(b.sdl, false));
  }
  plat::MouseState m = ReadMouse();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.buttons[i], 0);
}

TEST_F(SdlInputSystemTest, ForegroundDevicesStopWithTheFocus) {
  input.HandleEvent(Key(SDL_SCANCODE_A, true));
  input.HandleEvent(Button(SDL_BUTTON_LEFT, true));
  EXPECT_TRUE(input.IsRelativeMode());
  // Acquired before the focus goes, to show that the loss stops only the foreground devices.
  auto background =
      Make(InputDeviceKind::Keyboard, InputDataFormat::KeyboardKeys, plat::kCoopBackground | plat::kCoopNonExclusive);

  input.HandleEvent(Focus(false));
  plat::KeyboardState k;
  plat::MouseState m;
  EXPECT_FALSE(keyboard->GetState(k));
  EXPECT_FALSE(mouse->GetState(m));
  EXPECT_FALSE(keyboard->Acquire());
  EXPECT_FALSE(input.IsRelativeMode());
  // The background keyboard goes on reading; keys held at the switch count as let go.
  ASSERT_TRUE(background->GetState(k));
  EXPECT_EQ(k.keys[30], 0);
  // Motion while away is not kept for later.
  input.HandleEvent(Motion(0, 0, 50, 50));

  input.HandleEvent(Focus(true));
  EXPECT_FALSE(keyboard->GetState(k));  // acquisition is not given back by itself
  ASSERT_TRUE(keyboard->Acquire());
  ASSERT_TRUE(mouse->Acquire());
  EXPECT_TRUE(input.IsRelativeMode());
  m = ReadMouse();
  // The 50 units moved while away must not appear. The left button and A never got a release
  // event, so it is the loss of focus that cleared them.
  EXPECT_EQ(m.x, 0);
  EXPECT_EQ(m.buttons[0], 0);
  EXPECT_EQ(ReadKeys().keys[30], 0);
}

// The splash hands focus to the main window; either order of the two reports keeps it.
TEST_F(SdlInputSystemTest, FocusMovingBetweenOurWindowsIsKept) {
  input.HandleEvent(Focus(true, 2));
  // Focus is already with window 2, so a late loss report for window 1 must not count as losing
  // it.
  input.HandleEvent(Focus(false, 1));
  EXPECT_TRUE(keyboard->IsAcquired());
  // Here the loss names the window that has the focus, so the foreground devices are released at
  // once. The gain that follows only makes a new Acquire possible.
  input.HandleEvent(Focus(false, 2));
  input.HandleEvent(Focus(true, 1));
  EXPECT_FALSE(keyboard->IsAcquired());  // there was a moment without focus
  EXPECT_TRUE(keyboard->Acquire());
}

TEST_F(SdlInputSystemTest, RelativeModeFollowsTheExclusiveMouse) {
  EXPECT_TRUE(input.IsRelativeMode());
  mouse->Unacquire();
  EXPECT_FALSE(input.IsRelativeMode());
  ASSERT_TRUE(mouse->Acquire());
  EXPECT_TRUE(input.IsRelativeMode());
  // Destroying the acquired exclusive mouse must end relative mode just as Unacquire does, or the
  // cursor would stay captured with no device left to free it.
  mouse.reset();
  EXPECT_FALSE(input.IsRelativeMode());
}

TEST(InputDevice, CooperativeLevels) {
  // A valid level has exactly one of foreground and background and exactly one of exclusive and
  // non-exclusive. Background with exclusive is refused, and so is any further bit, such as the 16
  // in the last case.
  const struct {
    unsigned flags;
    bool ok;
  } cases[] = {
      {plat::kCoopForeground | plat::kCoopExclusive, true},
      {plat::kCoopForeground | plat::kCoopNonExclusive, true},
      {plat::kCoopBackground | plat::kCoopNonExclusive, true},
      {plat::kCoopBackground | plat::kCoopExclusive, false},
      {0, false},
      {plat::kCoopForeground, false},
      {plat::kCoopExclusive | plat::kCoopNonExclusive | plat::kCoopForeground, false},
      {plat::kCoopForeground | plat::kCoopBackground | plat::kCoopNonExclusive, false},
      {plat::kCoopForeground | plat::kCoopNonExclusive | 16, false},
  };
  plat::SdlInputSystem input;
  for (InputDeviceKind kind : {InputDeviceKind::Keyboard, InputDeviceKind::Mouse}) {
    auto d = input.CreateDevice(kind);
    ASSERT_TRUE(d);
    // One device goes through all the cases, since its level may be set again and again while it
    // is not acquired. The system has had no focus event, so setting a level does not depend on
    // focus.
    for (const auto& c : cases) EXPECT_EQ(d->SetCooperativeLevel(c.flags), c.ok) << c.flags;
  }
}

TEST(InputDevice, FormatMustFitAndComeBeforeAcquiring) {
  plat::SdlInputSystem input;
  auto keyboard = input.CreateDevice(InputDeviceKind::Keyboard);
  auto mouse = input.CreateDevice(InputDeviceKind::Mouse);
  // No data format has been set yet, and that alone makes Acquire fail.
  EXPECT_FALSE(keyboard->Acquire());
  EXPECT_FALSE(keyboard->SetDataFormat(InputDataFormat::MouseRelative));
  EXPECT_FALSE(mouse->SetDataFormat(InputDataFormat::KeyboardKeys));
  ASSERT_TRUE(keyboard->SetDataFormat(InputDataFormat::KeyboardKeys));
  ASSERT_TRUE(mouse->SetDataFormat(InputDataFormat::MouseRelative));
  // Background is the level before any is set, so no focus is needed.
  ASSERT_TRUE(keyboard->Acquire());
  // Even the format it already has is refused while the device is acquired.
  EXPECT_FALSE(keyboard->SetDataFormat(InputDataFormat::KeyboardKeys));
  EXPECT_FALSE(keyboard->SetCooperativeLevel(plat::kCoopForeground | plat::kCoopNonExclusive));
  plat::MouseState m;
  EXPECT_FALSE(keyboard->GetState(m));  // the wrong kind of state
  EXPECT_FALSE(mouse->GetState(m));     // not acquired
}

TEST(InputDevice, DeviceOutlivingItsSystemStaysSafe) {
  std::unique_ptr<plat::InputDevice> mouse;
  {
    // The system lives only in this block, so the mouse is still acquired and exclusive when the
    // system is destroyed.
    plat::SdlInputSystem input;
    input.HandleEvent(Focus(true));
    mouse = input.CreateDevice(InputDeviceKind::Mouse);
    ASSERT_TRUE(mouse->SetDataFormat(InputDataFormat::MouseRelative));
    ASSERT_TRUE(mouse->SetCooperativeLevel(plat::kCoopForeground | plat::kCoopExclusive));
    ASSERT_TRUE(mouse->Acquire());
  }
  plat::MouseState m;
  // The read must succeed with no system left, and the reset after it runs the device's destructor
  // in the same situation, so neither may reach back into the system.
  EXPECT_TRUE(mouse->GetState(m));
  mouse.reset();
}

}  // namespace
