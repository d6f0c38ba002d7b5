#pragma once
// Stands in for the part of DirectInput 8 that sits between the raw devices and the engine:
// the current key and button bits, motion summed per acquired mouse device between reads,
// and the foreground rules (a foreground device loses its acquisition with the focus and can
// be acquired again only once a window of ours has it). Fed by a backend (SDL events or a test
// script); knows nothing of where the input comes from. An exclusive mouse, while acquired,
// asks for relative mouse mode through the handler its backend installs.
#include <functional>
#include <memory>

#include "platform/input/InputDevice.h"

namespace plat {

// The device calls a test can make fail.
enum class InputCall { Create, SetDataFormat, SetCooperativeLevel, Acquire, GetState };

class InputHub {
 public:
  InputHub();
  ~InputHub();
  InputHub(const InputHub&) = delete;
  InputHub& operator=(const InputHub&) = delete;

  // A device fed from this hub; it stays valid (and idle) if the hub goes first.
  std::unique_ptr<InputDevice> CreateDevice(InputDeviceKind kind);

  // Focus of our windows; losing it unacquires every foreground device and lets go of every
  // key and button, whose releases would otherwise never arrive.
  void SetFocus(bool focused);
  bool HasFocus() const;
  // Key code 1-255; other codes are ignored (no key reports 0).
  void SetKey(int code, bool down);
  // Button 0 left, 1 right, 2 middle, 3 fourth; other indices are ignored.
  void SetButton(int index, bool down);
  // Adds to the motion of every acquired mouse device.
  void AddMotion(int dx, int dy);
  // Adds wheel units (120 a notch) to every acquired mouse device.
  void AddWheel(int units);
  void SetCursor(int x, int y);
  bool GetCursor(int& x, int& y) const;

  // Called with true when an acquired exclusive mouse appears, false when the last one goes.
  void SetRelativeModeHandler(std::function<void(bool)> handler);
  bool IsRelativeMode() const;

  // Test hook: the call fails for every device of that kind while set.
  void SetFailing(InputDeviceKind kind, InputCall call, bool failing);

  struct Core;  // shared with the devices

 private:
  std::shared_ptr<Core> mCore;
};

}  // namespace plat
