/*
 * Converts values to text and tests or lower-cases text byte by byte, without depending on the
 * global locale. The numeric ToString overloads share Format.
 */
#include "DREV/base/TextUtil.h"

namespace DREV {

namespace {
template <class T>
std::string Format(const T& value, int precision = -1) {
  std::ostringstream out;
  // Keeps "." as the decimal point and leaves out digit grouping, whatever the global locale is.
  out.imbue(std::locale::classic());
  if (precision >= 0) out.precision(precision);
  out << value;
  return out.str();
}

bool AllOf(const std::string& text, const char* allowed) {
  return text.find_first_not_of(allowed) == std::string::npos;
}
}  // namespace

void ToLower(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
}

bool IsNumberText(const std::string& text) { return AllOf(text, "-0123456789."); }

bool IsIntegerText(const std::string& text) { return AllOf(text, "-0123456789"); }

std::string ToString(int value) { return Format(value); }
std::string ToString(unsigned value) { return Format(value); }
std::string ToString(unsigned short value) { return Format(value); }
std::string ToString(char value) { return std::string(1, value); }
// The stream default of six significant digits applies, so 1234567.0f becomes "1.23457e+06" and
// does not read back exactly.
std::string ToString(float value) { return Format(value); }
std::string ToString(double value) { return Format(value); }
std::string ToString(std::string value) { return value; }
std::string ToStringPrecision2(int value) { return Format(value, 2); }

}  // namespace DREV
