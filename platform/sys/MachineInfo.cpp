// Machine description from getpwuid_r, uname, /proc/meminfo, /proc/cpuinfo and cpufreq.
#include "platform/sys/MachineInfo.h"

#include <pwd.h>
#include <unistd.h>
#include <sys/utsname.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace plat {

namespace {

bool ReadWholeFile(const char* path, std::string& out) {
  std::ifstream in(path);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Lines "key : value" of one block (up to the first empty line when firstBlock is set).
bool FindField(const std::string& text, const std::string& key, char separator, bool firstBlock, std::string& value) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (firstBlock && Trim(line).empty()) break;
    size_t sep = line.find(separator);
    if (sep == std::string::npos) continue;
    if (Trim(line.substr(0, sep)) == key) {
      value = Trim(line.substr(sep + 1));
      return true;
    }
  }
  return false;
}

std::string KilobytesText(const std::string& meminfo, const std::string& key) {
  std::string v;
  if (!FindField(meminfo, key, ':', false, v)) return {};
  char* end = nullptr;
  unsigned long long kb = std::strtoull(v.c_str(), &end, 10);
  if (end == v.c_str()) return {};
  return std::to_string(kb) + " KBs";
}

}  // namespace

std::string OperatingSystemName() {
  struct utsname u;
  if (::uname(&u) != 0) return {};
  return std::string(u.sysname) + " " + u.release;
}

void ParseMemInfo(const std::string& meminfo, MachineInfo& info) {
  info.totalMemory = KilobytesText(meminfo, "MemTotal");
  info.availableMemory = KilobytesText(meminfo, "MemAvailable");
  // Kernels before 3.14 have no MemAvailable.
  if (info.availableMemory.empty()) info.availableMemory = KilobytesText(meminfo, "MemFree");
  if (info.totalMemory.empty()) info.totalMemory = "N/A";
  if (info.availableMemory.empty()) info.availableMemory = "N/A";
}

void ParseCpuInfo(const std::string& cpuinfo, const std::string& machine, MachineInfo& info) {
  std::string v;
  info.vendor = FindField(cpuinfo, "vendor_id", ':', true, v) && !v.empty() ? v : "N/A";
  info.processorName = FindField(cpuinfo, "model name", ':', true, v) && !v.empty() ? v : "N/A";

  std::string family, model, stepping;
  if (FindField(cpuinfo, "cpu family", ':', true, family) && FindField(cpuinfo, "model", ':', true, model) &&
      FindField(cpuinfo, "stepping", ':', true, stepping)) {
    info.architecture = machine + " Family " + family + " Model " + model + " Stepping " + stepping;
  } else {
    info.architecture = machine.empty() ? "N/A" : machine;
  }

  info.clockSpeed = "N/A";
  if (FindField(cpuinfo, "cpu MHz", ':', true, v)) {
    char* end = nullptr;
    double mhz = std::strtod(v.c_str(), &end);
    if (end != v.c_str() && mhz >= 0 && mhz < 1e7) { info.clockSpeed = std::to_string(std::lround(mhz)) + " MHz"; }
  }
}

std::string StartTimeText(const std::tm& utc) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d\\%d\\%d %d:%02d", utc.tm_mon + 1, utc.tm_mday, utc.tm_year + 1900, utc.tm_hour,
                utc.tm_min);
  return buf;
}

MachineInfo ReadMachineInfo() {
  MachineInfo info;

  std::vector<char> buf(16384);
  struct passwd pw;
  struct passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found) { info.userName = found->pw_name; }

  info.operatingSystem = OperatingSystemName();

  std::string text;
  if (ReadWholeFile("/proc/meminfo", text)) {
    ParseMemInfo(text, info);
  } else {
    info.totalMemory = info.availableMemory = "N/A";
  }

  struct utsname u;
  std::string machine = ::uname(&u) == 0 ? u.machine : "";
  if (ReadWholeFile("/proc/cpuinfo", text)) {
    ParseCpuInfo(text, machine, info);
  } else {
    // As when the processor description cannot be opened at all.
    info.architecture = info.processorName = info.vendor = info.clockSpeed = "Error";
  }
  if (info.clockSpeed == "N/A" && ReadWholeFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", text)) {
    long khz = std::strtol(text.c_str(), nullptr, 10);
    if (khz > 0) info.clockSpeed = std::to_string((khz + 500) / 1000) + " MHz";
  }

  std::time_t now = std::time(nullptr);
  std::tm utc{};
  if (::gmtime_r(&now, &utc)) info.startTime = StartTimeText(utc);
  return info;
}

}  // namespace plat
