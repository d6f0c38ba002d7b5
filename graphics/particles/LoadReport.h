#pragma once
// Data files of effects and particles that are missing or damaged are reported by name once a
// run, however many cogs ask for them.
#include <string>

namespace DREV {

// Logs "message: file" as an error the first time this pair is reported; true when it logged.
bool ReportBadFileOnce(const std::string& message, const std::string& fileName);
// Forgets what was reported (tests).
void ClearBadFileReports();

}  // namespace DREV
