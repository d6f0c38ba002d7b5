#pragma once
// Stands in for the DirectInput 8 interface: makes the system keyboard and mouse devices, and
// answers the cursor position in the main window's client coordinates (what GetCursorPos and
// ScreenToClient gave). Real backend: SdlInputSystem; test backend: ScriptedInputSystem.
#include <memory>

#include "platform/input/InputDevice.h"

namespace plat {

class InputSystem {
 public:
  virtual ~InputSystem() = default;
  // A new device of that kind, or null when it cannot be made.
  virtual std::unique_ptr<InputDevice> CreateDevice(InputDeviceKind kind) = 0;
  // The cursor in client coordinates (it may lie outside the window); false while unknown.
  virtual bool GetCursorPosition(int& x, int& y) const = 0;
};

}  // namespace plat
