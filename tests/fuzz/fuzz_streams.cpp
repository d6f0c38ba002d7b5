// Feeds arbitrary bytes to both stream loaders through a serializer that uses every kind of
// element; any crash, hang or read outside the data is a fault. The seeds are a filled record
// written by both writers.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "DREV/base/Assert.h"
#include "DREV/stream/BinaryLoader.h"
#include "DREV/stream/BinaryWriter.h"
#include "DREV/stream/Serializable.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"
#include "DREV/stream/XMLWriter.h"
#include "FuzzSeeds.h"

namespace {

// Entry has no serializing method of its own, so SerializeEntry is handed to the list and map
// helpers, which need a function for one element.
struct Entry {
  float Weight = 0;
  std::string Name;
};

void SerializeEntry(DREV::Stream& s, Entry& e) {
  DREV::SerializeLeaf(s, "Weight", e.Weight);
  DREV::SerializeLeaf(s, "Name", e.Name);
}

// One field or container for each kind of element the streams know, so that a single read of a
// Record reaches the loaders' code for all of these.
struct Record : DREV::Serializable {
  uint32_t u = 0;
  int32_t i = 0;
  float f = 0;
  bool b = false;
  char c = 0;
  double d = 0;
  std::string s;
  DREV::Vector3 v;
  DREV::Quat q;
  DREV::Color col;
  DREV::Rect r;
  int32_t mode = 0;
  std::vector<uint32_t> ids;
  std::vector<std::string> files;
  std::vector<Entry> entries;
  std::map<std::string, Entry> table;

  void Serialize(DREV::Stream& st) override {
    using namespace DREV;
    // A local: a writer sees an empty string here, and whatever a loader reads into it is dropped
    // on return.
    std::string name;
    // EndElement is called only where StartElement returned true. An element that is refused is
    // not closed, and the elements after it are still tried.
    if (st.StartElement("comp", nullptr, false, TYPE_COMP, this)) {
      st.AttributeString("name", name);
      st.AttributeConstUInt("CompID", 1);
      SerializeLeaf(st, "u", u);
      SerializeLeaf(st, "i", i);
      SerializeLeaf(st, "f", f);
      SerializeLeaf(st, "b", b);
      SerializeLeaf(st, "c", c);
      // The double is written out as start, value and end; both outer calls carry the same name
      // and the same true.
      if (st.StartElement("double", "d", true, TYPE_DOUBLE, &d)) {
        st.ValueDouble(d);
        st.EndElement("double", true);
      }
      SerializeLeaf(st, "s", s);
      st.EndElement("comp", false);
    }
    SerializeField(st, "v", v);
    SerializeField(st, "q", q);
    SerializeField(st, "col", col);
    SerializeField(st, "r", r);
    SerializeEnumInt(st, "mode", "Mode", mode);
    if (st.StartElement("list", "ids", false, 1, &ids)) {
      SerializeList(st, ids);
      st.EndElement("list", false);
    }
    if (st.StartElement("list", "files", false, 1, &files)) {
      SerializeList(st, files, "file", 1);
      st.EndElement("list", false);
    }
    if (st.StartElement("list", "entries", false, 1, &entries)) {
      SerializeRecordList(st, entries, 36, SerializeEntry);
      st.EndElement("list", false);
    }
    if (st.StartElement("list", "table", false, 1, &table)) {
      SerializeMap(st, table, 36, SerializeEntry);
      st.EndElement("list", false);
    }
  }
};

// The stream decides the direction, so this one function both writes the seeds and reads the
// inputs, which keeps their layouts the same.
void Serialize(DREV::Stream& st, Record& rec) {
  if (st.StartElement("serializable", nullptr, false, 1, &rec)) {
    rec.Serialize(st);
    st.EndElement("serializable", false);
  }
}

// A new Record for each read, so nothing from one loader reaches the next.
void Read(DREV::Stream& st) {
  Record rec;
  Serialize(st, rec);
}

// The values are picked to be awkward: 4000000000 is above the largest int32_t, 1/3 has no exact
// binary form, and the string holds characters that XML must escape.
Record Filled() {
  Record r;
  r.u = 4000000000u;
  r.i = -17;
  r.f = 1.5f;
  r.b = true;
  r.c = 'z';
  r.d = 1.0 / 3.0;
  r.s = "Zorblin & <Co> \"x\"";
  r.v = {1, 2, 3};
  r.q = {0.5f, 0.5f, 0.5f, 0.5f};
  r.col = {0.25f, 0.5f, 0.75f, 1};
  r.r = {10, 20, 30, 40};
  r.mode = 2;
  r.ids = {1, 4};
  r.files = {"Data\\a.xml", "b.xml"};
  r.entries = {{0.5f, "first"}, {2, ""}};
  r.table = {{"alpha", {0.125f, "a"}}, {"beta", {-2, "b"}}};
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzseeds::SeedFolder& seeds = fuzzseeds::Folder();
  Record filled = Filled();
  {
    // The inner block destroys the writer before the seeds are used.
    DREV::XMLWriter xml(seeds.Reserve("record.xml"));
    Serialize(xml, filled);
  }
  DREV::BinaryWriter bin{DREV::BinaryWriter::Memory{}};
  Serialize(bin, filled);
  // Closed before GetData is asked for the bytes.
  bin.Close();
  // Each input is read as binary after the magic.
  seeds.Add("record.bin", bin.GetData().substr(4));
  Record empty;
  {
    DREV::XMLWriter xml(seeds.Reserve("empty.xml"));
    Serialize(xml, empty);
  }
  seeds.Use(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A static initializer runs once, so the handler is set on the first input and kept for the
  // rest.
  static bool handlerSet = [] {
    DREV::SetAssertHandler([](const std::string&, const std::string&, const std::string&) { return false; });
    return true;
  }();
  (void)handlerSet;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    DREV::XMLLoader xml;
    xml.OpenText(bytes, "fuzz.xml");
    Read(xml);
  }
  {
    // The four bytes put in front match the four cut from the binary seed, so no input is wasted
    // on a wrong start.
    DREV::BinaryLoader bin{DREV::BinaryLoader::Memory{}, "drev" + bytes};
    Read(bin);
  }
  return 0;
}
