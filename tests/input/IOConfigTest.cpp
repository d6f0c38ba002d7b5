// IOConfig.xml of another version: what matches by name is read, the rest keeps its default and
// the file is reported once.
#include <gtest/gtest.h>

#include "common/SettingsFiles.h"
#include "common/TempDir.h"
#include "input/IOConfig.h"

using DREV::IOConfig;
using namespace drevtest;

namespace {

std::string Shipped() {
  std::ifstream in(std::string(DREV_SOURCE_DIR) + "/data/Config/IOConfig.xml", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void ExpectSame(const IOConfig& a, const IOConfig& b) {
  EXPECT_EQ(a.MouseForeground, b.MouseForeground);
  EXPECT_EQ(a.MouseExclusive, b.MouseExclusive);
  EXPECT_EQ(a.KeyboardForeground, b.KeyboardForeground);
  EXPECT_EQ(a.KeyboardExclusive, b.KeyboardExclusive);
  EXPECT_EQ(a.PrimaryInput, b.PrimaryInput);
}

}  // namespace

TEST(IOConfigFile, AFileOfAnotherVersionKeepsWhatItHoldsByName) {
  std::string base = Shipped();
  base = WithFieldValue(base, "MouseForeground", "false");
  base = WithFieldValue(base, "MouseExclusive", "true");
  base = WithFieldValue(base, "KeyboardForeground", "false");
  base = WithFieldValue(base, "KeyboardExclusive", "true");
  base = WithFieldValue(base, "PrimaryInput", "1");
  IOConfig want;
  want.MouseForeground = want.KeyboardForeground = false;
  want.MouseExclusive = want.KeyboardExclusive = true;
  want.PrimaryInput = 1;
  auto cases =
      VersionCases<IOConfig>(base, "PrimaryInput", "int", "string", "right", [](IOConfig& s) { s.PrimaryInput = 0; });
  cases.push_back({"bool of another type", WithFieldRetyped(base, "MouseExclusive", "int", "1"),
                   "MouseExclusive is of type int, not bool.", [](IOConfig& s) { s.MouseExclusive = false; }});
  TempDir dir;
  CheckSettingsCases<IOConfig>(
      dir.File("IOConfig.xml"), want, cases, [](IOConfig& s, const std::string& path) { EXPECT_TRUE(s.Load(path)); },
      ExpectSame);
}
