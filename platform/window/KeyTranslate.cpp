// SDL key codes and UTF-8 text to the listeners' key codes; pure, no SDL state.
#include "platform/window/KeyTranslate.h"

#include <SDL.h>

namespace plat {

int KeyDownCode(int32_t sdlKey) {
  switch (sdlKey) {
    case SDLK_UP: return KEYCODE_UP;
    case SDLK_DOWN: return KEYCODE_DOWN;
    case SDLK_RIGHT: return KEYCODE_RIGHT;
    case SDLK_LEFT: return KEYCODE_LEFT;
    case SDLK_DELETE: return KEYCODE_DELETE;
    case SDLK_PAGEUP: return KEYCODE_PAGE_UP;
    case SDLK_PAGEDOWN: return KEYCODE_PAGE_DOWN;
    case SDLK_F11: return KEYCODE_F11;
    case SDLK_F12: return KEYCODE_F12;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KEYCODE_ENTER;
    case SDLK_BACKSPACE: return KEYCODE_BACKSPACE;
    case SDLK_TAB: return KEYCODE_TAB;
    case SDLK_ESCAPE: return KEYCODE_ESCAPE;
    default: return 0;
  }
}

int Windows1252Byte(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  // The 0x80-0x9F row of the code page; the five holes in it (81, 8D, 8F, 90, 9D) hold nothing.
  static const struct {
    uint32_t cp;
    int byte;
  } kRow[] = {
      {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86}, {0x2021, 0x87},
      {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91},
      {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98},
      {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
  };
  for (const auto& e : kRow) {
    if (e.cp == cp) return e.byte;
  }
  return -1;
}

namespace {

// Decodes one UTF-8 character at s; returns its length, or 0 for a broken sequence.
int DecodeUtf8(const unsigned char* s, uint32_t* cp) {
  unsigned char c = s[0];
  int len;
  uint32_t v;
  if (c < 0x80) {
    *cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    len = 2;
    v = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    v = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    v = c & 0x07;
  } else {
    return 0;
  }
  for (int i = 1; i < len; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;  // also stops at the terminating zero
    v = (v << 6) | (s[i] & 0x3F);
  }
  static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < kMin[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return len;
}

}  // namespace

void TextInputCodes(const char* utf8, std::vector<int>& out) {
  if (!utf8) return;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
  while (*s) {
    uint32_t cp = 0;
    int len = DecodeUtf8(s, &cp);
    if (len == 0) {
      ++s;
      continue;
    }
    s += len;
    if (cp < 0x20 || cp == 0x7F) continue;
    int byte = Windows1252Byte(cp);
    if (byte < 0) continue;
    out.push_back(static_cast<int>(static_cast<signed char>(static_cast<unsigned char>(byte))));
  }
}

}  // namespace plat
