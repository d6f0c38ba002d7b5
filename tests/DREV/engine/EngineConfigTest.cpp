/*
 * Checks how EngineConfig reads config.xml and writes it back. Helpers wrap a set of field
 * elements into a whole file; a test alters that text, loads it from a temporary path and compares
 * the fields with what it expects. Problems come out in two ways that the tests keep apart: a file
 * that cannot be opened or is damaged raises an assert report, while a field that does not match
 * gives a log error and the fields that fit are still read.
 */
#include <gtest/gtest.h>

#include "../StreamTestSupport.h"
#include "DREV/engine/EngineConfig.h"
#include "DREV/stream/XMLWriter.h"
#include "common/SettingsFiles.h"

using namespace streamtest;

namespace {

const std::string kShippedConfig = std::string(DREV_SOURCE_DIR) + "/data/config.xml";

std::string ConfigText(const std::string& fields) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<EngineConfig>" + fields +
         "\n\t</EngineConfig>\n</Stream>";
}

// The bools are true and ConsoleFlags is 3, where a fresh EngineConfig has false and 0, so a field
// that was not read shows up. The window size is left to the caller.
std::string AllFields(int x, int y) {
  return "\n\t\t<string name=\"MotD\">Hello</string>"
         "\n\t\t<string name=\"UserName\">Tester</string>"
         "\n\t\t<string name=\"ConfigFolder\">Cfg</string>"
         "\n\t\t<string name=\"StartupScript\">Scripts\\Go.lua</string>"
         "\n\t\t<int name=\"ConsoleFlags\">3</int>"
         "\n\t\t<int name=\"WindowX\">" +
         std::to_string(x) +
         "</int>"
         "\n\t\t<int name=\"WindowY\">" +
         std::to_string(y) +
         "</int>"
         "\n\t\t<bool name=\"ShowDebugInfo\">true</bool>"
         "\n\t\t<bool name=\"RunEditor\">true</bool>"
         "\n\t\t<bool name=\"PreExport\">true</bool>"
         "\n\t\t<bool name=\"CacheBinaryArchetypes\">true</bool>"
         "\n\t\t<bool name=\"ExportDocs\">true</bool>"
         "\n\t\t<string name=\"LogFile\">Log.xml</string>"
         "\n\t\t<bool name=\"ProcessCompFolder\">true</bool>";
}

}  // namespace

TEST(EngineConfig, DefaultsAreEmptyZeroAndFalse) {
  DREV::EngineConfig c;
  EXPECT_EQ(c.MotD, "");
  EXPECT_EQ(c.UserName, "");
  EXPECT_EQ(c.StartupScript, "");
  EXPECT_EQ(c.LogFile, "");
  EXPECT_EQ(c.ConfigFolder, "");
  EXPECT_EQ(c.ConsoleFlags, 0);
  EXPECT_EQ(c.WindowX, 0);
  EXPECT_EQ(c.WindowY, 0);
  EXPECT_FALSE(c.ShowDebugInfo || c.RunEditor || c.PreExport || c.ProcessCompFolder || c.CacheBinaryArchetypes ||
               c.ExportDocs);
}

TEST(EngineConfig, FullFileSetsEveryFieldInFileOrder) {
  std::string path = TempFile("config.xml");
  WriteBytes(path, ConfigText(AllFields(1024, 0)));
  AssertRecorder rec;
  DREV::EngineConfig c;
  EXPECT_TRUE(c.Load(path));
  EXPECT_TRUE(rec.reports.empty());
  EXPECT_EQ(c.MotD, "Hello");
  EXPECT_EQ(c.UserName, "Tester");
  EXPECT_EQ(c.ConfigFolder, "Cfg");
  EXPECT_EQ(c.StartupScript, "Scripts\\Go.lua");
  EXPECT_EQ(c.ConsoleFlags, 3);
  EXPECT_EQ(c.WindowX, 1024);
  EXPECT_EQ(c.WindowY, 0);
  EXPECT_TRUE(c.ShowDebugInfo && c.RunEditor && c.PreExport && c.CacheBinaryArchetypes && c.ExportDocs &&
              c.ProcessCompFolder);
  EXPECT_EQ(c.LogFile, "Log.xml");
}

TEST(EngineConfig, ShippedConfigLoadsAndIsExactlyWhatTheWriterWrites) {
  AssertRecorder rec;
  DREV::EngineConfig c;
  ASSERT_TRUE(c.Load(kShippedConfig));
  EXPECT_TRUE(rec.reports.empty());
  EXPECT_EQ(c.WindowX, 800);
  EXPECT_EQ(c.WindowY, 600);
  EXPECT_FALSE(c.LogFile.empty());
  EXPECT_FALSE(c.StartupScript.empty());

  std::string path = TempFile("rewritten.xml");
  {
    // The inner block destroys the writer before the file is read back for the comparison.
    DREV::XMLWriter w(path);
    if (w.StartElement("EngineConfig", nullptr, false, 1, &c)) {
      c.Serialize(w);
      w.EndElement("EngineConfig", false);
    }
  }
  // Compared byte for byte, so field order, names and indentation all count: a change to Serialize
  // or to the writer's layout needs the shipped file changed with it.
  EXPECT_EQ(ReadBytes(path), ReadBytes(kShippedConfig));
}

TEST(EngineConfig, SwappedFieldsAreTakenByName) {
  std::string fields = AllFields(640, 480);
  // Both places are found before either name is changed, as a search afterwards could hit the
  // renamed one. Both names are 14 characters long in this form, so the first replace does not
  // shift the other place. The element holding 640 then reads as WindowY and the one holding 480
  // as WindowX.
  size_t x = fields.find("name=\"WindowX\""), y = fields.find("name=\"WindowY\"");
  fields.replace(y, 14, "name=\"WindowX\"");
  fields.replace(x, 14, "name=\"WindowY\"");
  std::string path = TempFile("config.xml");
  WriteBytes(path, ConfigText(fields));
  AssertRecorder rec;
  DREV::EngineConfig c;
  EXPECT_TRUE(c.Load(path));
  EXPECT_EQ(c.WindowX, 480);
  EXPECT_EQ(c.WindowY, 640);
  EXPECT_TRUE(rec.reports.empty());
}

TEST(EngineConfig, MissingOrMalformedFilesAreReportedAndKeepValues) {
  {
    AssertRecorder rec;
    DREV::EngineConfig c;
    c.WindowX = 5;
    std::string path = TempFile("none.xml");
    EXPECT_FALSE(c.Load(path));
    EXPECT_EQ(c.WindowX, 5);
    EXPECT_EQ(rec.Messages(), std::vector<std::string>{"Error Opening XML File, Filename: " + path});
  }
  {
    // A field of another type keeps its value, the file's one entry names it and the load answers
    // false; the fields after it are still read.
    std::string fields = AllFields(800, 600);
    fields.replace(fields.find("<int name=\"ConsoleFlags\">3</int>"), 32, "<bool name=\"ConsoleFlags\">3</bool>");
    std::string path = TempFile("bad.xml");
    WriteBytes(path, ConfigText(fields));
    AssertRecorder rec;
    drevtest::LogCapture::Instance().Clear();
    DREV::EngineConfig c;
    // 9 is neither the default 0 nor the 3 in the file, so finding it after the load shows that
    // the field was left alone.
    c.ConsoleFlags = 9;
    EXPECT_FALSE(c.Load(path));
    // A field of the wrong type is reported in the log alone; no assert is raised for it.
    EXPECT_TRUE(rec.reports.empty());
    EXPECT_EQ(drevtest::LogCapture::Instance().Errors(),
              std::vector<std::string>{"Settings file " + path +
                                       " is from another version: ConsoleFlags is of type bool, not int. Those "
                                       "settings keep their values, the rest are read; the file is left as it is"});
    EXPECT_EQ(c.ConsoleFlags, 9);
    EXPECT_EQ(c.WindowX, 800);
    EXPECT_EQ(c.LogFile, "Log.xml");
  }
  {
    // An element written empty keeps its default.
    std::string path = TempFile("sparse.xml");
    std::string fields = AllFields(800, 600);
    fields.replace(fields.find("<string name=\"MotD\">Hello</string>"), 34, "<string name=\"MotD\"/>");
    WriteBytes(path, ConfigText(fields));
    AssertRecorder rec;
    DREV::EngineConfig c;
    c.MotD = "keep";
    c.Load(path);
    EXPECT_EQ(c.MotD, "keep");
    EXPECT_EQ(c.UserName, "Tester");
    EXPECT_TRUE(rec.reports.empty());
  }
}

// A separator is added only when the folder does not end in one: Config gets a backslash, while a
// folder ending in a backslash or a slash is used as it stands. Slashes already there are not
// converted.
TEST(EngineConfig, ConfigFilesLiveInConfigFolderOrTheWorkingFolder) {
  struct Case {
    const char* folder;
    const char* path;
  };
  const Case cases[] = {
      {"", "Graphics.xml"},
      {"Config", "Config\\Graphics.xml"},
      {"Config\\", "Config\\Graphics.xml"},
      {"Data/Config/", "Data/Config/Graphics.xml"},
  };
  for (const Case& c : cases) {
    DREV::EngineConfig cfg;
    cfg.ConfigFolder = c.folder;
    EXPECT_EQ(cfg.ConfigFilePath("Graphics.xml"), c.path);
  }
}

TEST(EngineConfig, AFileOfAnotherVersionKeepsWhatItHoldsByName) {
  using namespace drevtest;
  // What a full read of AllFields(1024, 768) gives; the generated cases are measured against it.
  DREV::EngineConfig want;
  want.MotD = "Hello";
  want.UserName = "Tester";
  want.ConfigFolder = "Cfg";
  want.StartupScript = "Scripts\\Go.lua";
  want.ConsoleFlags = 3;
  want.WindowX = 1024;
  want.WindowY = 768;
  want.ShowDebugInfo = want.RunEditor = want.PreExport = want.CacheBinaryArchetypes = want.ExportDocs =
      want.ProcessCompFolder = true;
  want.LogFile = "Log.xml";
  auto cases = VersionCases<DREV::EngineConfig>(ConfigText(AllFields(1024, 768)), "WindowX", "int", "string", "1024",
                                                [](DREV::EngineConfig& c) { c.WindowX = 0; });
  // Without its record (empty, not XML, another record) or cut short, config.xml is damage, not
  // another version: it is read in order and its report ends the start-up.
  std::erase_if(
      cases, [](const SettingsCase<DREV::EngineConfig>& c) { return c.what == "empty file" || c.what == "not XML"; });
  const std::string whole = ConfigText(AllFields(1024, 768));
  // Two texts without XML, one cut off halfway and so without its closing tags, and one that is
  // well formed but has no EngineConfig record.
  for (const std::string& text : {std::string(), std::string("MotD = Hello\n"), whole.substr(0, whole.size() / 2),
                                  std::string("<Stream><serializable></serializable></Stream>")}) {
    SCOPED_TRACE(text);
    const std::string path = TempFile("damaged.xml");
    WriteBytes(path, text);
    AssertRecorder rec;
    LogCapture::Instance().Clear();
    DREV::EngineConfig c;
    EXPECT_FALSE(c.Load(path));
    // Fatal when there is no report, because the next line reads reports[0].
    ASSERT_FALSE(rec.reports.empty());
    EXPECT_NE(rec.reports[0].message.find("XML File is not correct: "), std::string::npos) << rec.reports[0].message;
    // Damage must not be logged as a file of another version as well; that message begins with
    // these words, as in the bad.xml case above.
    EXPECT_EQ(LogCapture::Instance().Errors("Settings file"), std::vector<std::string>{});
  }
  CheckSettingsCases<DREV::EngineConfig>(
      TempFile("config.xml"), want, cases, [](DREV::EngineConfig& c, const std::string& path) { c.Load(path); },
      [](const DREV::EngineConfig& a, const DREV::EngineConfig& b) {
        // A field added to EngineConfig goes unchecked in these cases until it gets a line in this
        // list.
        EXPECT_EQ(a.MotD, b.MotD);
        EXPECT_EQ(a.UserName, b.UserName);
        EXPECT_EQ(a.ConfigFolder, b.ConfigFolder);
        EXPECT_EQ(a.StartupScript, b.StartupScript);
        EXPECT_EQ(a.ConsoleFlags, b.ConsoleFlags);
        EXPECT_EQ(a.WindowX, b.WindowX);
        EXPECT_EQ(a.WindowY, b.WindowY);
        EXPECT_EQ(a.ShowDebugInfo, b.ShowDebugInfo);
        EXPECT_EQ(a.ProcessCompFolder, b.ProcessCompFolder);
        EXPECT_EQ(a.LogFile, b.LogFile);
      });
}
