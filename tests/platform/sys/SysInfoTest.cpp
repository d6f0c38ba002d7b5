/*
 * Feeds fixed text in the form of Linux's /proc/meminfo and /proc/cpuinfo to the parsers and
 * compares the display strings they leave in a MachineInfo. The start time is likewise formatted
 * from a given std::tm, so these results do not depend on the machine. The last test reads the
 * real machine and therefore checks just the shape of the strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "DREV/engine/MainWindow.h"
#include "platform/sys/MachineInfo.h"

namespace {

TEST(SysInfoTest, MemoryInKilobytes) {
  plat::MachineInfo info;
  plat::ParseMemInfo(
      "MemTotal:       24680452 kB\nMemFree:        23732044 kB\n"
      "MemAvailable:   23939712 kB\nBuffers:            9544 kB\n",
      info);
  EXPECT_EQ(info.totalMemory, "24680452 KBs");
  EXPECT_EQ(info.availableMemory, "23939712 KBs");

  // Old kernels have no MemAvailable; an unreadable table gives N/A.
  plat::ParseMemInfo("MemTotal: 1000 kB\nMemFree: 250 kB\n", info);
  EXPECT_EQ(info.availableMemory, "250 KBs");
  // info still holds the values of the previous parse, so the parser has to overwrite them with
  // N/A.
  plat::ParseMemInfo("", info);
  EXPECT_EQ(info.totalMemory, "N/A");
  EXPECT_EQ(info.availableMemory, "N/A");
}

TEST(SysInfoTest, FirstProcessorDescribed) {
  // The second processor has another vendor and speed, so a value taken from it would show up in
  // the checks.
  const char* cpuinfo =
      "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\n"
      "model name\t: Intel(R) Xeon(R) Processor @ 2.00GHz\nstepping\t: 4\n"
      "cpu MHz\t\t: 1995.712\n\n"
      "processor\t: 1\nvendor_id\t: OtherVendor\ncpu MHz\t\t: 800.000\n";
  plat::MachineInfo info;
  plat::ParseCpuInfo(cpuinfo, "x86_64", info);
  EXPECT_EQ(info.vendor, "GenuineIntel");
  EXPECT_EQ(info.processorName, "Intel(R) Xeon(R) Processor @ 2.00GHz");
  EXPECT_EQ(info.architecture, "x86_64 Family 6 Model 85 Stepping 4");
  // The clock is rounded, not cut: 1995.712 becomes 1996.
  EXPECT_EQ(info.clockSpeed, "1996 MHz");
}

TEST(SysInfoTest, ProcessorWithoutTheUsualFields) {
  plat::MachineInfo info;
  plat::ParseCpuInfo("processor\t: 0\nBogoMIPS\t: 50.00\nCPU part\t: 0xd08\n", "aarch64", info);
  EXPECT_EQ(info.vendor, "N/A");
  EXPECT_EQ(info.processorName, "N/A");
  // The architecture name comes from the argument, so it remains when family, model and stepping
  // are absent.
  EXPECT_EQ(info.architecture, "aarch64");
  EXPECT_EQ(info.clockSpeed, "N/A");
}

TEST(SysInfoTest, StartTimeHasTwoDigitMinutesOnly) {
  const struct {
    int year, month, day, hour, minute;
    const char* text;
  } cases[] = {
      {2005, 7, 4, 9, 5, "7\\4\\2005 9:05"},
      {2026, 12, 18, 23, 59, "12\\18\\2026 23:59"},
      {2000, 1, 1, 0, 0, "1\\1\\2000 0:00"},
  };
  for (const auto& c : cases) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so July 2005 is stored as 105 and 6.
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    EXPECT_EQ(plat::StartTimeText(t), c.text);
  }
}

TEST(SysInfoTest, ThisMachineIsDescribed) {
  plat::MachineInfo m = plat::ReadMachineInfo();
  EXPECT_FALSE(m.userName.empty());
  // Searching backwards from position 0 can match at the very start alone, which makes this a
  // prefix test.
  EXPECT_EQ(m.operatingSystem.rfind("Linux ", 0), 0u) << m.operatingSystem;
  EXPECT_NE(m.totalMemory.find(" KBs"), std::string::npos);
  EXPECT_NE(m.startTime.find('\\'), std::string::npos);
}

}  // namespace
