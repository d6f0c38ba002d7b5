#include "input/InputState.h"

#include <algorithm>
#include <cstdint>

#include "input/KeyNameTable.h"

namespace DREV {

namespace {

bool IsDownByte(uint8_t b) { return b & plat::kDownBit; }

bool ValidButton(int button) { return button >= 0 && button < int(plat::kMouseButtonCount); }

// Upper case in the classic locale: only a-z change.
char ClassicUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

int ClampAxis(int position, int motion, int bound) {
  int64_t sum = int64_t(position) + motion;
  return int(std::clamp<int64_t>(sum, 0, std::max(bound, 0)));
}

}  // namespace

InputState::InputState() { Reset(0); }

void InputState::Reset(int primaryButton) {
  mKeys.fill(KEY_UP);
  mButtons.fill(KEY_UP);
  mKeyboard = {};
  mMouse = {};
  mPosition = {100, 100};
  mPrevious = {};
  mDelta = {};
  mRelative = false;
  mMouseMoved = false;
  mKeyboardCaptured = false;
  mPrimaryButton = primaryButton;
  mPrimaryDown = false;
}

bool InputState::Read(plat::InputDevice& keyboard, plat::InputDevice& mouse, bool consoleOpen) {
  mKeyboardCaptured = consoleOpen;
  if (!keyboard.GetState(mKeyboard)) {
    keyboard.Acquire();
    // Drain the mouse too, so motion made meanwhile does not arrive as one jump later.
    plat::MouseState discarded;
    if (!mouse.GetState(discarded)) mouse.Acquire();
    LoseInput();
    return false;
  }
  if (!mouse.GetState(mMouse)) {
    mouse.Acquire();
    LoseInput();
    return false;
  }
  mMouseMoved = mMouse.x != 0 || mMouse.y != 0;
  if (consoleOpen) {
    // Straight to up: the console line swallows the keys without a release turn.
    mKeys.fill(KEY_UP);
  } else {
    for (std::size_t code = 0; code < mKeys.size(); ++code)
      mKeys[code] = NextKeyState(mKeys[code], IsDownByte(mKeyboard.keys[code]));
  }
  for (std::size_t i = 0; i < mButtons.size(); ++i)
    mButtons[i] = NextKeyState(mButtons[i], IsDownByte(mMouse.buttons[i]));
  return true;
}

void InputState::LoseInput() {
  // Without input every key and button counts as let go: a held key gives its release turn
  // rather than staying down until focus returns.
  mKeyboard = {};
  mMouse = {};
  for (KeyState& k : mKeys) k = NextKeyState(k, false);
  for (KeyState& b : mButtons) b = NextKeyState(b, false);
  mMouseMoved = false;
  mPrimaryDown = false;
  mPrevious = mPosition;
  mDelta = {};
}

void InputState::CaptureKeyboard() { mKeyboardCaptured = true; }

void InputState::FinishTurn(const plat::InputSystem& system) {
  mPrimaryDown = ValidButton(mPrimaryButton) && IsDownByte(mMouse.buttons[mPrimaryButton]);
  mPrevious = mPosition;
  if (mRelative) {
    mPosition.x = ClampAxis(mPosition.x, mMouse.x, mBounds.x);
    mPosition.y = ClampAxis(mPosition.y, mMouse.y, mBounds.y);
  } else {
    int x = 0, y = 0;
    if (system.GetCursorPosition(x, y)) mPosition = {x, y};
  }
  mDelta = {mMouse.x, mMouse.y};
}

bool InputState::IsKeyTriggered(const std::string& name) const {
  return GetKeyState(KeyNameTable::Instance().GetCode(name)) == KEY_TRIGGERED;
}

bool InputState::IsKeyDown(const std::string& name) const {
  return IsDownState(GetKeyState(KeyNameTable::Instance().GetCode(name)));
}

bool InputState::IsCharKeyTriggered(char c) const {
  return GetKeyState(KeyNameTable::Instance().GetCodeForChar(ClassicUpper(c))) == KEY_TRIGGERED;
}

bool InputState::IsCharKeyDown(char c) const {
  return IsDownState(GetKeyState(KeyNameTable::Instance().GetCodeForChar(ClassicUpper(c))));
}

KeyState InputState::GetKeyState(int code) const {
  // Code 0 is what unknown names and characters give; no key reports it, so it stays up.
  // A captured keyboard stops only the control maps: the console line has already sent every
  // key up, and a text input leaves game code its key queries.
  if (code < 0 || code >= int(mKeys.size())) return KEY_UP;
  return mKeys[code];
}

bool InputState::IsMouseTriggered(int button) const { return GetMouseButtonState(button) == KEY_TRIGGERED; }

bool InputState::IsMouseDown(int button) const { return IsDownState(GetMouseButtonState(button)); }

bool InputState::IsMouseReleased(int button) const { return GetMouseButtonState(button) == KEY_RELEASED; }

KeyState InputState::GetMouseButtonState(int button) const { return ValidButton(button) ? mButtons[button] : KEY_UP; }

void InputState::SetMouseBounds(int width, int height) { mBounds = {width, height}; }

void InputState::SetRelativeMouse(bool relative) { mRelative = relative; }

}  // namespace DREV
