#pragma once
// The state of one key or mouse button across turns, and the step from one turn to the next.
#include <cstdint>

namespace DREV {

enum KeyState : int32_t {
  KEY_TRIGGERED = 0,  // went down this turn
  KEY_RELEASED = 1,   // went up this turn
  KEY_UP = 2,         // up; also the state before the first turn
  KEY_HELD = 3,       // down for more than one turn
};

// Down means pressed this turn or held.
inline bool IsDownState(KeyState state) { return state == KEY_TRIGGERED || state == KEY_HELD; }

// The state after a turn in which the key is (or is not) down.
inline KeyState NextKeyState(KeyState previous, bool down) {
  if (down) return IsDownState(previous) ? KEY_HELD : KEY_TRIGGERED;
  return IsDownState(previous) ? KEY_RELEASED : KEY_UP;
}

}  // namespace DREV
