/*
 * Keeps one program-wide set of message and file name pairs, so a failed load is logged on its
 * first report and stays silent until the set is cleared.
 */
#include "graphics/particles/LoadReport.h"

#include <set>
#include <utility>

#include "DREV/base/Files.h"
#include "DREV/console/Console.h"

namespace DREV {

namespace {
std::set<std::pair<std::string, std::string>>& Reported() {
  static std::set<std::pair<std::string, std::string>> reported;
  return reported;
}
}  // namespace

bool ReportBadFileOnce(const std::string& message, const std::string& fileName) {
  // The pair is the key: the same file under another message logs again.
  if (!Reported().insert({message, fileName}).second) return false;
  Console::Instance().Log(message + ": " + fileName, LOG_ERROR);
  return true;
}

bool DataFilePresent(const std::string& what, const std::string& fileName) {
  if (fileName.empty()) return false;
  if (Exists(fileName)) return true;
  ReportBadFileOnce(what + " not found", fileName);
  return false;
}

void ClearBadFileReports() { Reported().clear(); }

}  // namespace DREV
