// The build's data folder follows the source tree's text data: a file the build copied before
// whose source has gone is removed at the next configure, and nothing else is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/TempDir.h"

namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

// Runs the pruning as the configure does, with the copied list it sees now.
int Prune(const drevtest::TempDir& dir, const std::string& files) {
  const std::string command = std::string("'") + DREV_CMAKE + "' -DPRUNE_MANIFEST='" + dir.File("copied.txt") +
                              "' -DPRUNE_DIR='" + dir.File("data") + "' '-DPRUNE_FILES=" + files + "' -P '" +
                              DREV_SOURCE_DIR + "/cmake/PruneData.cmake'";
  return std::system(command.c_str());
}

TEST(PruneData, AFileWhoseSourceHasGoneLeavesTheDataFolderAndNothingElseDoes) {
  const struct {
    const char* name;
    const char* before;  // the manifest of the last configure; null: none yet
    const char* now;
    std::vector<const char*> gone, kept;
  } cases[] = {
      {"moved widget file",
       "MenuData/HUD/Parts/Tip.xml;MenuData/HUD/Root.xml",
       "MenuData/HUD/Tip/Tip.xml;MenuData/HUD/Root.xml",
       {"MenuData/HUD/Parts/Tip.xml"},
       {"MenuData/HUD/Root.xml", "MenuData/HUD/Tip/Tip.xml", "RunTimeLog.xml", "Levels/Saved.xml"}},
      {"first configure",
       nullptr,
       "MenuData/HUD/Root.xml",
       {},
       {"MenuData/HUD/Root.xml", "MenuData/HUD/Parts/Tip.xml", "RunTimeLog.xml"}},
      {"nothing removed", "A.xml;B.xml", "A.xml;B.xml", {}, {"A.xml", "B.xml", "RunTimeLog.xml"}},
  };
  for (const auto& c : cases) {
    drevtest::TempDir dir;
    for (const char* f : c.gone) Touch(fs::path(dir.File("data")) / f);
    for (const char* f : c.kept) Touch(fs::path(dir.File("data")) / f);
    if (c.before) {
      std::ofstream manifest(dir.File("copied.txt"));
      std::string list = c.before;
      for (char& ch : list)
        if (ch == ';') ch = '\n';
      manifest << list << "\n";
    }
    ASSERT_EQ(Prune(dir, c.now), 0) << c.name;
    for (const char* f : c.gone) EXPECT_FALSE(fs::exists(fs::path(dir.File("data")) / f)) << c.name << ": " << f;
    for (const char* f : c.kept) EXPECT_TRUE(fs::exists(fs::path(dir.File("data")) / f)) << c.name << ": " << f;
    // The next configure compares against what was copied this time.
    std::string expected = c.now;
    for (char& ch : expected)
      if (ch == ';') ch = '\n';
    EXPECT_EQ(drevtest::ReadFile(dir.File("copied.txt")), expected + "\n") << c.name;
  }
}

}  // namespace
