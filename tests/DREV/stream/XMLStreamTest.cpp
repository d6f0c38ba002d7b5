/*
 * Checks XML streams in both directions: records are written and compared with literal text,
 * prepared text is loaded into records, and the reader's tokens are stepped through one by one. A
 * record uses a single Serialize for writing and loading, so the order of its calls has to match
 * the order of the elements. Written files are read only after the writer is gone, because its
 * destructor completes them. Loading tests mostly watch assertion reports as well, since a wrong
 * tag is reported and reading then goes on.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "../StreamTestSupport.h"
#include "DREV/stream/XMLLoader.h"
#include "DREV/stream/XMLReader.h"
#include "DREV/stream/XMLWriter.h"

using namespace streamtest;

namespace {

// Exact expected bytes: tabs for indentation, bare line feeds, and no newline after the last tag.
// The shipped configuration file is held to the same text.
const char kQTreeText[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Stream version=\"2.0\">\n"
    "\t<serializable>\n"
    "\t\t<real name=\"WorldCubeSize\">1024</real>\n"
    "\t\t<int name=\"QuadTreeDepth\">5</int>\n"
    "\t</serializable>\n"
    "</Stream>";

// Fixes the written form of each kind of value. List entries carry no name, a list states its size
// and entry type, and an empty string is written as a start and end tag pair. Label shows the
// escapes for the ampersand, both angle brackets and the double quote.
const char kSampleText[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Stream version=\"2.0\">\n"
    "\t<serializable>\n"
    "\t\t<uint name=\"Count\">7</uint>\n"
    "\t\t<int name=\"Offset\">-3</int>\n"
    "\t\t<real name=\"Scale\">1.5</real>\n"
    "\t\t<bool name=\"Visible\">true</bool>\n"
    "\t\t<string name=\"Label\">Zorblin &amp; &lt;Co&gt; &quot;x&quot;</string>\n"
    "\t\t<char name=\"Key\">k</char>\n"
    "\t\t<vector name=\"Position\">\n"
    "\t\t\t<real name=\"x\">1</real>\n"
    "\t\t\t<real name=\"y\">2</real>\n"
    "\t\t\t<real name=\"z\">3</real>\n"
    "\t\t</vector>\n"
    "\t\t<quat name=\"Rotation\">\n"
    "\t\t\t<real name=\"x\">0</real>\n"
    "\t\t\t<real name=\"y\">0</real>\n"
    "\t\t\t<real name=\"z\">0</real>\n"
    "\t\t\t<real name=\"w\">1</real>\n"
    "\t\t</quat>\n"
    "\t\t<color name=\"Tint\">\n"
    "\t\t\t<real name=\"Red\">0.25</real>\n"
    "\t\t\t<real name=\"Green\">0.5</real>\n"
    "\t\t\t<real name=\"Blue\">0.75</real>\n"
    "\t\t\t<real name=\"Alpha\">1</real>\n"
    "\t\t</color>\n"
    "\t\t<rect name=\"Area\">\n"
    "\t\t\t<int name=\"bottom\">40</int>\n"
    "\t\t\t<int name=\"left\">10</int>\n"
    "\t\t\t<int name=\"right\">30</int>\n"
    "\t\t\t<int name=\"top\">20</int>\n"
    "\t\t</rect>\n"
    "\t\t<int name=\"Mode\" type=\"ModeType\">2</int>\n"
    "\t\t<uint name=\"BoundingType\" type=\"BoundingType\">1</uint>\n"
    "\t\t<list name=\"Components\" size=\"2\" type=\"CompID\">\n"
    "\t\t\t<CompID>1</CompID>\n"
    "\t\t\t<CompID>4</CompID>\n"
    "\t\t</list>\n"
    "\t\t<list name=\"Files\" size=\"2\" type=\"file\">\n"
    "\t\t\t<file>Data\\a.xml</file>\n"
    "\t\t\t<file>b.xml</file>\n"
    "\t\t</list>\n"
    "\t\t<list name=\"Entries\" size=\"1\" type=\"serializable\">\n"
    "\t\t\t<serializable>\n"
    "\t\t\t\t<real name=\"Weight\">0.5</real>\n"
    "\t\t\t\t<int name=\"Uses\">3</int>\n"
    "\t\t\t</serializable>\n"
    "\t\t</list>\n"
    "\t\t<list name=\"Table\" size=\"2\" type=\"pair\">\n"
    "\t\t\t<pair>\n"
    "\t\t\t\t<string>alpha</string>\n"
    "\t\t\t\t<serializable>\n"
    "\t\t\t\t\t<real name=\"Weight\">0.125</real>\n"
    "\t\t\t\t\t<int name=\"Uses\">1</int>\n"
    "\t\t\t\t</serializable>\n"
    "\t\t\t</pair>\n"
    "\t\t\t<pair>\n"
    "\t\t\t\t<string>beta</string>\n"
    "\t\t\t\t<serializable>\n"
    "\t\t\t\t\t<real name=\"Weight\">2</real>\n"
    "\t\t\t\t\t<int name=\"Uses\">-2</int>\n"
    "\t\t\t\t</serializable>\n"
    "\t\t\t</pair>\n"
    "\t\t</list>\n"
    "\t\t<string name=\"Empty\"></string>\n"
    "\t</serializable>\n"
    "</Stream>";

// Writes the record and returns the bytes of the finished file. The check inside is the non-fatal
// kind because a fatal one can only be used in a function that returns void.
template <class Record>
std::string WriteXML(const std::string& path, Record& record, int size) {
  {
    DREV::XMLWriter w(path);
    EXPECT_TRUE(w.IsValid());
    SerializeRoot(w, record, size);
  }  // the destructor writes the root end
  return ReadBytes(path);
}

// Loads from memory, so a test can pass text that no writer would produce. Fields that are not
// read keep what the caller's record already held.
template <class Record>
void ReadXMLText(const std::string& text, Record& record, int size) {
  DREV::XMLLoader l;
  l.OpenText(text, "test.xml");
  SerializeRoot(l, record, size);
  l.Close();
}

}  // namespace

TEST(XMLGolden, QuadTreeConfigIsByteExact) {
  QTreeSettings q;
  q.WorldCubeSize = 1024;
  q.QuadTreeDepth = 5;
  EXPECT_EQ(WriteXML(TempFile("qtree.xml"), q, 8), kQTreeText);
  // Guards the file in the source tree as well as the writer: changing its line ends or
  // indentation, for instance in an editor, fails this test.
  EXPECT_EQ(ReadBytes(std::string(DREV_SOURCE_DIR) + "/data/Config/QTree.xml"), kQTreeText);
}

TEST(XMLGolden, ValuesAndContainersAreByteExact) {
  Sample s = FilledSample();
  EXPECT_EQ(WriteXML(TempFile("sample.xml"), s, 1), kSampleText);
}

TEST(XMLGolden, SampleReadsBackWithoutReports) {
  // Installed before the write, so a report raised while writing would fail the test too.
  AssertRecorder rec;
  Sample written = FilledSample();
  std::string path = TempFile("sample.xml");
  WriteXML(path, written, 1);
  Sample read;
  DREV::XMLLoader l(path);
  EXPECT_TRUE(l.IsValid());
  SerializeRoot(l, read, 1);
  l.Close();
  ExpectSameSample(read, written);
  EXPECT_TRUE(rec.reports.empty());
}

namespace {

struct FloatCase {
  float value;
  const char* text;
};

// Holds one value of each precision, so both number formats go through the same write and read.
struct FloatRecord : DREV::Serializable {
  float f = 0;
  double d = 0;
  void Serialize(DREV::Stream& s) override {
    DREV::SerializeLeaf(s, "f", f);
    // The double is spelled out with its own start, value and end calls. The value is passed by
    // reference, so the one call writes it or fills it in.
    if (s.StartElement("double", "d", true, DREV::TYPE_DOUBLE, &d)) {
      s.ValueDouble(d);
      s.EndElement("double", true);
    }
  }
};

}  // namespace

TEST(XMLFloat, WrittenShortAndReadBackExactly) {
  // The text must be short yet give back the same float. So 100000 becomes 1e+05, which saves a
  // character, while 1000 stays as it is; 16777216 needs all its digits, and a third needs eight.
  // The literal 1e-45f is stored as the nearest float, about 1.4013e-45, and that is the text
  // expected.
  const FloatCase cases[] = {
      {1024.0f, "1024"},
      {0.5f, "0.5"},
      {3.1416f, "3.1416"},
      {123456.0f, "123456"},
      {1.234567f, "1.234567"},
      {0.1f, "0.1"},
      {1e10f, "1e+10"},
      {1e-5f, "1e-05"},
      {-0.0f, "-0"},
      {FLT_MAX, "3.4028235e+38"},
      {1e-45f, "1.4013e-45"},
      {16777216.0f, "16777216"},
      {1000.0f, "1000"},
      {100000.0f, "1e+05"},
      {1234567.0f, "1234567"},
      {-2.5e-3f, "-0.0025"},
      {1.0f / 3.0f, "0.33333334"},
  };
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.text);
    FloatRecord w;
    w.f = c.value;
    // Dividing by 3 gives a double that a float's digits cannot restore: 1024 becomes 341.333 and
    // so on. Text written with too little precision would fail the comparison below.
    w.d = static_cast<double>(c.value) / 3.0;
    std::string text = WriteXML(TempFile("float.xml"), w, 12);
    // The whole element is searched for, so a longer number that merely starts with the expected
    // digits does not pass.
    EXPECT_NE(text.find(std::string("<real name=\"f\">") + c.text + "</real>"), std::string::npos) << text;
    FloatRecord r;
    ReadXMLText(text, r, 12);
    // Bytes are compared because negative zero equals zero as a number, and a lost sign would go
    // unnoticed.
    EXPECT_EQ(std::memcmp(&r.f, &w.f, sizeof(float)), 0) << r.f;
    EXPECT_EQ(std::memcmp(&r.d, &w.d, sizeof(double)), 0) << r.d;
  }
}

namespace {

// The messages are listed in the order they are raised, with a mark where the path belongs.
struct TagCase {
  const char* name;
  const char* text;  // null: no file at all
  std::vector<std::string> messages;
};

}  // namespace

TEST(XMLTagCheck, MismatchesAreReportedWithTheLoadersMessages) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<serializable>\n";
  // Each message gives the tag found and then the tag expected. In the missing element case the
  // parent's end tag is taken in place of the int, so the Stream end is then found where the
  // parent's end is due, and two reports follow. Running out of data is reported once, although
  // the loader still asks for further tags.
  const TagCase cases[] = {
      {"wrong start tag",
       "\t\t<int name=\"WorldCubeSize\">1024</int>\n\t\t<int "
       "name=\"QuadTreeDepth\">5</int>\n\t</serializable>\n</Stream>",
       {"XML File is not correct: StartFileTag!=ExpectedTag int != real\nIn file @",
        "XML File is not correct: EndFileTag!=ExpectedTag int != real\nIn file @"}},
      {"wrong end tag",
       "\t\t<real name=\"WorldCubeSize\">1024</int>\n\t\t<int "
       "name=\"QuadTreeDepth\">5</int>\n\t</serializable>\n</Stream>",
       {"XML File is not correct: EndFileTag!=ExpectedTag int != real\nIn file @"}},
      {"missing element",
       "\t\t<real name=\"WorldCubeSize\">1024</real>\n\t</serializable>\n</Stream>",
       {"XML File is not correct: StartFileTag!=ExpectedTag serializable != int\nIn file @",
        "XML File is not correct: EndFileTag!=ExpectedTag Stream != serializable\nIn file @"}},
      {"extra element",
       "\t\t<real name=\"WorldCubeSize\">1024</real>\n\t\t<int name=\"QuadTreeDepth\">5</int>\n"
       "\t\t<int name=\"Extra\">6</int>\n\t</serializable>\n</Stream>",
       {"XML File is not correct: EndFileTag!=ExpectedTag int != serializable\nIn file @"}},
      {"truncated",
       "\t\t<real name=\"WorldCubeSize\">10",
       {"XML File is not correct: EndFileTag!=ExpectedTag end of file != real\nIn file @"}},
      {"cut inside a tag",
       "\t\t<real name=\"WorldCu",
       {"XML File is not correct: StartFileTag!=ExpectedTag end of file != real\nIn file @"}},
  };
  for (const TagCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = TempFile("tags.xml");
    WriteBytes(path, head + c.text);
    AssertRecorder rec;
    QTreeSettings q;
    DREV::XMLLoader l(path);
    SerializeRoot(l, q, 8);
    l.Close();
    std::vector<std::string> expected;
    // The loop variable is a copy on purpose: the replacement changes it, and the case table is
    // const.
    for (std::string m : c.messages) expected.push_back(m.replace(m.find('@'), 1, path));
    EXPECT_EQ(rec.Messages(), expected);
    for (const Report& r : rec.reports) {
      // The report carries the source text of the failed condition, so renaming anything in that
      // condition inside the loader breaks this check.
      EXPECT_EQ(r.expression, "Reader->ElementName() == nametype");
      EXPECT_NE(r.location.find("XMLLoader"), std::string::npos);
    }
  }
}

TEST(XMLTagCheck, EmptyAndMissingFiles) {
  {
    AssertRecorder rec;
    std::string path = TempFile("empty.xml");
    WriteBytes(path, "");
    QTreeSettings q;
    DREV::XMLLoader l(path);
    // An empty file can be opened, so the loader starts out valid. The failure comes only when the
    // first tag is asked for.
    EXPECT_TRUE(l.IsValid());
    SerializeRoot(l, q, 8);
    EXPECT_EQ(rec.Messages(),
              std::vector<std::string>{
                  "XML File is not correct: StartFileTag!=ExpectedTag end of file != serializable\nIn file " + path});
  }
  {
    AssertRecorder rec;
    std::string path = TempFile("nosuch.xml");
    QTreeSettings q;
    // Set before loading so that the check at the end can tell an untouched record from one that
    // was reset or filled.
    q.QuadTreeDepth = 3;
    DREV::XMLLoader l(path);
    EXPECT_FALSE(l.IsValid());
    SerializeRoot(l, q, 8);
    ASSERT_EQ(rec.reports.size(), 1u);  // the open failure only; nothing is read after it
    EXPECT_EQ(rec.reports[0].expression, "isvalid");
    EXPECT_EQ(rec.reports[0].message, "Error Opening XML File, Filename: " + path);
    EXPECT_EQ(q.QuadTreeDepth, 3);
  }
  {
    AssertRecorder rec;
    DREV::XMLLoader l(::testing::TempDir());  // a folder opens as a file but is none
    EXPECT_FALSE(l.IsValid());
    EXPECT_EQ(rec.Messages(), std::vector<std::string>{"Error Opening XML File, Filename: " + ::testing::TempDir()});
  }
}

namespace {

// The defaults are values the texts below do not contain, which makes a field that was never read
// easy to tell.
struct TextRecord : DREV::Serializable {
  std::string s = "default";
  float f = 9;
  int32_t i = 9;
  std::string attr = "none";
  void Serialize(DREV::Stream& st) override {
    DREV::SerializeLeaf(st, "f", f);
    DREV::SerializeLeaf(st, "s", s);
    if (st.StartElement("comp", "c", false, DREV::TYPE_COMP, this)) {
      // The attribute has to be handled before the child element, because attributes can be read
      // only while the start tag is the current token.
      st.AttributeString("label", attr);
      DREV::SerializeLeaf(st, "i", i);
      st.EndElement("comp", false);
    }
  }
};

}  // namespace

TEST(XMLText, StringsAndAttributesReadBackWhole) {
  // Values that careless handling would change: blanks at either end or alone, characters that
  // need escaping, text that already looks like an escape, a tab, a line break and bytes above
  // 127. Strings may therefore not be trimmed, and a written ampersand has to be escaped even when
  // it begins something like an escape.
  const char* values[] = {
      "  leading blanks", "   ",       "a<b & c>d", "&amp; stays literal", "quote\"s/and/slashes", "tab\tand\nline",
      "\xe9t\xe9 1252",   "trailing  "};
  for (const char* v : values) {
    SCOPED_TRACE(v);
    TextRecord w;
    w.s = v;
    // The same value also travels as an attribute behind a fixed prefix, where the quote, tab and
    // line break have to survive as well.
    w.attr = std::string("TCP Socket ") + v;
    std::string text = WriteXML(TempFile("text.xml"), w, 1);
    AssertRecorder rec;
    TextRecord r;
    ReadXMLText(text, r, 1);
    EXPECT_EQ(r.s, w.s);
    EXPECT_EQ(r.attr, w.attr);
    EXPECT_TRUE(rec.reports.empty());
  }
}

TEST(XMLText, EmptyElementsKeepDefaultsAndEmptyPairReadsEmptyString) {
  struct Case {
    const char* body;
    float f;
    const char* s;
  };
  // A self-closing element leaves its field alone, so the string stays at its default. A start and
  // end tag pair means an empty string, but gives a number nothing to parse, so f stays 9. Text
  // that is no number, such as oops, keeps the default too and raises no report.
  const Case cases[] = {
      {"<real name=\"f\"/>\n<string name=\"s\"/>", 9, "default"},
      {"<real name=\"f\"></real>\n<string name=\"s\"></string>", 9, ""},
      {"<real name=\"f\">2</real>\n<string name=\"s\"></string >", 2, ""},
      {"<real name=\"f\">oops</real>\n<string name=\"s\">x</string>", 9, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    AssertRecorder rec;
    TextRecord r;
    ReadXMLText(std::string("<Stream><serializable>") + c.body +
                    "<comp name=\"c\"><int name=\"i\">4</int></comp></serializable></Stream>",
                r, 1);
    EXPECT_EQ(r.f, c.f);
    EXPECT_EQ(r.s, c.s);
    EXPECT_EQ(r.i, 4);  // what follows still reads in step
    EXPECT_TRUE(rec.reports.empty());
  }
}

// A container written as a start tag directly followed by its end tag is skipped whole, and
// the elements around it still read in step, wherever it stands.
TEST(XMLText, EmptyContainerPairIsSkippedWhereverItStands) {
  // The default of 9 marks an entry that was created but whose element was skipped.
  struct Entry {
    int32_t uses = 9;
  };
  // The flag places the list before or after the int, so an empty pair can be tested with a
  // sibling following it and with the parent's end tag following it. The list starts as 5, 6 to
  // tell a skipped list, which keeps them, from one that was read.
  struct Holder : DREV::Serializable {
    bool listLast = false;
    std::vector<uint32_t> v{5, 6};
    int32_t a = 0;
    std::vector<Entry> entries;
    std::string after = "x";
    void Serialize(DREV::Stream& s) override {
      if (s.StartElement("serializable", "inner", false, 1, this)) {
        if (!listLast) SerializeV(s);
        DREV::SerializeLeaf(s, "a", a);
        if (listLast) SerializeV(s);
        s.EndElement("serializable", false);
      }
      if (s.StartElement("list", "entries", false, 1, &entries)) {
        DREV::SerializeContainer(s, entries, "serializable", false, 4,
                                 [](DREV::Stream& st, Entry& e) { DREV::SerializeLeaf(st, "uses", e.uses); });
        s.EndElement("list", false);
      }
      DREV::SerializeLeaf(s, "after", after);
    }
    void SerializeV(DREV::Stream& s) {
      if (s.StartElement("list", "v", false, 1, &v)) {
        DREV::SerializeList(s, v);
        s.EndElement("list", false);
      }
    }
  };
  struct Case {
    const char* what;
    bool listLast;
    const char* body;
    std::vector<uint32_t> v;
    std::vector<int32_t> uses;
  };
  // In the container entry case the list says 2 and its first entry is an empty pair. That entry
  // still takes its place in the vector, so the uses come out as 9 and 3.
  const Case cases[] = {
      {"last child",
       true,
       "<serializable name=\"inner\"><int name=\"a\">1</int>\n<list name=\"v\" size=\"0\" type=\"uint\"></list>\n"
       "</serializable>\n<list name=\"entries\" size=\"1\" type=\"serializable\">\n<serializable>"
       "<int name=\"uses\">3</int>\n</serializable>\n</list>",
       {5, 6},
       {3}},
      {"middle child",
       false,
       "<serializable name=\"inner\"><list name=\"v\" size=\"0\" type=\"uint\"></list>\n<int name=\"a\">1</int>\n"
       "</serializable>\n<list name=\"entries\" size=\"1\" type=\"serializable\">\n<serializable>"
       "<int name=\"uses\">3</int>\n</serializable>\n</list>",
       {5, 6},
       {3}},
      {"container entry",
       false,
       "<serializable name=\"inner\"><list name=\"v\" size=\"1\" type=\"uint\">\n<uint>7</uint>\n</list>\n"
       "<int name=\"a\">1</int>\n</serializable>\n<list name=\"entries\" size=\"2\" type=\"serializable\">\n"
       "<serializable></serializable>\n<serializable><int name=\"uses\">3</int>\n</serializable>\n</list>",
       {7},
       {9, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AssertRecorder rec;
    Holder h;
    h.listLast = c.listLast;
    ReadXMLText(std::string("<Stream><serializable>") + c.body +
                    "\n<string name=\"after\">y</string>\n</serializable></Stream>",
                h, 1);
    EXPECT_EQ(h.v, c.v);
    EXPECT_EQ(h.a, 1);
    std::vector<int32_t> uses;
    for (const Entry& e : h.entries) uses.push_back(e.uses);
    EXPECT_EQ(uses, c.uses);
    EXPECT_EQ(h.after, "y");
    // Comparing the messages with an empty list prints them on failure, which a bare check for
    // emptiness would not do.
    EXPECT_EQ(rec.Messages(), std::vector<std::string>{});
  }
}

TEST(XMLReaderTokens, HandWrittenFilesRead) {
  // Comments, no declaration, tags back to back and single quotes.
  const char* text =
      "<!-- settings --><Stream version='2.0'><serializable><real name=\"WorldCubeSize\">512</real>"
      "<!-- depth --><int name='QuadTreeDepth'> 7 </int></serializable></Stream>";
  AssertRecorder rec;
  QTreeSettings q;
  ReadXMLText(text, q, 8);
  // The attribute quotes, the comments and the blanks around the 7 must make no difference to the
  // values read.
  EXPECT_EQ(q.WorldCubeSize, 512);
  EXPECT_EQ(q.QuadTreeDepth, 7);
  EXPECT_TRUE(rec.reports.empty());
}

TEST(XMLReaderTokens, TokensOfARootElement) {
  DREV::XMLReader r;
  r.OpenText(
      "junk <?xml version=\"1.0\"?>\n<Stream version=\"2.0\">\n\t<cog CogID=\"Zorb a/b\" x=\"1\" x=\"2\">text &lt; "
      "here</cog><real/>");
  // The loose text in front of the first tag is not returned as a token, and neither is the white
  // space between the tags that follow.
  ASSERT_TRUE(r.ReadNext());
  EXPECT_EQ(r.ElementName(), "?xml");
  ASSERT_TRUE(r.ReadNext());
  EXPECT_EQ(r.ElementName(), "Stream");
  ASSERT_TRUE(r.ReadNext());
  EXPECT_EQ(r.Kind(), DREV::XMLReader::TOKEN_START_TAG);
  EXPECT_EQ(r.ElementName(), "cog");
  EXPECT_EQ(r.GetAttribute("CogID"), "Zorb a/b");
  // The tag gives x twice, and the later value is the one returned.
  EXPECT_EQ(r.GetAttribute("x"), "2");
  EXPECT_EQ(r.GetAttribute("missing"), "");
  EXPECT_FALSE(r.IsEmpty());
  ASSERT_TRUE(r.ReadNext());
  EXPECT_EQ(r.Kind(), DREV::XMLReader::TOKEN_TEXT);
  EXPECT_EQ(r.Text(), "text < here");
  ASSERT_TRUE(r.ReadNext());
  EXPECT_EQ(r.Kind(), DREV::XMLReader::TOKEN_END_TAG);
  EXPECT_EQ(r.ElementName(), "cog");
  ASSERT_TRUE(r.ReadNext());
  EXPECT_EQ(r.ElementName(), "real");
  EXPECT_TRUE(r.IsEmpty());
  // At the end of the text the reader answers false and keeps its last token, so the name is still
  // that of the self-closing element.
  EXPECT_FALSE(r.ReadNext());
  EXPECT_EQ(r.ElementName(), "real");
}

TEST(XMLList, MissingSizeReadsEmptyAndAnOversizedCountIsRefused) {
  // The vector starts filled so that reading it as empty and skipping it give different results.
  struct ListRecord : DREV::Serializable {
    std::vector<uint32_t> v{5, 6};
    std::string after = "x";
    void Serialize(DREV::Stream& s) override {
      if (s.StartElement("list", "v", false, 1, &v)) {
        DREV::SerializeList(s, v);
        s.EndElement("list", false);
      }
      DREV::SerializeLeaf(s, "after", after);
    }
  };
  {
    AssertRecorder rec;
    ListRecord r;
    ReadXMLText("<Stream><serializable><list name=\"v\">\n</list><string>y</string></serializable></Stream>", r, 1);
    // A list without a size counts as size zero and clears the vector. The line break between its
    // tags matters: without it this would be an empty pair, which is skipped and leaves the vector
    // alone.
    EXPECT_TRUE(r.v.empty());
    // The string element has no name in this text and is still taken, because reading by order
    // checks the tag and not the name.
    EXPECT_EQ(r.after, "y");
    EXPECT_TRUE(rec.reports.empty());
  }
  {
    AssertRecorder rec;
    ListRecord r;
    ReadXMLText(
        "<Stream><serializable><list name=\"v\" size=\"4000000000\"><uint>1</uint>\n</list>"
        "<string>y</string></serializable></Stream>",
        r, 1);
    // The count fits in 32 bits but is far beyond the few bytes left. It must be refused before
    // any memory is reserved for it, and the element after the list must still be reachable.
    EXPECT_EQ(r.v, (std::vector<uint32_t>{5, 6}));  // skipped, not resized
    ASSERT_FALSE(rec.reports.empty());
    EXPECT_EQ(rec.reports[0].message, "Stream container size larger than the data left: 4000000000");
  }
}

TEST(XMLWriterFile, UncreatableFileIsNotValidAndWritesNothing) {
  // The parent folders do not exist, so the file cannot be created.
  DREV::XMLWriter w(TempFile("no/such/folder/x.xml"));
  EXPECT_FALSE(w.IsValid());
  QTreeSettings q;
  // Serializing and closing after a failed open must do no harm. There is nothing to compare, so
  // returning normally is the result.
  SerializeRoot(w, q, 8);
  w.Close();
}

// A structured element written as an empty pair is skipped; the end tag of the element around
// it is still read, also when the skipped one comes last.
TEST(XMLEmptyPair, SkippedLastChildLeavesItsParentsEndTagToRead) {
  DREV::XMLLoader l;
  l.OpenText(
      "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\"><comp><int name=\"A\">3</int>"
      "<list name=\"Files\" size=\"0\" type=\"file\"></list></comp><int name=\"B\">4</int></Stream>",
      "empty.xml");
  std::vector<std::string> reported;
  // Collects the messages directly, in place of the recorder used by the other tests.
  DREV::SetAssertHandler([&](const std::string&, const std::string&, const std::string& m) {
    reported.push_back(m);
    return false;
  });
  int32_t a = 0, b = 0;
  ASSERT_TRUE(l.StartElement("comp", nullptr, false, 1, nullptr));
  DREV::SerializeLeaf(l, "A", a);
  // False tells the caller that the list has been passed, its end tag included, so no EndElement
  // may follow for it. The next end tag read is then the one of comp.
  EXPECT_FALSE(l.StartElement("list", "Files", false, 1, nullptr));
  l.EndElement("comp", false);
  DREV::SerializeLeaf(l, "B", b);
  // The handler refers to the local vector, so it is removed while that vector still exists.
  DREV::SetAssertHandler(nullptr);
  EXPECT_EQ(a, 3);
  // Reading 4 here shows that the end tag of comp was taken exactly once: one tag too many or too
  // few would leave the loader out of step.
  EXPECT_EQ(b, 4);
  EXPECT_TRUE(l.IsValid());
  EXPECT_TRUE(reported.empty()) << reported.front();
}

// Attributes are read from the current tag only: after the next token or a close, none is found.
TEST(XMLReaderTokens, AttributesBelongToTheCurrentTagOnly) {
  DREV::XMLReader r;
  r.OpenText("<Stream><list name=\"L\" size=\"2\"><uint>1</uint></list></Stream>");
  ASSERT_TRUE(r.ReadNext());
  ASSERT_TRUE(r.ReadNext());
  EXPECT_EQ(r.GetAttribute("size"), "2");
  ASSERT_TRUE(r.ReadNext());  // <uint>
  // FindAttribute returns null for an attribute that is absent, while GetAttribute gives an empty
  // string, so only the former can tell absent from empty.
  EXPECT_EQ(r.FindAttribute("size"), nullptr);
  ASSERT_TRUE(r.ReadNext());  // the text
  r.Close();
  // Closing drops the current tag as well, so both lookups must answer as if no attribute existed
  // and must not reach into the old text.
  EXPECT_EQ(r.FindAttribute("size"), nullptr);
  EXPECT_EQ(r.GetAttribute("name"), "");
}
