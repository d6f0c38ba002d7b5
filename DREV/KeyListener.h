#pragma once
// Receives the main window's key codes: 1-4 arrows, 5 Delete, 6/7 Page Up/Down, 211 F11,
// 212 F12, and typed characters as signed bytes (Enter 13, Backspace 8).
namespace DREV {

class KeyListener {
 public:
  virtual ~KeyListener() = default;
  virtual void OnKey(int code) = 0;
};

}  // namespace DREV
