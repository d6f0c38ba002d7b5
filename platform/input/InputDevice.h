#pragma once
// Stands in for a DirectInput 8 device (the system keyboard or the system mouse): data format,
// cooperative level, acquire and immediate state reads. Only what the engine uses: the standard
// 256-byte keyboard state and the standard 16-byte mouse state with relative axes; no buffered
// data, no force feedback, no property pages.
#include <cstddef>
#include <cstdint>

namespace plat {

// Cooperative-level flags, combined one of each pair: (foreground or background) with
// (exclusive or non-exclusive). Exclusive with background is refused for keyboard and mouse.
constexpr unsigned kCoopExclusive = 1;
constexpr unsigned kCoopNonExclusive = 2;
constexpr unsigned kCoopForeground = 4;
constexpr unsigned kCoopBackground = 8;

// Bit 7 of a key or button byte: down.
constexpr uint8_t kDownBit = 0x80;

constexpr std::size_t kKeyCount = 256;
constexpr std::size_t kMouseButtonCount = 4;
constexpr std::size_t kKeyboardStateSize = 256;
constexpr std::size_t kMouseStateSize = 16;

// One byte per key code (0-255); kDownBit set while the key is down.
struct KeyboardState {
  uint8_t keys[kKeyCount] = {};
};

// Motion since the previous read (device counts; wheel 120 a notch, positive away from the
// user), then the buttons left, right, middle, fourth with kDownBit set while down.
struct MouseState {
  int32_t x = 0;
  int32_t y = 0;
  int32_t wheel = 0;
  uint8_t buttons[kMouseButtonCount] = {};
};

static_assert(sizeof(KeyboardState) == kKeyboardStateSize);
static_assert(sizeof(MouseState) == kMouseStateSize);

enum class InputDeviceKind { Keyboard, Mouse };

// The layouts a device can be read in; each fits one kind of device.
enum class InputDataFormat { KeyboardKeys, MouseRelative };

class InputDevice {
 public:
  virtual ~InputDevice() = default;
  virtual InputDeviceKind GetKind() const = 0;
  // False when the format does not fit the device or the device is acquired.
  virtual bool SetDataFormat(InputDataFormat format) = 0;
  // False for an invalid combination of flags or while the device is acquired.
  virtual bool SetCooperativeLevel(unsigned flags) = 0;
  // False without a data format, or for a foreground device while no window of ours has focus.
  virtual bool Acquire() = 0;
  virtual void Unacquire() = 0;
  virtual bool IsAcquired() const = 0;
  // The state of this moment; false when not acquired (a foreground device loses its
  // acquisition with the focus) or when the device is of the other kind. A mouse read
  // returns the motion since the previous read and starts the next sum at zero.
  virtual bool GetState(KeyboardState& out) = 0;
  virtual bool GetState(MouseState& out) = 0;
};

}  // namespace plat
