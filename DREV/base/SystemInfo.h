#pragma once
// The machine description written at the head of the run-time log.
#include <string>

namespace DREV {

struct SystemInfo {
  std::string userName;
  std::string operatingSystem;
  std::string totalMemory;
  std::string availableMemory;
  std::string architecture;
  std::string processorName;
  std::string vendor;
  std::string clockSpeed;
  std::string startTime;
};

}  // namespace DREV
