/*
 * Checks directory listing, file access, named locks and threads against the real system. The
 * listing and reading tests work in a fresh temporary folder that the fixture makes before each
 * test and removes after it. The current-directory test builds its own deep tree and moves the
 * whole process into it, so it has to move back before it ends. The lock test uses a second thread
 * because a lock belongs to the thread that took it.
 */
#include <stdlib.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/FileSystem.h"
#include "platform/sys/NamedLock.h"
#include "platform/sys/Thread.h"

namespace {

class FilesTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "drev-plat-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so pattern must be writable and dir is
    // copied from it afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    // With an error code, remove_all reports a failed removal without throwing out of the
    // teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Touch(const std::string& name) { std::ofstream(dir + "/" + name) << "x"; }
  std::string dir;
};

TEST_F(FilesTempDir, ListingIsSortedWithoutRegardToCase) {
  for (const char* n : {"b.xml", "A.xml", "c.XML", "notes.txt", "xml", "a.xml.bak", "D.Xml"}) { Touch(n); }
  std::filesystem::create_directory(dir + "/sub.xml");
  // The extension matches in any case but must follow the last dot: "xml" has none and "a.xml.bak"
  // ends in another. Folders are listed too, as sub.xml shows.
  std::vector<std::string> names = plat::ListDirectory(dir, "xml");
  EXPECT_EQ(names, (std::vector<std::string>{"A.xml", "b.xml", "c.XML", "D.Xml", "sub.xml"}));
  EXPECT_TRUE(plat::ListDirectory(dir + "/missing", "xml").empty());
}

TEST_F(FilesTempDir, ReadableFilesOnly) {
  Touch("here.txt");
  EXPECT_TRUE(plat::CanReadFile(dir + "/here.txt"));
  EXPECT_FALSE(plat::CanReadFile(dir + "/gone.txt"));
  // Linux lets a directory be opened for reading, so a successful open alone would not prove that
  // this is a file.
  EXPECT_FALSE(plat::CanReadFile(dir));
  EXPECT_FALSE(plat::CanReadFile(""));
  // A pipe with no writer must not block the test.
  ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
  EXPECT_TRUE(plat::CanReadFile(dir + "/pipe"));
}

TEST(FilesTest, CurrentDirectoryOfAnyLength) {
  std::string before = plat::CurrentDirectory();
  ASSERT_FALSE(before.empty());
  std::string base = (std::filesystem::temp_directory_path() / "drev-long-XXXXXX").string();
  ASSERT_NE(mkdtemp(base.data()), nullptr);
  std::string deep = base;
  while (deep.size() < 1500) deep += "/" + std::string(100, 'd');
  std::filesystem::create_directories(deep);
  // The system reports the current directory with symbolic links resolved, so the expected path
  // must have them resolved as well.
  std::string expected = std::filesystem::canonical(deep).string();
  ASSERT_EQ(chdir(deep.c_str()), 0);
  std::string got = plat::CurrentDirectory();
  // Moving back comes before the removal and the checks, so that later tests do not start in a
  // deleted directory.
  ASSERT_EQ(chdir(before.c_str()), 0);
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  EXPECT_EQ(got, expected);
  EXPECT_GT(got.size(), 1024u);
}

TEST(NamedMutexTest, LockIsGivenBackOnlyByItsHolder) {
  plat::NamedLock* a = plat::OpenNamedLock("plat holder test");
  EXPECT_EQ(a, plat::OpenNamedLock("plat holder test"));
  EXPECT_NE(a, plat::OpenNamedLock("Plat Holder Test"));
  plat::AcquireNamedLock(a);
  plat::AcquireNamedLock(a);  // taken again by its holder without waiting
  // Starts as true, so a false afterwards must have come from the other thread's attempt.
  bool otherReleased = true;
  std::thread t([&] { otherReleased = plat::ReleaseNamedLock(a); });
  t.join();
  EXPECT_FALSE(otherReleased);
  // Two acquires need two releases; the third finds nothing held and fails.
  EXPECT_TRUE(plat::ReleaseNamedLock(a));
  EXPECT_TRUE(plat::ReleaseNamedLock(a));
  EXPECT_FALSE(plat::ReleaseNamedLock(a));
}

TEST(ThreadTest, StartedThreadReportsItsId) {
  uint32_t id = 0;
  std::atomic<uint32_t> inside{0};
  std::atomic<bool> done{false};
  ASSERT_TRUE(plat::StartThread(
      [&] {
        // The id is stored before done is set, so the waiting loop cannot end with inside still 0.
        inside = plat::CurrentThreadId();
        done = true;
      },
      &id));
  while (!done) plat::SleepMilliseconds(1);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(id, inside.load());
  EXPECT_NE(id, plat::CurrentThreadId());
}

}  // namespace
