#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/KeyTranslate.h"

namespace {

TEST(KeyCodeTest, KeyPressesGiveOnlyTheSpecialCodes) {
  const struct {
    int32_t key;
    int code;
  } cases[] = {
      {SDLK_UP, 1},
      {SDLK_DOWN, 2},
      {SDLK_RIGHT, 3},
      {SDLK_LEFT, 4},
      {SDLK_DELETE, 5},
      {SDLK_PAGEUP, 6},
      {SDLK_PAGEDOWN, 7},
      {SDLK_F11, 211},
      {SDLK_F12, 212},
      {SDLK_RETURN, 13},
      {SDLK_KP_ENTER, 13},
      {SDLK_BACKSPACE, 8},
      {SDLK_TAB, 9},
      {SDLK_ESCAPE, 27},
      // Printable keys arrive as text, everything else not at all.
      {SDLK_a, 0},
      {SDLK_SPACE, 0},
      {SDLK_BACKQUOTE, 0},
      {SDLK_F1, 0},
      {SDLK_HOME, 0},
      {SDLK_LSHIFT, 0},
      {SDLK_INSERT, 0},
  };
  for (const auto& c : cases) { EXPECT_EQ(plat::KeyDownCode(c.key), c.code) << SDL_GetKeyName(c.key); }
}

TEST(KeyCodeTest, TextArrivesAsSignedWindows1252Bytes) {
  const struct {
    const char* utf8;
    std::vector<int> codes;
  } cases[] = {
      {"a", {97}},
      {"`", {96}},
      {"Hi!", {72, 105, 33}},
      {"\xC3\xA9", {-23}},                     // é, 0xE9
      {"\xE2\x82\xAC", {-128}},                // €, 0x80
      {"\xC3\x93", {-45}},                     // Ó (211) never reads as F11
      {"\xC3\xBF", {-1}},                      // ÿ, 0xFF
      {"\xC2\xA0", {-96}},                     // no-break space, 0xA0
      {"\xE2\x80\x9C\xC5\xA0", {-109, -118}},  // “ Š
      {"\xE4\xB8\xAD", {}},                    // 中: not in the code page
      {"\xF0\x9F\x98\x80x", {120}},            // emoji dropped, the rest kept
      {"\xC2\x81", {}},                        // C1 control, a hole in the code page
      {"\r\t\x1b\x7f", {}},                    // control characters come as key presses
      {"\xC3", {}},                            // cut sequence
      {"\xC0\xAFz", {122}},                    // overlong "/" is not a slash
      {"\xED\xA0\x80y", {121}},                // surrogate half
      {"\xFF"
       "b",
       {98}},
  };
  for (const auto& c : cases) {
    std::vector<int> got;
    plat::TextInputCodes(c.utf8, got);
    EXPECT_EQ(got, c.codes) << "text bytes: " << ::testing::PrintToString(std::string(c.utf8));
  }
}

TEST(KeyCodeTest, CodePageRowOfSpecialCharacters) {
  EXPECT_EQ(plat::Windows1252Byte(0x20AC), 0x80);
  EXPECT_EQ(plat::Windows1252Byte(0x2122), 0x99);
  EXPECT_EQ(plat::Windows1252Byte(0x0178), 0x9F);
  EXPECT_EQ(plat::Windows1252Byte(0x00D3), 211);
  EXPECT_EQ(plat::Windows1252Byte(0x0100), -1);
  // Each byte of the row is produced by exactly one code point.
  std::vector<int> seen(256, 0);
  for (uint32_t cp = 0; cp < 0x3000; ++cp) {
    int b = plat::Windows1252Byte(cp);
    if (b >= 0) ++seen[b];
  }
  for (int b = 0; b < 256; ++b) {
    bool hole = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    EXPECT_EQ(seen[b], hole ? 0 : 1) << "byte " << b;
  }
}

}  // namespace
