/*
 * Checks the table that turns SDL scancodes into the engine's key codes, first on its own and then
 * against the key name table. Names and scancodes meet only in the key code, so a code changed in
 * one table has to be changed in the other too. Scancodes without a key give 0.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <set>

#include "input/KeyNameTable.h"
#include "platform/input/ScancodeTable.h"

using DREV::KeyNameTable;

TEST(ScancodeTable, EveryKeyCodeAndScancodeOnce) {
  std::set<int> codes, scancodes;
  for (const plat::ScancodeMapping& m : plat::ScancodeMappings()) {
    // 0 is the answer for an unmapped scancode, so no entry may use it as its key code.
    EXPECT_GE(m.keyCode, 1) << m.scancode;
    EXPECT_LE(m.keyCode, 255) << m.scancode;
    EXPECT_TRUE(codes.insert(m.keyCode).second) << "key code " << m.keyCode << " mapped twice";
    EXPECT_TRUE(scancodes.insert(m.scancode).second) << "scancode " << m.scancode << " mapped twice";
    EXPECT_EQ(plat::KeyCodeFromScancode(m.scancode), m.keyCode);
  }
}

TEST(ScancodeTable, LettersDigitsAndArrowsLandOnTheirCodes) {
  const KeyNameTable& names = KeyNameTable::Instance();
  for (int i = 0; i < 26; ++i) {
    std::string letter(1, char('A' + i));
    // SDL numbers the letters in a row, but the key codes follow the keyboard layout (A is 30, B
    // is 48), so the expected code is looked up by name.
    EXPECT_EQ(plat::KeyCodeFromScancode(SDL_SCANCODE_A + i), names.GetCode(letter)) << letter;
  }
  // SDL orders the digit keys 1..9 then 0, as the keyboard does.
  for (int i = 0; i < 10; ++i) {
    // i = 0 gives '1', i = 8 gives '9', and i = 9 gives (9 + 1) % 10 = 0, so '0' comes last.
    std::string digit(1, char('0' + (i + 1) % 10));
    EXPECT_EQ(plat::KeyCodeFromScancode(SDL_SCANCODE_1 + i), names.GetCode(digit)) << digit;
  }
  const struct {
    SDL_Scancode scancode;
    int code;
  } fixed[] = {
      {SDL_SCANCODE_UP, 200},       {SDL_SCANCODE_DOWN, 208},  {SDL_SCANCODE_LEFT, 203},
      {SDL_SCANCODE_RIGHT, 205},    {SDL_SCANCODE_ESCAPE, 1},  {SDL_SCANCODE_RETURN, 28},
      {SDL_SCANCODE_SPACE, 57},     {SDL_SCANCODE_LSHIFT, 42}, {SDL_SCANCODE_RSHIFT, 54},
      {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_GRAVE, 41},  {SDL_SCANCODE_KP_DIVIDE, 181},
      {SDL_SCANCODE_SLASH, 53},     {SDL_SCANCODE_RCTRL, 157}, {SDL_SCANCODE_PAGEUP, 201},
      {SDL_SCANCODE_F12, 88},
  };
  for (const auto& f : fixed) EXPECT_EQ(plat::KeyCodeFromScancode(f.scancode), f.code) << f.scancode;
}

// A key the engine names must be one a keyboard can press.
TEST(ScancodeTable, EveryNamedKeyIsReachable) {
  // A name the table does not know looks up as 0, which is not a valid mapped code, so a misspelt
  // or removed name fails here as well.
  std::set<int> reachable;
  for (const plat::ScancodeMapping& m : plat::ScancodeMappings()) reachable.insert(m.keyCode);
  const char* names[] = {"Esc",      "Back",   "Tab",   "Return", "LControl", "Tilde", "LShift", "\\",       "Comma",
                         ".",        "RShift", "Space", "F1",     "F10",      "F11",   "F12",    "RControl", "/",
                         "SysReq",   "Pause",  "Home",  "Up",     "PageUp",   "Left",  "Right",  "End",      "Down",
                         "PageDown", "Delete", "-",     "=",      "[",        "]",     ";",      "'"};
  for (const char* n : names) EXPECT_TRUE(reachable.count(KeyNameTable::Instance().GetCode(n))) << n;
}

// F20 is a real scancode that has no key code. -1 and SDL_NUM_SCANCODES lie just outside SDL's
// range and must also give 0.
TEST(ScancodeTable, UnmappedAndOutOfRangeGiveZero) {
  EXPECT_EQ(plat::KeyCodeFromScancode(SDL_SCANCODE_UNKNOWN), 0);
  EXPECT_EQ(plat::KeyCodeFromScancode(SDL_SCANCODE_F20), 0);
  EXPECT_EQ(plat::KeyCodeFromScancode(-1), 0);
  EXPECT_EQ(plat::KeyCodeFromScancode(SDL_NUM_SCANCODES), 0);
}
