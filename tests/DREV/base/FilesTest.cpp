#include <stdlib.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DREV/base/Files.h"

namespace {

TEST(FilesTest, NameSplits) {
  const struct {
    const char* path;
    const char* fileName;
    const char* baseName;
    const char* extension;
  } cases[] = {
      {"Textures\\sky.dds", "sky.dds", "Textures\\sky", "dds"},
      {"a.b.xml", "a.b.xml", "a", "xml"},
      {"sky.large.dds", "sky.large.dds", "sky", "dds"},
      {"..\\Models\\tree.dmf", "tree.dmf", "..\\Models\\tree", "dmf"},
      {"Textures/ui\\button.dds", "button.dds", "Textures/ui\\button", "dds"},
      {"button.dds", "button.dds", "button", "dds"},
      {"README", "README", "README", ""},
      {"Data.old/README", "README", "Data.old/README", ""},
      {"Compositions\\Trap.XML", "Trap.XML", "Compositions\\Trap", "XML"},
      {"folder/", "", "folder/", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DREV::GetFileName(c.path), c.fileName) << c.path;
    EXPECT_EQ(DREV::GetBaseName(c.path), c.baseName) << c.path;
    EXPECT_EQ(DREV::GetExtension(c.path), c.extension) << c.path;
  }
  // A file called xml has no extension, so it never passes for one.
  EXPECT_NE(DREV::GetExtension("xml"), "xml");
}

class FilesInTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "drev-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = std::filesystem::canonical(pattern).string();
    previous = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(previous.c_str()), 0);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Touch(const std::string& name) { std::ofstream(name) << "x"; }
  std::string dir, previous;
};

TEST_F(FilesInTempDir, ExistsMeansReadable) {
  std::filesystem::create_directories("Config");
  Touch("Config/Graphics.xml");
  EXPECT_TRUE(DREV::FileExists("Config/Graphics.xml"));
  EXPECT_TRUE(DREV::Exists("Config\\Graphics.xml"));
  EXPECT_TRUE(DREV::Exists("config\\GRAPHICS.XML"));  // data named for a case-blind file system
  EXPECT_FALSE(DREV::FileExists("Config/Missing.xml"));
  EXPECT_FALSE(DREV::FileExists("Config"));
  EXPECT_FALSE(DREV::FileExists(""));
  EXPECT_FALSE(DREV::Exists(""));
}

TEST_F(FilesInTempDir, ListFilesAppendsSortedNames) {
  std::filesystem::create_directories("Compositions/Old.xml");
  for (const char* n : {"Zorblin.xml", "axe.xml", "Base.XML", "readme.txt", "fan.xml.bak"}) {
    Touch(std::string("Compositions/") + n);
  }
  std::vector<std::string> names = {"kept"};
  DREV::ListFiles(names, "Compositions", "xml");
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "axe.xml", "Base.XML", "Old.xml", "Zorblin.xml"}));

  std::vector<std::string> again;
  DREV::ListFiles(again, "compositions\\", "XML");
  EXPECT_EQ(again.size(), 4u);

  std::vector<std::string> none;
  DREV::ListFiles(none, "NoSuchFolder", "xml");
  EXPECT_TRUE(none.empty());
}

TEST_F(FilesInTempDir, WorkingFolderIsTheStartFolder) {
  DREV::InitWorkingFolder();
  EXPECT_EQ(DREV::GetWorkingFolder(), dir + "/");
  Touch("config.xml");
  EXPECT_TRUE(DREV::FileExists(DREV::GetWorkingFolder() + "config.xml"));
}

}  // namespace
