#pragma once
// A receiver of keys from the main window (the console, the GUI, a focused text box).
namespace DREV {

class KeyListener {
 public:
  // Codes: 1-7 arrows, Delete and paging keys, 211 F11, 212 F12, 8 Backspace, 9 Tab,
  // 13 Enter, 27 Escape, and typed characters as signed Windows-1252 bytes (128-255 as -128..-1).
  virtual void OnKey(int code) = 0;
  // True when this listener takes code for itself alone (a focused text box): the main window
  // then gives the key to the listeners that take it and to no other.
  virtual bool TakesKey(int /*code*/) const { return false; }
  virtual ~KeyListener() = default;
};

}  // namespace DREV
