/*
 * Turns fields into stream elements with one routine for reading and writing: StartElement decides
 * whether the value is handled, a Stream method or a body moves it, EndElement closes it. Leaf and
 * Structured hold that pattern, and the typed overloads supply tag, code and method. The ranged
 * overloads wrap the plain ones, restoring or correcting a bad value after it is read. Since the
 * binary form carries no names, the order of calls here is itself the file layout. The two save
 * functions wrap a whole object in a "cog" element.
 */
#include "DREV/stream/Serialization.h"

#include "DREV/base/Assert.h"
#include "DREV/stream/BinaryWriter.h"
#include "DREV/stream/Serializable.h"
#include "DREV/stream/XMLWriter.h"

namespace DREV {

namespace {

// op points to a Stream member and the call through it is virtual, so the concrete stream's
// version runs. The address goes to StartElement too, because MappedDataStream records it there
// and then returns false, which skips op.
template <class T, class Value>
void Leaf(Stream& s, const char* tag, int code, const char* fieldName, T& value, Value op) {
  if (s.StartElement(tag, fieldName, true, code, &value)) {
    (s.*op)(value);
    s.EndElement(tag, true);
  }
}

template <class T, class Body>
void Structured(Stream& s, const char* tag, int code, const char* fieldName, T& value, Body body) {
  if (s.StartElement(tag, fieldName, false, code, &value)) {
    body(s, value);
    s.EndElement(tag, false);
  }
}

}  // namespace

void SerializeLeaf(Stream& s, const char* n, uint32_t& v) { Leaf(s, "uint", TYPE_UINT, n, v, &Stream::ValueUInt); }
void SerializeLeaf(Stream& s, const char* n, int32_t& v) { Leaf(s, "int", TYPE_INT, n, v, &Stream::ValueInt); }
void SerializeLeaf(Stream& s, const char* n, float& v) { Leaf(s, "real", TYPE_FLOAT, n, v, &Stream::ValueFloat); }
void SerializeLeaf(Stream& s, const char* n, bool& v) { Leaf(s, "bool", TYPE_BOOL, n, v, &Stream::ValueBool); }
void SerializeLeaf(Stream& s, const char* n, std::string& v) {
  Leaf(s, "string", TYPE_STRING, n, v, &Stream::ValueString);
}
void SerializeLeaf(Stream& s, const char* n, char& v) { Leaf(s, "char", TYPE_CHAR, n, v, &Stream::ValueChar); }

void SerializeTextLeaf(Stream& s, const char* tag, int code, const char* fieldName, std::string& value) {
  Leaf(s, tag, code, fieldName, value, &Stream::ValueString);
}

// Reordering these lines would make existing binary data load into the wrong components with no
// error, as each is just four bytes.
void SerializeVector3(Stream& s, Vector3& v) {
  SerializeLeaf(s, "x", v.x);
  SerializeLeaf(s, "y", v.y);
  SerializeLeaf(s, "z", v.z);
}

void SerializeQuat(Stream& s, Quat& q) {
  SerializeLeaf(s, "x", q.x);
  SerializeLeaf(s, "y", q.y);
  SerializeLeaf(s, "z", q.z);
  SerializeLeaf(s, "w", q.w);
}

void SerializeColor(Stream& s, Color& c) {
  SerializeLeaf(s, "Red", c.r);
  SerializeLeaf(s, "Green", c.g);
  SerializeLeaf(s, "Blue", c.b);
  SerializeLeaf(s, "Alpha", c.a);
}

void SerializeRect(Stream& s, Rect& r) {
  SerializeLeaf(s, "bottom", r.bottom);
  SerializeLeaf(s, "left", r.left);
  SerializeLeaf(s, "right", r.right);
  SerializeLeaf(s, "top", r.top);
}

void SerializeField(Stream& s, const char* n, Vector3& v) {
  Structured(s, "vector", TYPE_VECTOR, n, v, SerializeVector3);
}
void SerializeField(Stream& s, const char* n, Quat& q) { Structured(s, "quat", TYPE_QUAT, n, q, SerializeQuat); }
void SerializeField(Stream& s, const char* n, Color& c) { Structured(s, "color", TYPE_COLOR, n, c, SerializeColor); }
void SerializeField(Stream& s, const char* n, Rect& r) { Structured(s, "rect", 1, n, r, SerializeRect); }

namespace {

// Where a report names the value: its file, or the kind of stream without one.
std::string SourceOf(const Stream& s) {
  const std::string name = s.SourceName();
  return name.empty() ? std::string("stream") : name;
}

// Reads in place, then judges the result against the value held before. Writing passes straight
// through with no range check.
template <class T>
void CheckedLeaf(Stream& s, const char* n, T& v, const ValueRange& range) {
  if (s.IsWriting()) {
    SerializeLeaf(s, n, v);
    return;
  }
  const T before = v;
  // Drops a mark an earlier field may have left, so the test after the read speaks for this field
  // alone.
  s.TakeUnreadValue();
  SerializeLeaf(s, n, v);
  if (s.TakeUnreadValue()) {
    v = before;
    LogOnce(SourceOf(s) + "\n" + n,
            SourceOf(s) + ": " + n + " holds no number; refused, keeping " + RangeNumberText(double(before)));
    return;
  }
  CheckValue(v, before, range, SourceOf(s), n);
}

}  // namespace

void SerializeLeaf(Stream& s, const char* n, uint32_t& v, const ValueRange& r) { CheckedLeaf(s, n, v, r); }
void SerializeLeaf(Stream& s, const char* n, int32_t& v, const ValueRange& r) { CheckedLeaf(s, n, v, r); }
void SerializeLeaf(Stream& s, const char* n, float& v, const ValueRange& r) { CheckedLeaf(s, n, v, r); }

void SerializeField(Stream& s, const char* n, Vector3& v, const ValueRange& range) {
  if (s.IsWriting()) {
    SerializeField(s, n, v);
    return;
  }
  const Vector3 before = v;
  s.TakeUnreadValue();
  SerializeField(s, n, v);
  const std::string where = SourceOf(s), field = n;
  if (s.TakeUnreadValue()) {
    v = before;
    LogOnce(where + "\n" + field, where + ": " + field + " holds no number; refused");
    return;
  }
  // One part refused refuses the vector: its parts belong together.
  Vector3 checked = v;
  // All three checks run before the decision, so each bad part can be reported under its own ".x",
  // ".y" or ".z". If x is clamped and y refused, the clamped x is dropped too and the vector keeps
  // its old value.
  const RangeCheck x = CheckValue(checked.x, before.x, range, where, field + ".x");
  const RangeCheck y = CheckValue(checked.y, before.y, range, where, field + ".y");
  const RangeCheck z = CheckValue(checked.z, before.z, range, where, field + ".z");
  v = x == RangeCheck::REFUSED || y == RangeCheck::REFUSED || z == RangeCheck::REFUSED ? before : checked;
}

bool RequireText(Stream& s, const char* fieldName, const std::string& value) {
  // Empty text passes when writing; only a read can be refused.
  if (s.IsWriting() || !value.empty()) return true;
  LogOnce(SourceOf(s) + "\n" + fieldName, SourceOf(s) + ": " + fieldName + " is empty; refused");
  return false;
}

void SerializeEnumInt(Stream& s, const char* fieldName, const char* typeName, int32_t& value) {
  if (s.StartElement("int", fieldName, true, TYPE_INT, &value)) {
    // Leaf has no place for this attribute, which has to come between opening the element and its
    // value. The binary streams ignore it, so there an enumeration takes the same four bytes as a
    // plain int.
    s.AttributeText("type", typeName);
    s.ValueInt(value);
    s.EndElement("int", true);
  }
}

void SerializeEnumUInt(Stream& s, const char* fieldName, const char* typeName, uint32_t& value) {
  if (s.StartElement("uint", fieldName, true, TYPE_UINT, &value)) {
    s.AttributeText("type", typeName);
    s.ValueUInt(value);
    s.EndElement("uint", true);
  }
}

// With 3 bytes left a count of 4 is turned down here, before the caller resizes its container to
// it. A count of 0 passes even when nothing is left.
bool ContainerCountFits(Stream& s, uint32_t count) {
  // Every entry takes at least one byte of input, so a larger count cannot be true.
  if (count <= s.BytesLeft()) return true;
  if (ReportAssert("size <= BytesLeft()", SourceUnit(__FILE__), __LINE__,
                   "Stream container size larger than the data left: " + std::to_string(count))) {
    DebugBreak();
  }
  return false;
}

void SerializeList(Stream& s, std::vector<uint32_t>& entries) {
  SerializeContainer(s, entries, "uint", true, TYPE_UINT, [](Stream& st, uint32_t& v) { st.ValueUInt(v); });
}

void SerializeList(Stream& s, std::vector<std::string>& entries, const char* entryTag, int code) {
  SerializeContainer(s, entries, entryTag, true, code, [](Stream& st, std::string& v) { st.ValueString(v); });
}

bool SaveCogToXmlFile(Serializable& cog, const std::string& fileName) {
  XMLWriter writer(fileName);
  if (writer.StartElement("cog", nullptr, false, TYPE_CONFIG, &cog)) {
    cog.Serialize(writer);
    writer.EndElement("cog", false);
  }
  bool ok = writer.IsValid();
  writer.Close();
  return ok;
}

bool SaveCogToBinaryFile(const std::string& fileName, Serializable& cog) {
  BinaryWriter writer(fileName);
  if (writer.StartElement("cog", nullptr, false, TYPE_CONFIG, &cog)) {
    cog.Serialize(writer);
    writer.EndElement("cog", false);
  }
  // Asked before Close, which resets mFile and would make IsValid answer false.
  bool ok = writer.IsValid();
  writer.Close();
  return ok;
}

}  // namespace DREV
