/*
 * Checks the binary stream form byte by byte and by reading it back. A stream is the magic, the
 * values in the order they were serialized without names or type marks, and the magic again.
 * Because nothing in the data tells a reader where it is, writer and loader must make the same
 * calls in the same order, and many cases place a known value after the one under test to show
 * that both are still in step. Damaged input must leave the targets alone and be reported through
 * the assert handler, which AssertRecorder collects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "../StreamTestSupport.h"
#include "DREV/stream/BinaryLoader.h"
#include "DREV/stream/BinaryWriter.h"

using namespace streamtest;

namespace {

// Takes int, because byte values above 127 in a braced list of char would be a narrowing error
// where char is signed. Zero bytes are kept like any others.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

const std::string kMagic = "drev";

// The data is fetched after Close, since closing adds the trailing magic. The result is thus a
// whole image, with the magic at both ends.
std::string WriteMemory(const std::function<void(DREV::Stream&)>& body) {
  DREV::BinaryWriter w{DREV::BinaryWriter::Memory{}};
  body(w);
  w.Close();
  return w.GetData();
}

}  // namespace

// Numbers are stored with the lowest byte first. The float 1024 has the bits 0x44800000 and so
// appears as 00 00 80 44, followed by the depth 5 in four bytes.
TEST(BinaryGolden, BytesOfTheStreamForm) {
  struct Case {
    const char* name;
    std::function<void(DREV::Stream&)> body;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty serializer", [](DREV::Stream&) {}, kMagic + kMagic},
      {"quad-tree settings",
       [](DREV::Stream& s) {
         QTreeSettings q;
         q.WorldCubeSize = 1024;
         q.QuadTreeDepth = 5;
         SerializeRoot(s, q, 8);
       },
       kMagic + Bytes({0x00, 0x00, 0x80, 0x44, 0x05, 0x00, 0x00, 0x00}) + kMagic},
      {"list of component types",
       [](DREV::Stream& s) {
         // The element count comes first as a 32-bit number, here 2, and then the elements 1 and
         // 4. The element names leave no bytes.
         std::vector<uint32_t> v{1, 4};
         if (s.StartElement("list", "Components", false, 1, &v)) {
           DREV::SerializeContainer(s, v, "CompID", true, 1, [](DREV::Stream& st, uint32_t& x) { st.ValueUInt(x); });
           s.EndElement("list", false);
         }
       },
       kMagic + Bytes({2, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0}) + kMagic},
      {"component name and CompID; XML-only attributes leave nothing",
       [](DREV::Stream& s) {
         // The name takes its ten characters and a closing NUL, then the CompID follows in four
         // bytes. AttributeString is stored, whereas AttributeText leaves nothing in this form.
         std::string name = "Positional";
         s.StartElement("comp", nullptr, false, DREV::TYPE_COMP, nullptr);
         s.AttributeString("name", name);
         s.AttributeConstUInt("CompID", 1);
         s.AttributeText("type", "ignored");
         s.AttributeText("CogID", "ignored");
         s.EndElement("comp", false);
       },
       kMagic + std::string("Positional", 10) + Bytes({0, 1, 0, 0, 0}) + kMagic},
      {"values of every width",
       [](DREV::Stream& s) {
         // Bool, char and byte take one byte each. The double 1.0 ends in f0 3f, the empty string
         // is a lone NUL, and 0.5f is 00 00 00 3f.
         int32_t i = -2;
         bool b = true;
         char c = 'Z';
         uint8_t y = 0xfe;
         double d = 1.0;
         std::string e;
         s.ValueInt(i);
         s.ValueBool(b);
         s.ValueChar(c);
         s.ValueByte(y);
         s.ValueDouble(d);
         s.ValueString(e);
         s.AttributeConstFloat("f", 0.5f);
       },
       kMagic + Bytes({0xfe, 0xff, 0xff, 0xff, 1, 'Z', 0xfe, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f, 0, 0, 0, 0, 0x3f}) + kMagic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteMemory(c.body), c.bytes);
  }
}

// The trailer is written once, by Close or else by the destructor. The second writer uses the same
// path, and the file then holds only the two magics, so opening it discarded the old content.
TEST(BinaryGolden, FileHasTheMagicAtBothEndsWrittenOnce) {
  std::string path = TempFile("q.bin");
  {
    DREV::BinaryWriter w(path);
    EXPECT_TRUE(w.IsValid());
    QTreeSettings q;
    q.WorldCubeSize = 1024;
    q.QuadTreeDepth = 5;
    SerializeRoot(w, q, 8);
    w.Close();
  }  // the destructor after Close writes nothing more
  EXPECT_EQ(ReadBytes(path), kMagic + Bytes({0x00, 0x00, 0x80, 0x44, 0x05, 0x00, 0x00, 0x00}) + kMagic);
  { DREV::BinaryWriter w(path); }  // not closed: the destructor writes the trailer
  EXPECT_EQ(ReadBytes(path), kMagic + kMagic);
}

// A loader that fails on the magic reports once, in its constructor. Serializing from it
// afterwards is allowed: it changes nothing, so the depth stays 3, and adds no second report.
TEST(BinaryMagic, BadOrMissingMagicIsReportedAndNothingIsRead) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"wrong magic", "DREV" + Bytes({0, 0, 0x80, 0x44, 5, 0, 0, 0})},
      {"too short for the magic", "dre"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssertRecorder rec;
    QTreeSettings q;
    q.QuadTreeDepth = 3;
    DREV::BinaryLoader l{DREV::BinaryLoader::Memory{}, c.bytes};
    EXPECT_FALSE(l.IsValid());
    SerializeRoot(l, q, 8);
    EXPECT_EQ(q.QuadTreeDepth, 3);
    ASSERT_EQ(rec.reports.size(), 1u);
    EXPECT_EQ(rec.reports[0].expression, "tag == readvalue");
    EXPECT_EQ(rec.reports[0].message, "Binary File Error");
    EXPECT_NE(rec.reports[0].location.find("BinaryLoader"), std::string::npos);
  }
  AssertRecorder rec;
  DREV::BinaryLoader missing(TempFile("nosuch.bin"));
  EXPECT_FALSE(missing.IsValid());
  // On Linux a directory can be opened like a file, and only reading from it fails, so this
  // differs from the missing file above.
  DREV::BinaryLoader folder(::testing::TempDir());
  EXPECT_FALSE(folder.IsValid());
  EXPECT_EQ(rec.Messages(), (std::vector<std::string>{"Binary File Error", "Binary File Error"}));
}

// The magic fills bytes 0 to 3, the size 4 to 7, the depth 8 to 11 and the trailer 12 to 15. A
// length of 10 leaves two bytes of the depth, so the size loads and the depth keeps 3. A length of
// 6 cuts the size, and the depth read after it fails without another report.
TEST(BinaryTruncation, CutStreamsLoadWhatIsWholeAndReportOnce) {
  const std::string full = kMagic + Bytes({0x00, 0x00, 0x80, 0x44, 0x05, 0x00, 0x00, 0x00}) + kMagic;
  struct Case {
    size_t length;
    float size;
    int32_t depth;
    size_t reports;
  };
  const Case cases[] = {
      {full.size(), 1024, 5, 0},
      {12, 1024, 5, 0},  // no trailer: it is never read
      {10, 1024, 3, 1},  // cut inside the depth
      {6, 7, 3, 1},      // cut inside the size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    AssertRecorder rec;
    QTreeSettings q;
    q.WorldCubeSize = 7;
    q.QuadTreeDepth = 3;
    DREV::BinaryLoader l{DREV::BinaryLoader::Memory{}, full.substr(0, c.length)};
    SerializeRoot(l, q, 8);
    EXPECT_EQ(q.WorldCubeSize, c.size);
    EXPECT_EQ(q.QuadTreeDepth, c.depth);
    EXPECT_EQ(rec.reports.size(), c.reports);
    EXPECT_EQ(l.IsValid(), c.reports == 0);
    if (c.reports) { EXPECT_EQ(rec.reports[0].message, "Binary File Error: data ends early in memory image"); }
  }
}

TEST(BinaryStrings, LongStringsReadBackWholeAndStayInStep) {
  // The lengths lie on both sides of 256, where a length kept in one byte or a buffer of that size
  // would show.
  const size_t lengths[] = {0, 1, 255, 256, 300, 5000};
  for (size_t n : lengths) {
    SCOPED_TRACE(n);
    std::string text;
    for (size_t i = 0; i < n; ++i) text.push_back(static_cast<char>('a' + i % 26));
    std::string path = TempFile("s.bin");
    {
      DREV::BinaryWriter w(path);
      std::string t = text;
      uint32_t after = 0xC0FFEE;
      w.ValueString(t);
      w.ValueUInt(after);
    }
    std::string bytes = ReadBytes(path);
    // Leading magic, characters, NUL, the number and the trailer: a text of 300 characters makes 4
    // + 300 + 1 + 4 + 4 = 313 bytes.
    EXPECT_EQ(bytes.size(), 4 + n + 1 + 4 + 4);  // characters and one NUL, whatever the length
    AssertRecorder rec;
    DREV::BinaryLoader l(path);
    std::string read = "unchanged";
    uint32_t after = 0;
    l.ValueString(read);
    l.ValueUInt(after);
    EXPECT_EQ(read, text);
    EXPECT_EQ(after, 0xC0FFEEu);
    EXPECT_TRUE(rec.reports.empty());
  }
}

// The loader takes a string up to its first NUL. If the writer stored all five characters, the
// rest would be read as part of the next value, so it stops at the NUL too and "cd" is dropped.
TEST(BinaryStrings, EmbeddedNulEndsTheTextAndAMissingNulIsReported) {
  std::string bytes = WriteMemory([](DREV::Stream& s) {
    std::string t("ab\0cd", 5);
    uint32_t after = 9;
    s.ValueString(t);
    s.ValueUInt(after);
  });
  EXPECT_EQ(bytes, kMagic + Bytes({'a', 'b', 0, 9, 0, 0, 0}) + kMagic);

  AssertRecorder rec;
  DREV::BinaryLoader l{DREV::BinaryLoader::Memory{}, kMagic + "abc"};
  // A string without its NUL is not delivered in part: the target keeps its old text.
  std::string read = "unchanged";
  l.ValueString(read);
  EXPECT_EQ(read, "unchanged");
  EXPECT_FALSE(l.IsValid());
  EXPECT_EQ(rec.reports.size(), 1u);
}

// The smallest denormal, negative zero and one third are values that rounding or a detour through
// short text would change.
TEST(BinaryRoundTrip, MemoryImageRestoresEveryFieldAndBit) {
  Sample written = FilledSample();
  written.Scale = std::numeric_limits<float>::denorm_min();
  written.Tint.r = -0.0f;
  written.Position.x = 1.0f / 3.0f;
  std::string image = WriteMemory([&](DREV::Stream& s) { SerializeRoot(s, written, 1); });
  EXPECT_EQ(image.substr(0, 4), kMagic);
  EXPECT_EQ(image.substr(image.size() - 4), kMagic);
  AssertRecorder rec;
  Sample read;
  DREV::BinaryLoader l{DREV::BinaryLoader::Memory{}, image};
  SerializeRoot(l, read, 1);
  ExpectSameSample(read, written);
  // Needed besides the comparison, because -0.0f == 0.0f is true.
  EXPECT_TRUE(std::signbit(read.Tint.r));
  EXPECT_EQ(l.BytesLeft(), 4u);  // only the trailer is left
  EXPECT_TRUE(rec.reports.empty());

  double d = 0.1, nan = std::numeric_limits<double>::quiet_NaN();
  std::string doubles = WriteMemory([&](DREV::Stream& s) {
    s.ValueDouble(d);
    s.ValueDouble(nan);
  });
  DREV::BinaryLoader dl{DREV::BinaryLoader::Memory{}, doubles};
  double r1 = 0, r2 = 0;
  dl.ValueDouble(r1);
  dl.ValueDouble(r2);
  EXPECT_EQ(std::memcmp(&r1, &d, 8), 0);
  // NaN is unequal even to itself, so only comparing the bytes can show that it came back.
  EXPECT_EQ(std::memcmp(&r2, &nan, 8), 0);
}

// Constants are written, but a loader has nowhere to put them and must still step over them. The
// arguments given to the loader differ from those written, so they play no part in the skipping,
// and the string is passed by its stored length, not that of the argument.
TEST(BinaryRoundTrip, WriteOnlyValuesAreStoredAndSkipped) {
  std::string image = WriteMemory([](DREV::Stream& s) {
    s.ValueConstInt(-1);
    s.ValueConstUInt(2);
    s.ValueConstString("key");
    s.AttributeConstFloat("f", 1.0f);
    s.AttributeConstUInt("CompID", 4);
    uint32_t v = 77;
    s.ValueUInt(v);
  });
  // The magic, -1, 2, "key" with its NUL, the float, the CompID, the value 77 and the trailer are
  // four bytes each, 32 in all.
  EXPECT_EQ(image.size(), 4u + 4 + 4 + 4 + 4 + 4 + 4 + 4);
  DREV::BinaryLoader l{DREV::BinaryLoader::Memory{}, image};
  l.ValueConstInt(0);
  l.ValueConstUInt(0);
  l.ValueConstString("");
  l.AttributeConstFloat("f", 0);
  l.AttributeConstUInt("CompID", 0);
  uint32_t v = 0;
  l.ValueUInt(v);
  EXPECT_EQ(v, 77u);
  EXPECT_TRUE(l.IsValid());
}

// The count bytes ff ff ff 7f read as 2147483647, with only four bytes behind them. The count is
// checked against the data left, and the vector keeps its old element.
TEST(BinaryRoundTrip, OversizedContainerCountIsRefused) {
  std::string image = kMagic + Bytes({0xff, 0xff, 0xff, 0x7f, 1, 0, 0, 0});
  AssertRecorder rec;
  std::vector<uint32_t> v{3};
  DREV::BinaryLoader l{DREV::BinaryLoader::Memory{}, image};
  DREV::SerializeList(l, v);
  EXPECT_EQ(v, std::vector<uint32_t>{3});
  EXPECT_EQ(rec.Messages(), std::vector<std::string>{"Stream container size larger than the data left: 2147483647"});
}
