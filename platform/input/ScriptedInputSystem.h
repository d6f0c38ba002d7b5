#pragma once
// Test backend in place of DirectInput 8: a test sets, turn by turn, which keys and buttons
// are down, how far the mouse moved, where the cursor is and whether our window has focus,
// and can make any device call fail. Devices follow the same acquire and foreground rules as
// the SDL backend; relative mouse mode is only recorded.
#include "platform/input/InputHub.h"
#include "platform/input/InputSystem.h"

namespace plat {

class ScriptedInputSystem : public InputSystem {
 public:
  // Starts with focus, as a game window normally has it.
  ScriptedInputSystem();

  std::unique_ptr<InputDevice> CreateDevice(InputDeviceKind kind) override;
  bool GetCursorPosition(int& x, int& y) const override;

  void SetFocus(bool focused);
  void SetKey(int code, bool down);
  // Every key at once, as a keyboard read would give it (kDownBit set = down).
  void SetKeyboard(const KeyboardState& state);
  void SetButton(int index, bool down);
  void MoveMouse(int dx, int dy);
  void TurnWheel(int units);
  void SetCursor(int x, int y);
  void SetFailing(InputDeviceKind kind, InputCall call, bool failing);
  bool IsRelativeMode() const;

 private:
  InputHub mHub;
};

}  // namespace plat
