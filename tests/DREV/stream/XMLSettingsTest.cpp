// Settings files read by field name: what a file of another version gives, the one report per
// file, and that reading by order (every other file) is not changed by it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../StreamTestSupport.h"
#include "DREV/stream/XMLLoader.h"
#include "common/SettingsFiles.h"
#include "common/TempDir.h"

using DREV::XMLLoader;
using drevtest::LogCapture;
using streamtest::AssertRecorder;

namespace {

// The shapes the settings files use: leaves of each type, a vector, a list of files and a list
// of records.
struct Font {
  std::string texture;
  int32_t sub = 0;
};

// Each default differs from the value in kFile, so a comparison shows whether a field was read or
// kept. Width, for example, is 800 here and 1024 in the file.
struct Settings {
  uint32_t Width = 800;
  bool VSync = true;
  float Scale = 1;
  std::string Name = "default";
  int32_t Level = -1;
  DREV::Vector3 Pos{1, 2, 3};
  std::vector<std::string> Files{"a"};
  std::vector<Font> Fonts;

  // The order of these calls is the order a plain load expects in the file. In a load by name it
  // also sets the order in which missing fields are listed in the report.
  void Serialize(DREV::Stream& s) {
    // When the element is not entered, nothing below runs, so the fields keep their defaults and
    // no end tag is asked for.
    if (!s.StartElement("serializable", nullptr, false, 4, this)) return;
    DREV::SerializeLeaf(s, "Width", Width);
    DREV::SerializeLeaf(s, "VSync", VSync);
    DREV::SerializeLeaf(s, "Scale", Scale, DREV::ValueRange{0, 10});
    DREV::SerializeLeaf(s, "Name", Name);
    DREV::SerializeLeaf(s, "Level", Level);
    DREV::SerializeField(s, "Pos", Pos);
    // A list is closed only if it was entered. Calling EndElement after a refused start would take
    // an end tag that belongs to the element around it.
    if (s.StartElement("list", "Files", false, 1, &Files)) {
      DREV::SerializeList(s, Files, "file", 1);
      s.EndElement("list", false);
    }
    if (s.StartElement("list", "Fonts", false, 1, &Fonts)) {
      DREV::SerializeContainer(s, Fonts, "Font", false, 1, [](DREV::Stream& st, Font& f) {
        DREV::SerializeTextLeaf(st, "texture", 0, "texture", f.texture);
        DREV::SerializeLeaf(st, "sub", f.sub);
      });
      s.EndElement("list", false);
    }
    s.EndElement("serializable", false);
  }
};

// The two tabs before each field in kFields continue this indentation, and Reversed depends on
// them to recognise vectors and lists.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<serializable>\n";
const std::string kTail = "\t</serializable>\n</Stream>\n";
const std::string kFields =
    "\t\t<uint name=\"Width\">1024</uint>\n"
    "\t\t<bool name=\"VSync\">false</bool>\n"
    "\t\t<real name=\"Scale\">2.5</real>\n"
    "\t\t<string name=\"Name\">file</string>\n"
    "\t\t<int name=\"Level\">7</int>\n"
    "\t\t<vector name=\"Pos\">\n"
    "\t\t\t<real name=\"x\">4</real>\n"
    "\t\t\t<real name=\"y\">5</real>\n"
    "\t\t\t<real name=\"z\">6</real>\n"
    "\t\t</vector>\n"
    "\t\t<list name=\"Files\" size=\"2\" type=\"file\">\n"
    "\t\t\t<file>x.png</file>\n"
    "\t\t\t<file>y.png</file>\n"
    "\t\t</list>\n"
    "\t\t<list name=\"Fonts\" size=\"1\" type=\"Font\">\n"
    "\t\t\t<Font>\n"
    "\t\t\t\t<texture name=\"texture\">f.png</texture>\n"
    "\t\t\t\t<int name=\"sub\">2</int>\n"
    "\t\t\t</Font>\n"
    "\t\t</list>\n";
const std::string kFile = kHead + kFields + kTail;

// The values as read from kFile.
Settings FromFile() {
  Settings s;
  s.Width = 1024;
  s.VSync = false;
  s.Scale = 2.5f;
  s.Name = "file";
  s.Level = 7;
  s.Pos = {4, 5, 6};
  s.Files = {"x.png", "y.png"};
  s.Fonts = {{"f.png", 2}};
  return s;
}

void ExpectSame(const Settings& a, const Settings& b) {
  EXPECT_EQ(a.Width, b.Width);
  EXPECT_EQ(a.VSync, b.VSync);
  EXPECT_EQ(a.Scale, b.Scale);
  EXPECT_EQ(a.Name, b.Name);
  EXPECT_EQ(a.Level, b.Level);
  EXPECT_EQ(a.Pos.x, b.Pos.x);
  EXPECT_EQ(a.Pos.y, b.Pos.y);
  EXPECT_EQ(a.Pos.z, b.Pos.z);
  EXPECT_EQ(a.Files, b.Files);
  // The fatal form leaves this helper when the sizes differ, so the loop below cannot index past
  // the end of the shorter list.
  ASSERT_EQ(a.Fonts.size(), b.Fonts.size());
  for (size_t i = 0; i < a.Fonts.size(); ++i) {
    EXPECT_EQ(a.Fonts[i].texture, b.Fonts[i].texture);
    EXPECT_EQ(a.Fonts[i].sub, b.Fonts[i].sub);
  }
}

// Cuts the text into one block per top-level field and joins the blocks from the last to the
// first. The text must end in a newline, as kFields does, because each block is found by its line
// end.
std::string Reversed(const std::string& fields) {
  // The top-level fields in the opposite order (the nested ones keep theirs).
  std::vector<std::string> blocks;
  size_t p = 0;
  while (p < fields.size()) {
    size_t end = fields.find('\n', p) + 1;
    const std::string line = fields.substr(p, end - p);
    // A plain leaf is one line. A vector or list reaches to its closing line, so its block is
    // extended that far and its children move with it.
    if (line.rfind("\t\t<vector", 0) == 0 || line.rfind("\t\t<list", 0) == 0) {
      const std::string close = line.rfind("\t\t<vector", 0) == 0 ? "\t\t</vector>\n" : "\t\t</list>\n";
      // The first closing line found is the right one because these fields hold no vector inside a
      // vector and no list inside a list.
      end = fields.find(close, p) + close.size();
    }
    blocks.push_back(fields.substr(p, end - p));
    p = end;
  }
  std::string out;
  // The index is tested before it is lowered, so block 0 is still added and the unsigned counter
  // is not used after it wraps.
  for (size_t i = blocks.size(); i-- > 0;) out += blocks[i];
  return out;
}

// A full entry is this text with the path put in for the mark, then the mismatches joined by
// semicolons, then kKept. A file without a record gets kNoRecord alone.
const char* const kVersion = "Settings file @ is from another version: ";
const char* const kKept = ". Those settings keep their values, the rest are read; the file is left as it is";
const char* const kNoRecord =
    "Settings file @ holds no settings record: every setting keeps its value; the file is left as it is";

// The expected result is FromFile with a small change applied, so a case states only the fields
// that fall back to their defaults.
struct Case {
  const char* name;
  std::string text;
  void (*expect)(Settings&);  // what differs from FromFile
  std::string report;         // the one error entry: the mismatches, or a whole text with @; "" for none
};

// Replaces the first mark only and returns a text without one unchanged.
std::string Named(std::string text, const std::string& file) {
  const size_t at = text.find('@');
  if (at != std::string::npos) text.replace(at, 1, file);
  return text;
}

}  // namespace

TEST(XMLSettings, AFileOfAnotherVersionKeepsWhatMatchesByNameAndReportsTheRestOnce) {
  using drevtest::WithExtraField;
  using drevtest::WithFieldMovedLast;
  using drevtest::WithFieldRenamed;
  using drevtest::WithFieldRetyped;
  using drevtest::WithFieldValue;
  using drevtest::WithoutField;
  // Order alone is no mismatch: a reversed file and one with a moved field must load in full with
  // no entry. A renamed field gives two mismatches, the old name missing and the new one unknown.
  // A field whose type or value does not fit keeps its default, as Width stays 800 when the file
  // says -5.
  const Case cases[] = {
      {"same version", kFile, [](Settings&) {}, ""},
      {"other order", kHead + Reversed(kFields) + kTail, [](Settings&) {}, ""},
      {"one moved", WithFieldMovedLast(kFile, "Width"), [](Settings&) {}, ""},
      {"missing", WithoutField(kFile, "VSync"), [](Settings& s) { s.VSync = true; }, "VSync is missing"},
      {"two missing", WithoutField(WithoutField(kFile, "Width"), "Name"),
       [](Settings& s) {
         s.Width = 800;
         s.Name = "default";
       },
       "Width is missing; Name is missing"},
      {"extra", WithExtraField(kFile), [](Settings&) {},
       "FromANewerVersion is not known here; NewList is not known here"},
      {"renamed", WithFieldRenamed(kFile, "Level", "Difficulty"), [](Settings& s) { s.Level = -1; },
       "Level is missing; Difficulty is not known here"},
      {"other type", WithFieldRetyped(kFile, "Width", "bool", "true"), [](Settings& s) { s.Width = 800; },
       "Width is of type bool, not uint"},
      {"string for a number", WithFieldRetyped(kFile, "Scale", "string", "big"), [](Settings& s) { s.Scale = 1; },
       "Scale is of type string, not real"},
      {"value its type cannot take", WithFieldValue(kFile, "Width", "-5"), [](Settings& s) { s.Width = 800; },
       "Width holds \"-5\", not a value of type uint"},
      {"bool that is none", WithFieldValue(kFile, "VSync", "yes"), [](Settings& s) { s.VSync = true; },
       "VSync holds \"yes\", not a value of type bool"},
      {"given twice",
       [] {
         std::string t = kFile;
         // The copy goes in just before the bool, which puts it after the original Width. The
         // first value, 1024, is therefore the one expected, and 640 is passed over.
         t.insert(t.find("\t\t<bool"), "\t\t<uint name=\"Width\">640</uint>\n");
         return t;
       }(),
       [](Settings&) {}, "Width is given twice (the first is read)"},
      {"vector part missing", WithoutField(kFile, "y"), [](Settings& s) { s.Pos.y = 2; }, "Pos.y is missing"},
      {"vector part extra", WithFieldRenamed(kFile, "z", "w"), [](Settings& s) { s.Pos.z = 3; },
       "Pos.z is missing; Pos.w is not known here"},
      {"record in a list", WithFieldRenamed(kFile, "sub", "subFont"), [](Settings& s) { s.Fonts[0].sub = 0; },
       "Fonts[0].sub is missing; Fonts[0].subFont is not known here"},
      {"list says more",
       [] {
         std::string t = kFile;
         // The first size of 2 in the text belongs to Files. Claiming 9 entries must still give
         // the two that are there, with the difference reported.
         t.replace(t.find("size=\"2\""), 8, "size=\"9\"");
         return t;
       }(),
       [](Settings&) {}, "Files says 9 entries and holds 2"},
      {"empty record", kHead + kTail, [](Settings& s) { s = Settings{}; },
       "Width is missing; VSync is missing; Scale is missing; Name is missing; Level is missing; Pos is missing; "
       "Files is missing; Fonts is missing"},
      {"empty file", "", [](Settings& s) { s = Settings{}; }, kNoRecord},
      {"no record", "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\">\n</Stream>\n",
       [](Settings& s) { s = Settings{}; }, kNoRecord},
      {"record of another kind", "<Stream><EngineConfig>" + kFields + "</EngineConfig></Stream>",
       [](Settings& s) { s = Settings{}; }, kNoRecord},
      {"not XML", "Fullscreen = true\nWidth = 1024\n", [](Settings& s) { s = Settings{}; }, kNoRecord},
      {"cut short", kFile.substr(0, kFile.find("<real name=\"z\">")),
       [](Settings& s) {
         // The cut falls just before the z element, so x and y are already 4 and 5 while z keeps
         // its default of 3. The lists come later in the file and are left at their defaults too.
         s.Pos.z = 3;
         s.Files = {"a"};
         s.Fonts.clear();
       },
       "Pos.z is missing; Files is missing; Fonts is missing"},
  };
  drevtest::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File("Settings.xml");
    streamtest::WriteBytes(file, c.text);
    // The log capture is one shared instance, so it is emptied for each case; entries of the case
    // before would otherwise be compared below.
    LogCapture::Instance().Clear();
    AssertRecorder asserts;
    Settings read;
    {
      XMLLoader loader(file, XMLLoader::Match::BY_NAME);
      // Loading by name starts out valid for each of these texts, even for an empty file or one
      // that is not XML. Differences show in Matched instead.
      EXPECT_TRUE(loader.IsValid());
      read.Serialize(loader);
      loader.Close();
      EXPECT_EQ(loader.Matched(), c.report.empty());
    }
    Settings expected = FromFile();
    c.expect(expected);
    ExpectSame(read, expected);
    // Mismatches found by name go to the log and must not raise assertion reports. The message is
    // built only on failure, so the first report is not touched when the list is empty.
    EXPECT_TRUE(asserts.reports.empty()) << asserts.reports[0].message;
    std::vector<std::string> want;
    if (!c.report.empty()) {
      // A report with the mark in it is a whole text already; others are the mismatch part and are
      // wrapped in the two fixed pieces.
      want.push_back(c.report.find('@') != std::string::npos ? Named(c.report, file)
                                                             : Named(kVersion, file) + c.report + kKept);
    }
    // Comparing whole lists also proves there is one entry per file, however many fields differ.
    EXPECT_EQ(LogCapture::Instance().Errors(), want);
    EXPECT_EQ(streamtest::ReadBytes(file), c.text) << "the file was changed";
  }
}

TEST(XMLSettings, OtherFilesAreStillReadByOrderWithTheirReports) {
  // The same file of another version through the ordinary reading: the tag out of place goes to
  // the assertion report, and no settings entry is written.
  drevtest::TempDir dir;
  const std::string file = dir.File("Other.xml");
  streamtest::WriteBytes(file, drevtest::WithoutField(kFile, "VSync"));
  LogCapture::Instance().Clear();
  AssertRecorder asserts;
  Settings read;
  {
    XMLLoader loader(file);
    // With VSync gone, the load takes Width and then meets the real of Scale where it expects a
    // bool. Width is thus correct while the stream becomes invalid.
    read.Serialize(loader);
    EXPECT_FALSE(loader.IsValid());
    loader.Close();
  }
  ASSERT_FALSE(asserts.reports.empty());
  EXPECT_EQ(asserts.reports[0].message,
            "XML File is not correct: StartFileTag!=ExpectedTag real != bool\nIn file " + file);
  EXPECT_EQ(read.Width, 1024u);
  EXPECT_TRUE(LogCapture::Instance().Errors("Settings file").empty());
}

TEST(XMLSettings, DamagedBytesGiveTheDefaultsAndOneReport) {
  // Covers a long run of opening brackets, 100000 levels that are never closed, end tags without a
  // start, a text cut inside a value, and zero bytes. The zero bytes are added as single
  // characters because a literal converted to a string would end at the first one.
  const std::string cases[] = {
      std::string(200000, '<') + "a>",
      [] {
        std::string deep;
        for (int i = 0; i < 100000; ++i) deep += "<serializable>";
        return deep;
      }(),
      "</serializable></Stream><<>>",
      "<Stream><serializable><uint name=\"Width\">12",
      std::string("<Stream>") + '\0' + "<serializable name=\"" + '\0' + "\">\x01\xff</serializable>",
  };
  for (const std::string& text : cases) {
    // Only the first 40 characters go into the trace, since two of the texts run to hundreds of
    // thousands.
    SCOPED_TRACE(text.substr(0, 40));
    LogCapture::Instance().Clear();
    AssertRecorder asserts;
    Settings read;
    {
      XMLLoader loader;
      loader.OpenText(text, "Damaged.xml", XMLLoader::Match::BY_NAME);
      read.Serialize(loader);
      loader.Close();
      EXPECT_FALSE(loader.Matched());
    }
    EXPECT_TRUE(asserts.reports.empty());
    // The name given to OpenText is what the entry is filtered by, as there is no file on disk.
    // However bad the text is, it must give exactly one entry.
    EXPECT_EQ(LogCapture::Instance().Errors("Damaged.xml").size(), 1u);
    // Name is checked because none of the texts supplies it; one of them does begin a Width value.
    EXPECT_EQ(read.Name, "default");
  }
}
