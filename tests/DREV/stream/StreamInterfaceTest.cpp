/*
 * Checks what the stream classes share behind the Stream interface, by passing the same Serialize
 * methods to different streams. Writers store the members, loaders fill them, and MappedDataStream
 * records a name, offset and type for each member it supports. The small Serializable types here
 * act as the objects. Files written in an inner block are complete only when the writer's
 * destructor has run, so they are read after the block.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>

#include "../StreamTestSupport.h"
#include "DREV/stream/BinaryLoader.h"
#include "DREV/stream/BinaryWriter.h"
#include "DREV/stream/MappedDataStream.h"
#include "DREV/stream/XMLLoader.h"
#include "DREV/stream/XMLWriter.h"

using namespace streamtest;

// Calling Serialize on the stream wraps the object in an element of its own. In XML that is a
// serializable tag one level below the root, which puts the fields at two tabs. The loader must be
// called the same way to enter it.
TEST(StreamSerialize, NestsTheObjectAsASerializableRecordInEveryForm) {
  QTreeSettings q;
  q.WorldCubeSize = 256;
  q.QuadTreeDepth = 4;
  std::string path = TempFile("nested.xml");
  {
    DREV::XMLWriter w(path);
    w.Serialize(q);
  }
  EXPECT_NE(ReadBytes(path).find("\n\t<serializable>\n\t\t<real name=\"WorldCubeSize\">256</real>"), std::string::npos);
  QTreeSettings fromXml;
  DREV::XMLLoader l(path);
  l.Serialize(fromXml);
  EXPECT_EQ(fromXml.WorldCubeSize, 256);
  EXPECT_EQ(fromXml.QuadTreeDepth, 4);

  DREV::BinaryWriter bw{DREV::BinaryWriter::Memory{}};
  bw.Serialize(q);
  bw.Close();
  QTreeSettings fromBinary;
  DREV::BinaryLoader bl{DREV::BinaryLoader::Memory{}, bw.GetData()};
  bl.Serialize(fromBinary);
  EXPECT_EQ(fromBinary.QuadTreeDepth, 4);
}

TEST(StreamSerialize, OnlyWritersWriteAndNoStreamWritesIDs) {
  DREV::XMLWriter xw;
  DREV::XMLLoader xl;
  DREV::BinaryWriter bw;
  DREV::BinaryLoader bl;
  int object = 0;
  DREV::MappedDataStream m(&object);
  EXPECT_TRUE(xw.IsWriting());
  EXPECT_TRUE(bw.IsWriting());
  EXPECT_FALSE(xl.IsWriting());
  EXPECT_FALSE(bl.IsWriting());
  EXPECT_FALSE(m.IsWriting());
  for (DREV::Stream* s : std::initializer_list<DREV::Stream*>{&xw, &xl, &bw, &bl, &m}) { EXPECT_FALSE(s->WritesIDs()); }
}

namespace {

// Serialize offers one member of each kind, and a nested element, to a stream that only records
// them.
struct Mapped : DREV::Serializable {
  uint32_t u = 0;
  int32_t i = 0;
  float f = 0;
  bool b = false;
  std::string s;
  DREV::Vector3 v;
  DREV::Quat q;
  DREV::Color c;
  int32_t inner = 0;
  void Serialize(DREV::Stream& st) override {
    st.AttributeText("name", "MappedThing");
    DREV::SerializeLeaf(st, "u", u);
    DREV::SerializeLeaf(st, "i", i);
    DREV::SerializeLeaf(st, "f", f);
    DREV::SerializeLeaf(st, "b", b);
    DREV::SerializeLeaf(st, "s", s);
    DREV::SerializeField(st, "v", v);
    DREV::SerializeField(st, "q", q);
    DREV::SerializeField(st, "c", c);
    if (st.StartElement("comp", "part", false, DREV::TYPE_COMP, this)) {
      // Passes f under another name, so the table gets two names with the same offset. It also
      // shows that members inside a nested comp element are entered in the same table.
      DREV::SerializeLeaf(st, "inner", f);
      st.EndElement("comp", false);
    }
  }
};

// Measures the distance in bytes from the start of the object. Mapped has virtual functions, and
// for such types the standard does not guarantee offsetof.
template <class T>
size_t Off(const Mapped& m, const T& member) {
  return reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&m);
}

}  // namespace

TEST(StreamMappedData, TableListsPlainMembersByNameWithOffsetAndCode) {
  Mapped m;
  // The stream is given the address of the object it will walk, and offsets count from there.
  DREV::MappedDataStream s(&m);
  m.Serialize(s);
  EXPECT_EQ(s.TableName(), "MappedThing");
  const DREV::MappedData& t = s.Table();
  struct Expect {
    const char* name;
    size_t offset;
    DREV::TypeCode type;
  };
  const Expect expected[] = {
      {"u", Off(m, m.u), DREV::TYPE_UINT},      {"f", Off(m, m.f), DREV::TYPE_FLOAT},
      {"b", Off(m, m.b), DREV::TYPE_BOOL},      {"s", Off(m, m.s), DREV::TYPE_STRING},
      {"v", Off(m, m.v), DREV::TYPE_VECTOR},    {"q", Off(m, m.q), DREV::TYPE_QUAT},
      {"inner", Off(m, m.f), DREV::TYPE_FLOAT},
  };
  // The size check rules out extra entries, which the lookups below would not notice.
  EXPECT_EQ(t.size(), std::size(expected));
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.name);
    auto it = t.find(e.name);
    ASSERT_NE(it, t.end());
    EXPECT_EQ(it->second.offset, e.offset);
    EXPECT_EQ(it->second.type, e.type);
  }
  // Signed integers and colours are not among the mapped codes; nor are the members inside
  // a vector, which is recorded whole and not entered.
  EXPECT_EQ(t.count("i"), 0u);
  EXPECT_EQ(t.count("c"), 0u);
  EXPECT_EQ(t.count("x"), 0u);
  // The table belongs to the stream. Building it does not make the object itself answer lookups by
  // name.
  EXPECT_EQ(m.GetMappedData("u").address, nullptr);
  EXPECT_EQ(m.GetMappedData("u").type, DREV::TYPE_NONE);
}

namespace {

// Stands in for a cog: its ID goes to the file only where a stream stores IDs.
struct FakeCog : DREV::Serializable {
  uint32_t id = 12;
  std::string archetype = "Zorblin";
  float health = 75;
  void Serialize(DREV::Stream& s) override {
    s.AttributeText("CogID", archetype.c_str());
    if (s.WritesIDs()) s.AttributeUInt("ID", id);
    DREV::SerializeLeaf(s, "Health", health);
  }
};

}  // namespace

// In XML the archetype name appears as the CogID attribute. The binary form drops it and holds
// only the health between the two magics.
TEST(StreamCogFiles, SavedCogsCarryNoIDInEitherForm) {
  FakeCog cog;
  std::string xml = TempFile("cog.xml"), bin = TempFile("cog.bin");
  EXPECT_TRUE(DREV::SaveCogToXmlFile(cog, xml));
  EXPECT_EQ(ReadBytes(xml),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n"
            "\t<cog CogID=\"Zorblin\">\n\t\t<real name=\"Health\">75</real>\n\t</cog>\n</Stream>");
  EXPECT_TRUE(DREV::SaveCogToBinaryFile(bin, cog));
  // 75.0f has the bits 0x42960000, stored as 00 00 96 42. The length 12 is given because the text
  // contains NULs, and the literal is split because the d of drev would otherwise be read as
  // another digit of the hex escape.
  EXPECT_EQ(ReadBytes(bin), std::string("drev\x00\x00\x96\x42"
                                        "drev",
                                        12));
  // The folder does not exist, so the file cannot be created and the save returns false.
  EXPECT_FALSE(DREV::SaveCogToXmlFile(cog, TempFile("no/such/dir/cog.xml")));
}

// An attribute can be added only between StartElement and the first value, while the start tag is
// still the last thing written. The expected text holds neither late attribute and is otherwise
// well formed.
TEST(StreamCogFiles, AttributesGoOnlyOnTheStartTagJustWritten) {
  std::string path = TempFile("attr.xml");
  {
    DREV::XMLWriter w(path);
    int32_t v = 3;
    w.StartElement("int", "a", true, DREV::TYPE_INT, &v);
    w.ValueInt(v);
    w.AttributeText("late", "x");  // after the value: dropped rather than corrupting the text
    w.EndElement("int", true);
    w.AttributeText("late", "y");  // after an end tag: dropped as well
  }
  EXPECT_EQ(
      ReadBytes(path),
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<int name=\"a\">3</int>\n</Stream>");
}
