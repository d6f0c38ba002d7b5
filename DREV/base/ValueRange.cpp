#include "DREV/base/ValueRange.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <set>

#include "DREV/base/Log.h"

namespace DREV {

bool LogOnce(const std::string& key, const std::string& text) {
  // A damaged file loaded again and again, or a script calling in a loop, says it once.
  static std::mutex lock;
  static std::set<std::string> seen;
  {
    std::lock_guard<std::mutex> hold(lock);
    if (!seen.insert(key).second) return false;
  }
  Log(text, LOG_ERROR);
  return true;
}

std::string RangeNumberText(double value) {
  char text[32];
  // Whole numbers in full (a port, a count), others with the digits a float holds.
  if (value == std::trunc(value) && std::fabs(value) < 1e15)
    std::snprintf(text, sizeof text, "%.0f", value);
  else
    std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

void ReportOutOfRange(const std::string& where, const std::string& what, double value, const ValueRange& range,
                      RangeCheck verdict, double kept) {
  std::string outcome;
  if (verdict == RangeCheck::CLAMPED)
    outcome = "clamped to " + RangeNumberText(kept);
  else if (std::isnan(kept))
    outcome = "refused";
  else
    outcome = "refused, keeping " + RangeNumberText(kept);
  LogOnce(where + "\n" + what, where + ": " + what + " " + RangeNumberText(value) + " is outside " +
                                   RangeNumberText(range.min) + " .. " + RangeNumberText(range.max) + "; " + outcome);
}

}  // namespace DREV
