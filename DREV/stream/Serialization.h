#pragma once
// The element conventions every serializer follows, for both directions: leaf fields, the
// bodies of the engine's value types, enumerations, lists and maps, and whole-file saving.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "DREV/base/TypeCode.h"
#include "DREV/base/ValueRange.h"
#include "DREV/math/Color.h"
#include "DREV/math/Quat.h"
#include "DREV/math/Rect.h"
#include "DREV/math/Vector3.h"
#include "DREV/stream/Stream.h"

namespace DREV {

class Serializable;

// One leaf field: its tag and code ("uint" 100, "int" 101, "real" 102, "bool" 105,
// "string" 106, "char" 113); a skipped element leaves the field as it was.
void SerializeLeaf(Stream& s, const char* fieldName, uint32_t& value);
void SerializeLeaf(Stream& s, const char* fieldName, int32_t& value);
void SerializeLeaf(Stream& s, const char* fieldName, float& value);
void SerializeLeaf(Stream& s, const char* fieldName, bool& value);
void SerializeLeaf(Stream& s, const char* fieldName, std::string& value);
void SerializeLeaf(Stream& s, const char* fieldName, char& value);
// Numeric fields with a declared range, checked as they are read (DREV/base/ValueRange.h): a
// value outside is logged once with the file and field and clamped or refused; text that holds
// no number is refused. A vector's range holds for each of its components.
void SerializeLeaf(Stream& s, const char* fieldName, uint32_t& value, const ValueRange& range);
void SerializeLeaf(Stream& s, const char* fieldName, int32_t& value, const ValueRange& range);
void SerializeLeaf(Stream& s, const char* fieldName, float& value, const ValueRange& range);
void SerializeField(Stream& s, const char* fieldName, Vector3& v, const ValueRange& range);
// On reading, false (logged once with the file and field) when a text field that must name
// something was left empty.
bool RequireText(Stream& s, const char* fieldName, const std::string& value);
// A text leaf under another tag ("file" and "func" with code 1, "texture" with code 0).
void SerializeTextLeaf(Stream& s, const char* tag, int code, const char* fieldName, std::string& value);

// Bodies of an element the caller opens and closes: "vector" x y z; "quat" x y z w (the
// value holds w first); "color" Red Green Blue Alpha; "rect" bottom left right top.
void SerializeVector3(Stream& s, Vector3& v);
void SerializeQuat(Stream& s, Quat& q);
void SerializeColor(Stream& s, Color& c);
void SerializeRect(Stream& s, Rect& r);
// Whole structured fields: open the element with the field name, the body, close it.
void SerializeField(Stream& s, const char* fieldName, Vector3& v);
void SerializeField(Stream& s, const char* fieldName, Quat& q);
void SerializeField(Stream& s, const char* fieldName, Color& c);
void SerializeField(Stream& s, const char* fieldName, Rect& r);

// An enumeration leaf with its type name in the "type" attribute (XML form only). The value
// read is not range-checked here: the caller knows its enumeration.
void SerializeEnumInt(Stream& s, const char* fieldName, const char* typeName, int32_t& value);
void SerializeEnumUInt(Stream& s, const char* fieldName, const char* typeName, uint32_t& value);

// On reading, whether a container of count entries can come from the data left; a count
// that cannot is reported and the container is skipped.
bool ContainerCountFits(Stream& s, uint32_t count);

// The body of an opened "list": "size" and "type", then one element per entry. Reading
// resizes the container, keeping the entries it had up to the new count.
template <class T, class EntryFn>
void SerializeContainer(Stream& s, std::vector<T>& entries, const char* entryTag, bool leaf, int code, EntryFn entry) {
  uint32_t count = 0;
  if (s.IsWriting()) {
    count = static_cast<uint32_t>(entries.size());
    s.AttributeUInt("size", count);
    s.AttributeText("type", entryTag);
  } else {
    s.AttributeUInt("size", count);
    if (!ContainerCountFits(s, count)) return;
    entries.resize(count);
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (s.StartElement(entryTag, nullptr, leaf, code, &entries[i])) {
      entry(s, entries[i]);
      s.EndElement(entryTag, leaf);
    }
  }
}

// A list of unsigned integers: "uint" leaves, code 100.
void SerializeList(Stream& s, std::vector<uint32_t>& entries);
// A list of texts: "string" leaves (code 106), or "file" / "func" leaves (code 1).
void SerializeList(Stream& s, std::vector<std::string>& entries, const char* entryTag = "string",
                   int code = TYPE_STRING);

// A list of records: one "serializable" element per record, its code the record's size,
// its body the record's field routine fields(stream, record).
template <class T, class Fields>
void SerializeRecordList(Stream& s, std::vector<T>& records, int recordSize, Fields fields) {
  SerializeContainer(s, records, "serializable", false, recordSize, [&](Stream& st, T& r) { fields(st, r); });
}

// A map by text key: "pair" entries in key order, each the key as a "string" leaf, then the
// value as a "serializable" record. Reading clears the map first.
template <class V, class Fields>
void SerializeMap(Stream& s, std::map<std::string, V>& entries, int recordSize, Fields fields) {
  uint32_t count = 0;
  if (s.IsWriting()) {
    count = static_cast<uint32_t>(entries.size());
    s.AttributeUInt("size", count);
    s.AttributeText("type", "pair");
    for (auto& [key, value] : entries) {
      if (!s.StartElement("pair", nullptr, false, 1, &value)) continue;
      if (s.StartElement("string", nullptr, true, TYPE_STRING, nullptr)) {
        s.ValueConstString(key);
        s.EndElement("string", true);
      }
      if (s.StartElement("serializable", nullptr, false, recordSize, &value)) {
        fields(s, value);
        s.EndElement("serializable", false);
      }
      s.EndElement("pair", false);
    }
    return;
  }
  entries.clear();
  s.AttributeUInt("size", count);
  if (!ContainerCountFits(s, count)) return;
  for (uint32_t i = 0; i < count; ++i) {
    std::string key;
    V value{};
    if (!s.StartElement("pair", nullptr, false, 1, &value)) continue;
    if (s.StartElement("string", nullptr, true, TYPE_STRING, &key)) {
      s.ValueString(key);
      s.EndElement("string", true);
    }
    if (s.StartElement("serializable", nullptr, false, recordSize, &value)) {
      fields(s, value);
      s.EndElement("serializable", false);
    }
    s.EndElement("pair", false);
    entries[key] = std::move(value);
  }
}

// Writes a cog file: one "cog" element (code 200) holding the cog's fields. The cog
// serializes through its Serializable base.
bool SaveCogToXmlFile(Serializable& cog, const std::string& fileName);
// The same in the binary form: magic, the cog's values, magic.
bool SaveCogToBinaryFile(const std::string& fileName, Serializable& cog);

}  // namespace DREV
