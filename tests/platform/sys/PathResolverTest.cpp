/*
 * Checks that paths with backslashes or wrong case become the real paths of a small tree that the
 * fixture builds on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/sys/PathResolver.h"

namespace fs = std::filesystem;

class PathResolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's tree.
    root = fs::temp_directory_path() / ("drev_paths_" + std::to_string(::getpid()));
    fs::create_directories(root / "Data" / "Maps");
    std::ofstream(root / "Data" / "Maps" / "Level1.xml") << "x";
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

// Separators are changed even when nothing on disk matches, as the Missing row shows.
TEST_F(PathResolverTest, ResolvesSeparatorsAndCase) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Data\\Maps\\Level1.xml", "Data/Maps/Level1.xml"},
      {"data\\maps\\LEVEL1.XML", "Data/Maps/Level1.xml"},
      {"Data/Maps/Level1.xml", "Data/Maps/Level1.xml"},
      {"Data\\Missing\\x.xml", "Data/Missing/x.xml"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::ResolvePath(root.string() + "/" + c.in), root.string() + "/" + c.out) << c.in;
  }
}
