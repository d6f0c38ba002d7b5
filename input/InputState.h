#pragma once
// The keyboard and mouse as game code sees them in one turn: a KeyState per key and per mouse
// button, the raw states read this turn, the mouse position, previous position, motion and
// wheel. The IO drev reads its devices into it once a turn and answers every query from it.
#include <array>
#include <string>

#include "input/KeyState.h"
#include "platform/input/InputSystem.h"

namespace DREV {

struct MousePoint {
  int x = 0;
  int y = 0;
};

class InputState {
 public:
  InputState();

  // Start-up: every key and button up, no motion, position (100, 100), cursor mode, and the
  // mouse button that IsPrimaryDown reports (0-3; any other never reads as down).
  void Reset(int primaryButton);

  // First half of a turn: reads the keyboard, then the mouse, and steps the key and button
  // states; keys go straight to up while the console line is open. False when a read failed
  // (focus lost): that device is acquired again, every key and button steps toward up, the
  // raw states are cleared and the motion is zero. The turn is then complete; run no input
  // components and skip FinishTurn.
  bool Read(plat::InputDevice& keyboard, plat::InputDevice& mouse, bool consoleOpen);
  // A text input took the keyboard: key queries answer up for the rest of the turn.
  void CaptureKeyboard();
  // Second half of a turn: primary button, previous position, new position (summed motion
  // clamped to the bounds in relative mode, else the cursor from the system) and delta.
  void FinishTurn(const plat::InputSystem& system);

  // Key queries by name or character (letters in either case); all false while captured.
  bool IsKeyTriggered(const std::string& name) const;
  bool IsKeyDown(const std::string& name) const;
  bool IsCharKeyTriggered(char c) const;
  bool IsCharKeyDown(char c) const;
  // KEY_UP for a code outside 0-255 and while the keyboard is captured.
  KeyState GetKeyState(int code) const;

  // Mouse buttons 0 left, 1 right, 2 middle, 3 fourth; any other index reads as not pressed.
  bool IsMouseTriggered(int button) const;
  bool IsMouseDown(int button) const;
  bool IsMouseReleased(int button) const;
  KeyState GetMouseButtonState(int button) const;

  MousePoint GetMousePosition() const { return mPosition; }
  MousePoint GetPreviousMousePosition() const { return mPrevious; }
  // This turn's motion in device counts.
  MousePoint GetMouseDelta() const { return mDelta; }
  // This turn's wheel motion, 120 a notch.
  int GetMouseWheel() const { return mMouse.wheel; }
  bool HasMouseMoved() const { return mMouseMoved; }
  bool IsPrimaryDown() const { return mPrimaryDown; }
  bool IsKeyboardCaptured() const { return mKeyboardCaptured; }
  // The raw states of this turn (kDownBit set = down), read by the input components.
  const plat::KeyboardState& GetKeyboardBuffer() const { return mKeyboard; }
  const plat::MouseState& GetMouseState() const { return mMouse; }

  // Inclusive upper limits of the position in relative mode (back-buffer size).
  void SetMouseBounds(int width, int height);
  // True: the position follows the summed motion (full screen); false: the window cursor.
  void SetRelativeMouse(bool relative);
  bool IsRelativeMouse() const { return mRelative; }

 private:
  void LoseInput();

  std::array<KeyState, plat::kKeyCount> mKeys;
  std::array<KeyState, plat::kMouseButtonCount> mButtons;
  plat::KeyboardState mKeyboard;
  plat::MouseState mMouse;
  MousePoint mPosition{100, 100};
  MousePoint mPrevious;
  MousePoint mDelta;
  MousePoint mBounds;
  bool mRelative = false;
  bool mMouseMoved = false;
  bool mKeyboardCaptured = false;
  int mPrimaryButton = 0;
  bool mPrimaryDown = false;
};

}  // namespace DREV
