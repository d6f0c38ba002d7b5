#include "platform/input/SdlInputSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/input/ScancodeTable.h"

namespace plat {

namespace {

constexpr double kWheelUnitsPerNotch = 120.0;
constexpr double kMaxNotches = 1000.0;

bool VideoRunning() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// SDL numbers buttons 1 left, 2 middle, 3 right, 4 and 5 the extra ones.
int ButtonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
  }
}

}  // namespace

SdlInputSystem::SdlInputSystem() {
  mHub.SetRelativeModeHandler([](bool on) {
    // Without a video subsystem (tests) there is no pointer to capture.
    if (VideoRunning()) SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
  });
  if (VideoRunning()) {
    if (SDL_Window* focus = SDL_GetKeyboardFocus()) {
      mWindowID = SDL_GetWindowID(focus);
      mFocused.push_back(mWindowID);
      mHub.SetFocus(true);
    }
  }
}

SdlInputSystem::~SdlInputSystem() {
  if (mHub.IsRelativeMode() && VideoRunning()) SDL_SetRelativeMouseMode(SDL_FALSE);
}

std::unique_ptr<InputDevice> SdlInputSystem::CreateDevice(InputDeviceKind kind) { return mHub.CreateDevice(kind); }

bool SdlInputSystem::GetCursorPosition(int& x, int& y) const {
  // Over one of our windows the last motion event is exact; outside them only the global
  // position says where the cursor went.
  if (VideoRunning() && mWindowID != 0 && SDL_GetMouseFocus() == nullptr) {
    if (SDL_Window* window = SDL_GetWindowFromID(mWindowID)) {
      int gx = 0, gy = 0, wx = 0, wy = 0;
      SDL_GetGlobalMouseState(&gx, &gy);
      SDL_GetWindowPosition(window, &wx, &wy);
      x = gx - wx;
      y = gy - wy;
      return true;
    }
  }
  return mHub.GetCursor(x, y);
}

void SdlInputSystem::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int code = KeyCodeFromScancode(event.key.keysym.scancode);
      if (code != 0) mHub.SetKey(code, event.type == SDL_KEYDOWN);
      break;
    }
    case SDL_MOUSEMOTION:
      mHub.AddMotion(event.motion.xrel, event.motion.yrel);
      mHub.SetCursor(event.motion.x, event.motion.y);
      mWindowID = event.motion.windowID;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: mHub.SetButton(ButtonIndex(event.button.button), event.type == SDL_MOUSEBUTTONDOWN); break;
    case SDL_MOUSEWHEEL: {
      double notches = event.wheel.preciseY;
      if (!std::isfinite(notches)) break;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      // No wheel turns a thousand notches between two events; the bound keeps the sum an int.
      notches = std::clamp(notches, -kMaxNotches, kMaxNotches);
      mWheelRemainder += notches * kWheelUnitsPerNotch;
      double whole = std::trunc(mWheelRemainder);
      mWheelRemainder -= whole;
      if (whole != 0) mHub.AddWheel(int(whole));
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        mWindowID = event.window.windowID;
        if (std::find(mFocused.begin(), mFocused.end(), mWindowID) == mFocused.end()) mFocused.push_back(mWindowID);
        if (!mHub.HasFocus()) mHub.SetFocus(true);
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        mFocused.erase(std::remove(mFocused.begin(), mFocused.end(), event.window.windowID), mFocused.end());
        if (mFocused.empty() && mHub.HasFocus()) {
          mWheelRemainder = 0;
          mHub.SetFocus(false);
        }
      }
      break;
    default: break;
  }
}

bool SdlInputSystem::IsRelativeMode() const { return mHub.IsRelativeMode(); }

}  // namespace plat
