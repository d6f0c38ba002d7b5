#pragma once
// Text helpers of the console, used throughout the engine. Conversions use the classic locale
// and standard stream formatting.
#include <locale>
#include <sstream>
#include <string>

namespace DREV {

// Lower-cases A-Z in place; other bytes are left as they are.
void ToLower(std::string& text);
// Every character is one of "-0123456789." (so also the empty text).
bool IsNumberText(const std::string& text);
// Every character is one of "-0123456789".
bool IsIntegerText(const std::string& text);

// The value stream extraction reads from the text (leading blanks skipped, reading stops at the
// first character that does not fit); 0 when nothing can be read.
template <class T>
T FromString(const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  T value{};
  in >> value;
  return value;
}

// The text stream insertion gives with default formatting.
std::string ToString(int value);
std::string ToString(unsigned value);
std::string ToString(unsigned short value);
std::string ToString(char value);
std::string ToString(float value);
std::string ToString(double value);
std::string ToString(std::string value);
// Precision 2 set first, which does not change an integer.
std::string ToStringPrecision2(int value);

}  // namespace DREV
