#pragma once
// Stands in for GetUserNameA, GetVersionExA, GlobalMemoryStatus, GetSystemTime and the
// processor registry key, on getpwuid, uname, /proc/meminfo and /proc/cpuinfo. Texts keep the
// forms the run-time log header shows; the operating system is uname's name and release.
// Only the first processor is described.
#include <ctime>
#include <string>

namespace plat {

struct MachineInfo {
  std::string userName;
  std::string operatingSystem;
  std::string totalMemory;      // "<n> KBs"
  std::string availableMemory;  // "<n> KBs"
  std::string architecture;     // machine, family, model and stepping
  std::string processorName;
  std::string vendor;
  std::string clockSpeed;  // "<n> MHz"
  std::string startTime;   // UTC, month\day\year hour:minute
};

// Describes this machine now.
MachineInfo ReadMachineInfo();

// "<system> <release>" from uname; empty when uname fails.
std::string OperatingSystemName();

// Fills the two memory texts from the text of /proc/meminfo; "N/A" for a missing field.
void ParseMemInfo(const std::string& meminfo, MachineInfo& info);

// Fills architecture, processor name, vendor and clock speed from the text of /proc/cpuinfo
// (its first processor) and uname's machine name; "N/A" for a missing field.
void ParseCpuInfo(const std::string& cpuinfo, const std::string& machine, MachineInfo& info);

// The start-time text of a UTC time: no leading zeros but for the minute (7\4\2005 9:05).
std::string StartTimeText(const std::tm& utc);

}  // namespace plat
