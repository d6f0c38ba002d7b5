#pragma once
// Declared ranges of values that come from outside: fields read from data files and arguments of
// console and script commands. A value outside its range is logged once for its place (file and
// field, or command and argument) and clamped into the range, or refused where a clamp makes no
// sense; a value that is not finite is always refused. Declared where the value is serialised or bound.
#include <cmath>
#include <string>

namespace DREV {

struct ValueRange {
  double min;
  double max;
  bool refuse = false;  // outside is refused (the value before stays), not clamped
};

enum class RangeCheck { INSIDE, CLAMPED, REFUSED };

// Logs text as an error the first time key is seen; true when it was logged now.
bool LogOnce(const std::string& key, const std::string& text);
// A number as a report shows it.
std::string RangeNumberText(double value);
// Logs once for where and what that value was outside range and what became of it (kept is
// the value that stays; not a number when nothing does, as for a refused call).
void ReportOutOfRange(const std::string& where, const std::string& what, double value, const ValueRange& range,
                      RangeCheck verdict, double kept);

// Checks value, which was before until it was read or passed; a refused one becomes before
// again, reported as kept unless keepsBefore is false.
template <class T>
RangeCheck CheckValue(T& value, const T& before, const ValueRange& range, const std::string& where,
                      const std::string& what, bool keepsBefore = true) {
  const double v = double(value);
  if (v >= range.min && v <= range.max) return RangeCheck::INSIDE;  // NaN fails both
  const RangeCheck verdict = !std::isfinite(v) || range.refuse ? RangeCheck::REFUSED : RangeCheck::CLAMPED;
  if (verdict == RangeCheck::REFUSED)
    value = before;
  else
    value = v < range.min ? T(range.min) : T(range.max);
  const bool nothingKept = verdict == RangeCheck::REFUSED && !keepsBefore;
  ReportOutOfRange(where, what, v, range, verdict, nothingKept ? std::nan("") : double(value));
  return verdict;
}

}  // namespace DREV
