#pragma once
// Stands in for the keyboard scan codes DirectInput reports: SDL's physical key positions
// (USB usage codes) turned into the set-1 key codes the engine numbers its keys by, so a key
// keeps its code whatever the keyboard layout. Keys with no such code read as 0.
#include <cstddef>
#include <span>

namespace plat {

struct ScancodeMapping {
  int scancode;  // SDL_Scancode
  int keyCode;   // 1-255
};

// Every mapped key, each key code once.
std::span<const ScancodeMapping> ScancodeMappings();

// The key code of an SDL scancode; 0 when the key has none.
int KeyCodeFromScancode(int scancode);

}  // namespace plat
