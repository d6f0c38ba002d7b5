/*
 * Checks the table that maps key names, mouse names and characters to key codes and back again.
 * The shared table is compared with a list written out by hand, while the test that changes
 * entries builds a table of its own, since a changed shared table would affect later tests in the
 * same process. Code 0 has two meanings here: it is the answer for an unknown name or character,
 * and also the index of "Mouse1".
 */
#include <gtest/gtest.h>

#include <cctype>

#include "input/KeyNameTable.h"

using DREV::KeyNameTable;

namespace {

// One expected entry. Two entries may share a code, as "Esc" and "Escape" do with 1.
struct NamedKey {
  const char* name;
  int code;
  char listed;  // character that looks the key up, 0 for none
};

// Every keyboard name with its code and character entry, written out independently.
const NamedKey kKeys[] = {
    {"Esc", 1, 0},       {"Escape", 1, 0},  {"1", 2, '1'},      {"2", 3, '2'},        {"3", 4, '3'},
    {"4", 5, '4'},       {"5", 6, '5'},     {"6", 7, '6'},      {"7", 8, '7'},        {"8", 9, '8'},
    {"9", 10, '9'},      {"0", 11, '0'},    {"-", 12, '-'},     {"=", 13, '='},       {"Back", 14, 0},
    {"Tab", 15, '\t'},   {"Q", 16, 'Q'},    {"W", 17, 'W'},     {"E", 18, 'E'},       {"R", 19, 'R'},
    {"T", 20, 'T'},      {"Y", 21, 'Y'},    {"U", 22, 'U'},     {"I", 23, 'I'},       {"O", 24, 'O'},
    {"P", 25, 'P'},      {"[", 26, '['},    {"]", 27, ']'},     {"Return", 28, 0},    {"Enter", 28, 0},
    {"LControl", 29, 0}, {"A", 30, 'A'},    {"S", 31, 'S'},     {"D", 32, 'D'},       {"F", 33, 'F'},
    {"G", 34, 'G'},      {"H", 35, 'H'},    {"J", 36, 'J'},     {"K", 37, 'K'},       {"L", 38, 'L'},
    {";", 39, ';'},      {"'", 40, '\''},   {"Tilde", 41, 0},   {"LShift", 42, 0},    {"\\", 43, '\\'},
    {"Z", 44, 'Z'},      {"X", 45, 'X'},    {"C", 46, 'C'},     {"V", 47, 'V'},       {"B", 48, 'B'},
    {"N", 49, 'N'},      {"M", 50, 'M'},    {"Comma", 51, ','}, {".", 52, '.'},       {"RShift", 54, 0},
    {"Space", 57, ' '},  {"F1", 59, 0},     {"F2", 60, 0},      {"F3", 61, 0},        {"F4", 62, 0},
    {"F5", 63, 0},       {"F6", 64, 0},     {"F7", 65, 0},      {"F8", 66, 0},        {"F9", 67, 0},
    {"F10", 68, 0},      {"F11", 87, 0},    {"F12", 88, 0},     {"RControl", 157, 0}, {"/", 181, '/'},
    {"SysReq", 183, 0},  {"Pause", 197, 0}, {"Home", 199, 0},   {"Up", 200, 0},       {"PageUp", 201, 0},
    {"Left", 203, 0},    {"Right", 205, 0}, {"End", 207, 0},    {"Down", 208, 0},     {"PageDown", 209, 0},
    {"Delete", 211, 0},
};

// Returns a const reference, so a test cannot change the shared table through it by mistake.
const KeyNameTable& Table() { return KeyNameTable::Instance(); }

}  // namespace

// The round trip is compared by code and not by name: "Return" gives 28, 28 gives "Enter", and
// "Enter" gives 28 again.
TEST(KeyNameTable, EveryNameHasItsCodeAndReadsBackToIt) {
  for (const NamedKey& k : kKeys) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(Table().GetCode(k.name), k.code);
    // The name given back for the code may be a synonym, but it names the same key.
    std::string back = Table().GetName(k.code);
    EXPECT_NE(back, "Unknown");
    EXPECT_EQ(Table().GetCode(back), k.code);
    if (k.listed != 0) { EXPECT_EQ(Table().GetCodeForChar(k.listed), k.code); }
  }
}

// Mouse names count from 1 but their values from 0, so they overlap the keyboard codes: "Mouse2"
// and "Esc" both give 1. The number alone does not tell a button from a key; the caller has to
// know which it asked for.
TEST(KeyNameTable, MouseNamesAreButtonIndices) {
  const char* names[] = {"Mouse1", "Mouse2", "Mouse3", "Mouse4", "Mouse5", "Mouse6"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Table().GetCode(names[i]), i) << names[i];
  // A key binding on 1-5 hears the keyboard key's name, never "MouseN".
  EXPECT_EQ(Table().GetName(0), "Mouse1");
  EXPECT_EQ(Table().GetName(1), "Esc");
  EXPECT_EQ(Table().GetName(2), "1");
  EXPECT_EQ(Table().GetName(5), "4");
}

// Names are case-sensitive: "Space" gives 57 but "space" gives 0, the same as an empty name. Of
// two synonyms, only one comes back from the code.
TEST(KeyNameTable, SynonymsAndCase) {
  EXPECT_EQ(Table().GetCode("Escape"), 1);
  EXPECT_EQ(Table().GetCode("Esc"), 1);
  EXPECT_EQ(Table().GetCode("Enter"), 28);
  EXPECT_EQ(Table().GetCode("Return"), 28);
  EXPECT_EQ(Table().GetName(28), "Enter");
  EXPECT_EQ(Table().GetCode("space"), 0);
  EXPECT_EQ(Table().GetCode(""), 0);
}

// The character must match exactly, so 'a' finds nothing because only 'A' is listed. '/' leads to
// 181, the keypad's divide key, and not to 53.
TEST(KeyNameTable, CharacterLookups) {
  EXPECT_EQ(Table().GetCodeForChar('a'), 0);
  EXPECT_EQ(Table().GetCodeForChar(' '), 57);
  EXPECT_EQ(Table().GetCodeForChar('/'), 181);
  EXPECT_EQ(Table().GetCodeForChar(','), 51);
  // Where char is signed this one is -23, so it has to be made unsigned before it can serve as an
  // index.
  EXPECT_EQ(Table().GetCodeForChar('\xE9'), 0);  // a byte above 127 indexes safely
}

// A gap inside the code range, such as 53, and codes outside it get the same answer, so callers
// can pass any number without checking it first.
TEST(KeyNameTable, UnknownCodes) {
  EXPECT_EQ(Table().GetName(53), "Unknown");  // the main slash key has no name
  EXPECT_EQ(Table().GetName(999), "Unknown");
  EXPECT_EQ(Table().GetName(-1), "Unknown");
  EXPECT_EQ(Table().GetChar(999), 0);
}

// Letters type lower case; with Shift the text input upper-cases them, which is the
// character the key is listed under.
TEST(KeyNameTable, LettersTypeLowerCaseAndUpperCaseWithShift) {
  for (char upper = 'A'; upper <= 'Z'; ++upper) {
    int code = Table().GetCode(std::string(1, upper));
    // 0 would mean that the letter is missing from the table, and the checks below would then say
    // nothing about it.
    ASSERT_NE(code, 0) << upper;
    char typed = Table().GetChar(code);
    EXPECT_EQ(typed, char(upper - 'A' + 'a'));
    // toupper is only defined for unsigned char values and EOF, hence the cast.
    char shifted = char(std::toupper((unsigned char)typed));
    EXPECT_EQ(shifted, upper);
    EXPECT_EQ(Table().GetCodeForChar(shifted), code);
  }
}

// Back (14) and Enter (28) give 0 and not a control character, so code that collects text has to
// recognise them by their code. Tab is different and does type '\t'.
TEST(KeyNameTable, OtherKeysTypeTheirCharacter) {
  const struct {
    int code;
    char typed;
  } cases[] = {
      {2, '1'},  {11, '0'},  {12, '-'}, {15, '\t'}, {39, ';'}, {40, '\''}, {43, '\\'}, {51, ','}, {52, '.'},
      {57, ' '}, {181, '/'}, {1, 0},    {14, 0},    {28, 0},   {42, 0},    {59, 0},    {200, 0},  // keys that type
                                                                                                  // nothing
  };
  for (const auto& c : cases) EXPECT_EQ(Table().GetChar(c.code), c.typed) << c.code;
}

// After SetCode the reverse lookup follows, so 99 reads back as "Space". AddCharKey makes 53,
// which has no name in the shared table, answer to a name and a character in one call.
TEST(KeyNameTable, SetCodeAndAddCharKey) {
  KeyNameTable table;
  table.SetCode("Space", 99);
  EXPECT_EQ(table.GetCode("Space"), 99);
  EXPECT_EQ(table.GetName(99), "Space");
  table.AddCharKey("Slash", 53, '?');
  EXPECT_EQ(table.GetCode("Slash"), 53);
  EXPECT_EQ(table.GetCodeForChar('?'), 53);
  EXPECT_EQ(table.GetName(53), "Slash");
  // The shared table is untouched.
  EXPECT_EQ(Table().GetCode("Space"), 57);
  EXPECT_EQ(Table().GetCode("Slash"), 0);
}
