#pragma once
// Shared pieces of the script tests: test commands reachable as D.Test..., what scripts report
// through them, a view of the log since a point, and temporary script files.
#include <filesystem>
#include <string>
#include <vector>

namespace DREV::test {

// The archetype whose cogs D.TestMakeCog() makes; the test using it registers it.
inline constexpr const char* kCaseArchetype = "ScriptCaseProbe";

// Registers the D.Test... commands once per process.
void RegisterScriptTestCommands();

// Texts scripts sent with D.TestReport(text), and the results of D.TestCaseResult.
struct CaseResult {
  std::string name;
  bool passed = false;
  std::string detail;
};
std::vector<std::string>& Reports();
std::vector<CaseResult>& CaseResults();
int& CasesDone();

// The log entries made after construction (the console keeps the most recent ones only, so
// watch a few entries at a time).
class LogWatch {
 public:
  LogWatch();
  std::vector<std::string> Lines() const;
  // Entries that start with prefix.
  int Count(const std::string& prefix) const;

 private:
  std::string mMarker;
};

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& Path() const { return mPath; }
  // Writes text to the relative path (folders made as needed); answers the full path.
  std::string Write(const std::string& relative, const std::string& text) const;

 private:
  std::filesystem::path mPath;
};

}  // namespace DREV::test
