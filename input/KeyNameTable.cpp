#include "input/KeyNameTable.h"

namespace DREV {

namespace {

struct BuiltInKey {
  const char* name;
  int code;
  char listed;  // the character that looks this key up (0: none)
  char typed;   // the character the key types without Shift
};

// Letters are listed in upper case but type in lower case; the text input upper-cases them
// itself while Shift is down.
constexpr BuiltInKey kBuiltIn[] = {
    {"Mouse1", 0, 0, 0},    {"Mouse2", 1, 0, 0},     {"Mouse3", 2, 0, 0},     {"Mouse4", 3, 0, 0},
    {"Mouse5", 4, 0, 0},    {"Mouse6", 5, 0, 0},     {"Esc", 1, 0, 0},        {"Escape", 1, 0, 0},
    {"1", 2, '1', '1'},     {"2", 3, '2', '2'},      {"3", 4, '3', '3'},      {"4", 5, '4', '4'},
    {"5", 6, '5', '5'},     {"6", 7, '6', '6'},      {"7", 8, '7', '7'},      {"8", 9, '8', '8'},
    {"9", 10, '9', '9'},    {"0", 11, '0', '0'},     {"-", 12, '-', '-'},     {"=", 13, '=', '='},
    {"Back", 14, 0, 0},     {"Tab", 15, '\t', '\t'}, {"Q", 16, 'Q', 'q'},     {"W", 17, 'W', 'w'},
    {"E", 18, 'E', 'e'},    {"R", 19, 'R', 'r'},     {"T", 20, 'T', 't'},     {"Y", 21, 'Y', 'y'},
    {"U", 22, 'U', 'u'},    {"I", 23, 'I', 'i'},     {"O", 24, 'O', 'o'},     {"P", 25, 'P', 'p'},
    {"[", 26, '[', '['},    {"]", 27, ']', ']'},     {"Return", 28, 0, 0},    {"Enter", 28, 0, 0},
    {"LControl", 29, 0, 0}, {"A", 30, 'A', 'a'},     {"S", 31, 'S', 's'},     {"D", 32, 'D', 'd'},
    {"F", 33, 'F', 'f'},    {"G", 34, 'G', 'g'},     {"H", 35, 'H', 'h'},     {"J", 36, 'J', 'j'},
    {"K", 37, 'K', 'k'},    {"L", 38, 'L', 'l'},     {";", 39, ';', ';'},     {"'", 40, '\'', '\''},
    {"Tilde", 41, 0, 0},    {"LShift", 42, 0, 0},    {"\\", 43, '\\', '\\'},  {"Z", 44, 'Z', 'z'},
    {"X", 45, 'X', 'x'},    {"C", 46, 'C', 'c'},     {"V", 47, 'V', 'v'},     {"B", 48, 'B', 'b'},
    {"N", 49, 'N', 'n'},    {"M", 50, 'M', 'm'},     {"Comma", 51, ',', ','}, {".", 52, '.', '.'},
    {"RShift", 54, 0, 0},   {"Space", 57, ' ', ' '}, {"F1", 59, 0, 0},        {"F2", 60, 0, 0},
    {"F3", 61, 0, 0},       {"F4", 62, 0, 0},        {"F5", 63, 0, 0},        {"F6", 64, 0, 0},
    {"F7", 65, 0, 0},       {"F8", 66, 0, 0},        {"F9", 67, 0, 0},        {"F10", 68, 0, 0},
    {"F11", 87, 0, 0},      {"F12", 88, 0, 0},       {"RControl", 157, 0, 0}, {"/", 181, '/', '/'},
    {"SysReq", 183, 0, 0},  {"Pause", 197, 0, 0},    {"Home", 199, 0, 0},     {"Up", 200, 0, 0},
    {"PageUp", 201, 0, 0},  {"Left", 203, 0, 0},     {"Right", 205, 0, 0},    {"End", 207, 0, 0},
    {"Down", 208, 0, 0},    {"PageDown", 209, 0, 0}, {"Delete", 211, 0, 0},
};

}  // namespace

KeyNameTable::KeyNameTable() {
  for (const BuiltInKey& key : kBuiltIn) {
    if (key.listed != 0)
      AddCharKey(key.name, key.code, key.listed);
    else
      SetCode(key.name, key.code);
    mKeys[key.name].character = key.typed;
  }
}

KeyNameTable& KeyNameTable::Instance() {
  static KeyNameTable table;
  return table;
}

int KeyNameTable::GetCode(const std::string& name) const {
  auto it = mNames.find(name);
  return it == mNames.end() ? 0 : it->second;
}

int KeyNameTable::GetCodeForChar(char c) const { return mChars[(unsigned char)c]; }

std::string KeyNameTable::GetName(int code) const {
  for (const auto& [name, record] : mKeys) {
    if (record.code == code) return name;
  }
  return "Unknown";
}

char KeyNameTable::GetChar(int code) const {
  for (const auto& [name, record] : mKeys) {
    if (record.code == code) return record.character;
  }
  return 0;
}

void KeyNameTable::SetCode(const std::string& name, int code) {
  mNames[name] = code;
  // The record follows so that a name and its code read back the same way both ways.
  mKeys[name].code = code;
}

void KeyNameTable::AddCharKey(const std::string& name, int code, char c) {
  SetCode(name, code);
  mChars[(unsigned char)c] = code;
  mKeys[name].character = c;
}

}  // namespace DREV
