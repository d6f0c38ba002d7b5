/*
 * Checks the console's run-time log, both as an XML file and as the numbered entries kept for
 * display. A file is opened, given its header and then its entries, and closed by CloseLog or by
 * the console's destruction, which writes the end tag; the tests then compare the bytes on disk.
 * Entries are numbered and shown even when no file is open.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DREV/console/Console.h"
#include "common/TempDir.h"

using namespace DREV;

namespace {

// Fixed values keep the expected header independent of the machine that runs the test.
SystemInfo Machine() {
  SystemInfo info;
  info.userName = "tester";
  info.operatingSystem = "Linux 6.1";
  info.totalMemory = "16384 MB";
  info.availableMemory = "8192 MB";
  info.architecture = "x86_64 Family 6";
  info.processorName = "Test CPU";
  info.vendor = "GenuineTest";
  info.clockSpeed = "3000 MHz";
  info.startTime = "Fri Dec 18 19:00:00 2026";
  return info;
}

size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The search resumes one character after each hit, so overlapping matches would count as well.
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Minutes do not roll over into hours, and milliseconds are not padded: 65007 is 1 * 60000 + 5 *
// 1000 + 7, written 01:05:7. The largest 32-bit value gives 71582 minutes, 47 seconds and 295
// milliseconds.
TEST(LogTime, TextOfMinutesSecondsAndMilliseconds) {
  struct Case {
    uint32_t ms;
    const char* text;
  };
  const Case cases[] = {
      {0, "00:00:0"},        {65007, "01:05:7"},
      {750250, "12:30:250"}, {125u * 60000u, "125:00:0"},
      {59999, "00:59:999"},  {4294967295u, "71582:47:295"},
  };
  for (const Case& c : cases) EXPECT_EQ(LogTimeText(c.ms), c.text) << c.ms;
}

TEST(LogType, NamesOfEntryTypes) {
  const char* names[] = {"General",   "Engine",   "Loading", "Error", "Functional",
                         "Scripting", "Commands", "None",    "Init"};
  for (int t = 0; t <= 8; ++t) EXPECT_STREQ(LogTypeName(t), names[t]) << t;
  // A number outside the known types, negative ones included, shares the name of type 7.
  EXPECT_STREQ(LogTypeName(42), "None");
  EXPECT_STREQ(LogTypeName(-1), "None");
}

TEST(LogFile, HeaderAndEntriesWithTheInjectedClock) {
  drevtest::TempDir dir;
  const std::string path = dir.File("RunTimeLog.xml");
  {
    Console console;
    uint32_t now = 65007;
    // The clock reads now by reference, so changing the variable changes the time of the entries
    // that follow.
    console.SetHooks(ConsoleHooks{[&] { return now; }, nullptr, nullptr});
    ASSERT_TRUE(console.OpenLog(path));
    console.WriteLogHeader(Machine());
    console.Log("Engine started", LOG_ENGINE);
    now = 750250;
    console.Log("Data/Maps/a.xml", LOG_LOADING);
    console.Log("odd", 7);
    console.Log("odder", 42);
    console.CloseLog();
    // This entry gets number 4 and is displayed, but the file ends with entry 3 and a single end
    // tag, although the console is destroyed after CloseLog.
    console.Log("after closing", LOG_GENERAL);
    EXPECT_EQ(console.DisplayLines(1).at(0).id, 4u);
    EXPECT_EQ(console.DisplayLines(4).at(0).message, "Data/Maps/a.xml") << "slashes are kept";
  }
  const std::string expected =
      "<?xml version=\"1.0\" ?> \r\n"
      "<?xml-stylesheet type=\"text/xsl\" href=\"LogXSLT.xsl\" ?>\r\n"
      "<DrevRunTimeLog>\r\n"
      "<LogHeader>\r\n"
      "<UserName>tester</UserName>\r\n"
      "<StartTime>Fri Dec 18 19:00:00 2026</StartTime>\r\n"
      "<OutputLevel>Debug</OutputLevel>\r\n"
      "<Configuration>\r\n"
      "<OperatingSystem>Linux 6.1</OperatingSystem>\r\n"
      "<Memory>\r\n"
      "<Available>8192 MB</Available>\r\n"
      "<Total>16384 MB</Total>\r\n"
      "</Memory>\r\n"
      "<Processor>\r\n"
      "<Name>Test CPU</Name>\r\n"
      "<Vendor>GenuineTest</Vendor>\r\n"
      "<Architecture>x86_64 Family 6</Architecture>\r\n"
      "<ClockSpeed>3000 MHz</ClockSpeed>\r\n"
      "</Processor>\r\n"
      "</Configuration>\r\n"
      "</LogHeader>\r\n"
      "<Entry ID=\"0\">\r\n"
      "<Type>Engine</Type>\r\n"
      "<Time>01:05:7</Time>\r\n"
      "<Message>Engine started</Message>\r\n"
      "</Entry>\r\n"
      "<Entry ID=\"1\">\r\n"
      "<Type>Loading</Type>\r\n"
      "<Time>12:30:250</Time>\r\n"
      "<Message>Data/Maps/a.xml</Message>\r\n"
      "</Entry>\r\n"
      "<Entry ID=\"2\">\r\n"
      "<Type>None</Type>\r\n"
      "<Time>12:30:250</Time>\r\n"
      "<Message>odd</Message>\r\n"
      "</Entry>\r\n"
      "<Entry ID=\"3\">\r\n"
      "<Type>None</Type>\r\n"
      "<Time>12:30:250</Time>\r\n"
      "<Message>odder</Message>\r\n"
      "</Entry>\r\n"
      "</DrevRunTimeLog>\r\n";
  EXPECT_EQ(drevtest::ReadFile(path), expected);
}

// The file is read while the console still has it open, so an entry left in a write buffer would
// be missing here. Flushing each one keeps the log useful after a crash.
TEST(LogFile, EachEntryIsOnDiskAtOnce) {
  drevtest::TempDir dir;
  const std::string path = dir.File("log.xml");
  Console console;
  ASSERT_TRUE(console.OpenLog(path));
  console.Log("flushed", LOG_GENERAL);
  EXPECT_NE(drevtest::ReadFile(path).find("<Message>flushed</Message>\r\n</Entry>\r\n"), std::string::npos);
}

TEST(LogFile, MarkupInMessagesStaysWellFormed) {
  drevtest::TempDir dir;
  const std::string path = dir.File("log.xml");
  {
    // The block destroys the console before the file is read; no CloseLog is needed.
    Console console;
    ASSERT_TRUE(console.OpenLog(path));
    SystemInfo info = Machine();
    info.userName = "A&B <co>";
    console.WriteLogHeader(info);
    console.Log("if (a < b && c > \"d\") </Message>", LOG_SCRIPTING);
    // The zero byte is added as a char because a string literal converted to std::string would end
    // at it. XML 1.0 permits a tab but neither of the two control characters, even as references,
    // so those become question marks. The lone E9 is not valid UTF-8 and is written as 233, and 80
    // is the euro sign in Windows-1252, code 8364.
    console.Log(std::string("bell\x07 nul") + '\0' + " tab\t caf\xE9 \xE2\x82\xAC \x80", LOG_GENERAL);
  }
  std::string file = drevtest::ReadFile(path);
  EXPECT_NE(file.find("<UserName>A&amp;B &lt;co&gt;</UserName>"), std::string::npos);
  EXPECT_NE(file.find("<Message>if (a &lt; b &amp;&amp; c &gt; &quot;d&quot;) &lt;/Message&gt;</Message>"),
            std::string::npos);
  EXPECT_NE(file.find("<Message>bell? nul? tab\t caf&#233; \xE2\x82\xAC &#8364;</Message>"), std::string::npos)
      << "control characters replaced, UTF-8 kept, other high bytes read as Windows-1252";
  // Two entries give two tags of each kind; the end tag inside the first message must not add a
  // third.
  EXPECT_EQ(CountOf(file, "<Message>"), 2u);
  EXPECT_EQ(CountOf(file, "</Message>"), 2u);
}

TEST(LogFile, WithoutAFileTheDisplayStillNumbersEntries) {
  drevtest::TempDir dir;
  // The empty folder becomes the current one, so a file created under a relative name would be
  // found by the last check.
  drevtest::InFolder in(dir.Path());
  Console console;
  console.WriteLogHeader(Machine());
  console.CloseLog();
  console.Log("zero", LOG_GENERAL);
  console.Log("one", LOG_GENERAL);
  std::vector<ConsoleLine> lines = console.DisplayLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].id, 0u);
  EXPECT_EQ(lines[1].id, 1u);
  EXPECT_EQ(lines[0].time, 0u) << "no clock set: time 0";
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// The parent folders do not exist and are not created. The failure is reported twice over, by the
// false result and by an error entry, which reaches the display without a file.
TEST(LogFile, AFileThatCannotBeCreatedIsReported) {
  drevtest::TempDir dir;
  Console console;
  EXPECT_FALSE(console.OpenLog(dir.File("missing/folder/log.xml")));
  EXPECT_FALSE(console.LogOpen());
  std::vector<ConsoleLine> lines = console.DisplayLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].message, "Failed to Create: " + dir.File("missing/folder/log.xml"));
  EXPECT_EQ(lines[0].type, LOG_ERROR);
}

TEST(LogEntry, ErrorsAndStreamInsertion) {
  Console console;
  console.LogError("Assert", "x > 0");
  // Each insertion makes an entry of its own instead of extending a line, so this adds three to
  // the one from LogError.
  console << "a" << std::string("b") << 7;
  std::vector<ConsoleLine> lines = console.DisplayLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].message, "Assert x > 0");
  EXPECT_EQ(lines[0].type, LOG_ERROR);
  EXPECT_EQ(lines[1].message, "a");
  EXPECT_EQ(lines[2].message, "b");
  EXPECT_EQ(lines[3].message, "7");
  EXPECT_EQ(lines[3].type, LOG_GENERAL);
  std::string path = "Data/Maps/a.xml";
  // The path is changed in place. Log does not do this to its messages, so a caller who wants
  // backslashes has to ask for them.
  Console::FixSlashes(path);
  EXPECT_EQ(path, "Data\\Maps\\a.xml");
}

// Four threads write 300 entries each, so the numbers must run from 0 to 1199 without a gap or a
// repeat.
TEST(LogThreads, EntriesFromSeveralThreadsAreEachWrittenOnce) {
  drevtest::TempDir dir;
  const std::string path = dir.File("log.xml");
  constexpr int kThreads = 4;
  constexpr int kEach = 300;
  {
    Console console;
    ASSERT_TRUE(console.OpenLog(path));
    console.WriteLogHeader(Machine());
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // The thread number is copied because the loop goes on changing t; the console is shared by
      // reference.
      threads.emplace_back([&console, t] {
        for (int i = 0; i < kEach; ++i) {
          console.Log("thread " + std::to_string(t) + " entry " + std::to_string(i), LOG_ENGINE);
          // Reading the display now and then mixes readers with the writers.
          if (i % 50 == 0) console.DisplayLines();
        }
      });
    }
    // The threads must end before the console they refer to is destroyed.
    for (std::thread& th : threads) th.join();
    // The newest displayed entry has the highest number, which holds only if numbering an entry
    // and adding it to the display happen as one step.
    EXPECT_EQ(console.DisplayLines(1).at(0).id, uint32_t(kThreads * kEach - 1));
  }
  std::string file = drevtest::ReadFile(path);
  EXPECT_EQ(CountOf(file, "<Entry ID="), size_t(kThreads * kEach));
  EXPECT_EQ(CountOf(file, "</Entry>\r\n"), size_t(kThreads * kEach));
  std::set<int> ids;
  for (size_t p = file.find("<Entry ID=\""); p != std::string::npos; p = file.find("<Entry ID=\"", p + 1)) {
    // The searched text is 11 characters long, so the number starts there, and stoi stops at the
    // closing quote.
    ids.insert(std::stoi(file.substr(p + 11)));
  }
  EXPECT_EQ(ids.size(), size_t(kThreads * kEach));
  // As many different numbers as entries, with 1199 the highest, leaves no room for a gap.
  EXPECT_EQ(*ids.rbegin(), kThreads * kEach - 1);
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_NE(file.find("<Message>thread " + std::to_string(t) + " entry " + std::to_string(kEach - 1) + "</Message>"),
              std::string::npos);
  }
  // The end tag with its line break is 19 characters, and nothing may follow it.
  EXPECT_EQ(file.substr(file.size() - 19), "</DrevRunTimeLog>\r\n");
}

}  // namespace
