#pragma once
// Names of keys and mouse buttons: a name to its code, a character to its key's code, and a
// code back to a name or to the character its key types. Keyboard codes are the engine's key
// codes (0-255); "Mouse1".."Mouse6" name button indices 0-5, which overlap them.
#include <array>
#include <map>
#include <string>
#include <unordered_map>

namespace DREV {

class KeyNameTable {
 public:
  // A table holding every built-in name.
  KeyNameTable();

  // The one table the engine reads; built on first use.
  static KeyNameTable& Instance();

  // The name's code; 0 for a name not in the table (names are case-sensitive).
  int GetCode(const std::string& name) const;
  // The code of the key listed for that character (upper-case letters, digits, punctuation);
  // 0 when none is.
  int GetCodeForChar(char c) const;
  // The first name, in name order, carrying that code; "Unknown" when none does.
  std::string GetName(int code) const;
  // The character the key of that code types without Shift (letters in lower case); 0 when
  // the first name carrying the code types none, or no name carries it.
  char GetChar(int code) const;
  // Gives the name a code (adds the name when absent).
  void SetCode(const std::string& name, int code);
  // Gives the name a code and makes the character look up that code.
  void AddCharKey(const std::string& name, int code, char c);

 private:
  struct KeyRecord {
    int code = 0;
    char character = 0;
  };

  std::map<std::string, KeyRecord> mKeys;  // ordered by name, searched by code
  std::unordered_map<std::string, int> mNames;
  std::array<int, 256> mChars{};
};

}  // namespace DREV
