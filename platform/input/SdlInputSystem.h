#pragma once
// Stands in for DirectInput 8 on SDL2 events. The window pump hands every SDL event to
// HandleEvent; the devices read what the events built up. Keys are numbered by physical
// position (ScancodeTable); mouse motion is summed from motion events, the wheel counts 120 a
// notch; buttons are left, right, middle and the first extra button (a fifth is not kept).
// "Foreground" means a window of ours has keyboard focus (which one is not checked), and an
// exclusive mouse is SDL's relative mouse mode. Limits: a key or button pressed and let go
// between two reads is not seen; keyboard exclusivity changes nothing; the cursor outside the
// window comes from SDL's global mouse state, which some display servers do not give.
#include <cstdint>
#include <vector>

#include "platform/input/InputHub.h"
#include "platform/input/InputSystem.h"

union SDL_Event;

namespace plat {

class SdlInputSystem : public InputSystem {
 public:
  SdlInputSystem();
  ~SdlInputSystem() override;

  std::unique_ptr<InputDevice> CreateDevice(InputDeviceKind kind) override;
  bool GetCursorPosition(int& x, int& y) const override;

  // Feeds one event from the window pump; events of no interest are ignored.
  void HandleEvent(const SDL_Event& event);

  bool IsRelativeMode() const;

 private:
  InputHub mHub;
  double mWheelRemainder = 0;  // part of a notch not yet passed on (smooth-scrolling wheels)
  uint32_t mWindowID = 0;      // the window the mouse or focus was last seen in
  // Windows that reported gaining focus and not yet losing it; kept per window so that the
  // order in which two windows report the hand-over does not matter.
  std::vector<uint32_t> mFocused;
};

}  // namespace plat
