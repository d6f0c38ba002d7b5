#include "platform/input/ScriptedInputSystem.h"

namespace plat {

ScriptedInputSystem::ScriptedInputSystem() { mHub.SetFocus(true); }

std::unique_ptr<InputDevice> ScriptedInputSystem::CreateDevice(InputDeviceKind kind) { return mHub.CreateDevice(kind); }

bool ScriptedInputSystem::GetCursorPosition(int& x, int& y) const { return mHub.GetCursor(x, y); }

void ScriptedInputSystem::SetFocus(bool focused) { mHub.SetFocus(focused); }

void ScriptedInputSystem::SetKey(int code, bool down) { mHub.SetKey(code, down); }

void ScriptedInputSystem::SetKeyboard(const KeyboardState& state) {
  for (int code = 0; code < int(kKeyCount); ++code) mHub.SetKey(code, state.keys[code] & kDownBit);
}

void ScriptedInputSystem::SetButton(int index, bool down) { mHub.SetButton(index, down); }

void ScriptedInputSystem::MoveMouse(int dx, int dy) { mHub.AddMotion(dx, dy); }

void ScriptedInputSystem::TurnWheel(int units) { mHub.AddWheel(units); }

void ScriptedInputSystem::SetCursor(int x, int y) { mHub.SetCursor(x, y); }

void ScriptedInputSystem::SetFailing(InputDeviceKind kind, InputCall call, bool failing) {
  mHub.SetFailing(kind, call, failing);
}

bool ScriptedInputSystem::IsRelativeMode() const { return mHub.IsRelativeMode(); }

}  // namespace plat
