#pragma once
// Stands in for WM_KEYDOWN and WM_CHAR as the main window's key listeners saw them: the nine
// special keys and Enter, Backspace, Tab and Escape from key presses; every other character from
// SDL text input, converted from UTF-8 to Windows-1252 and passed as a signed byte, so
// characters 128-255 arrive as -128 .. -1. Characters that code page cannot hold are dropped.
#include <cstdint>
#include <vector>

namespace plat {

// Listener codes of the special keys.
enum SpecialKeyCode {
  KEYCODE_UP = 1,
  KEYCODE_DOWN = 2,
  KEYCODE_RIGHT = 3,
  KEYCODE_LEFT = 4,
  KEYCODE_DELETE = 5,
  KEYCODE_PAGE_UP = 6,
  KEYCODE_PAGE_DOWN = 7,
  KEYCODE_BACKSPACE = 8,
  KEYCODE_TAB = 9,
  KEYCODE_ENTER = 13,
  KEYCODE_ESCAPE = 27,
  KEYCODE_F11 = 211,
  KEYCODE_F12 = 212,
};

// The listener code of a pressed key (an SDL key code), or 0 when the key gives none.
int KeyDownCode(int32_t sdlKey);

// Appends the listener codes of typed UTF-8 text. Control characters (they come as key presses)
// and broken UTF-8 sequences are dropped with the unmappable characters.
void TextInputCodes(const char* utf8, std::vector<int>& out);

// The Windows-1252 byte of a Unicode code point, or -1 when the code page has none.
int Windows1252Byte(uint32_t codePoint);

}  // namespace plat
