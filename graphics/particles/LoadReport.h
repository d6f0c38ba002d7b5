#pragma once
// Data files of effects and particles that are missing or damaged are reported by name once a
// run, however many cogs ask for them.
#include <string>

namespace DREV {

// Logs "message: file" as an error the first time this pair is reported; true when it logged.
bool ReportBadFileOnce(const std::string& message, const std::string& fileName);
// Whether the file exists; a missing one is reported once as "<what> not found: file". An
// empty name is absent without a report.
bool DataFilePresent(const std::string& what, const std::string& fileName);
// Forgets what was reported (tests).
void ClearBadFileReports();

}  // namespace DREV
