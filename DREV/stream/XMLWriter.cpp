/*
 * Builds the text of a stream in a pending buffer and hands it to the file one start tag at a
 * time. Each new start tag first flushes what came before it, so the buffer then begins at the
 * newest start tag; values and end tags are appended, and an attribute is slipped in as long as
 * the buffer still ends with that tag. Opening fills the buffer with the declaration and root tag,
 * and closing adds the root end tag and flushes the rest. A failed write is remembered until the
 * next opening.
 */
#include "DREV/stream/XMLWriter.h"

#include <charconv>
#include <cstring>

#include "platform/sys/PathResolver.h"

namespace DREV {

namespace {

// The shortest scientific form shows how many significant digits the value needs to read back
// exactly, and that count becomes the precision of the final text.
template <class T>
std::string ShortestText(T value) {
  // The general format of five significant digits, with more digits only where five would
  // not read back to the same value: 1024, 0.5, 1e+05, 123456, 0.33333334.
  char buf[64];
  auto sci = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  int digits = 0;
  // Stops at the 'e' so that exponent digits are not counted: 1024 becomes 1.024e+03, which counts
  // as four.
  for (const char* p = buf; p < sci.ptr && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') ++digits;
  }
  if (digits == 0) return std::string(buf, sci.ptr);  // inf, nan
  // Five is only a floor and pads nothing, since the general format drops trailing zeros: 0.5
  // stays 0.5.
  int precision = digits > 5 ? digits : 5;
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
  return std::string(buf, r.ptr);
}

// An apostrophe passes unchanged; attribute values are put in double quotes, so it can't end one.
void AppendEscapedChar(std::string& out, char c) {
  switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    default: out.push_back(c);
  }
}

}  // namespace

std::string XMLFloatText(float value) { return ShortestText(value); }
std::string XMLDoubleText(double value) { return ShortestText(value); }

void AppendXMLEscaped(std::string& out, const char* text, size_t length) {
  for (size_t i = 0; i < length && text[i] != '\0'; ++i) AppendEscapedChar(out, text[i]);
}

XMLWriter::XMLWriter(const std::string& fileName) { Open(fileName); }

XMLWriter::~XMLWriter() { Close(); }

// Closing first completes an earlier document, so one writer can produce several files in turn.
// When the file can't be created, the later calls still run, but Flush discards their text.
void XMLWriter::Open(const std::string& fileName) {
  Close();
  mFile = std::fopen(plat::NativeSeparators(fileName).c_str(), "wb");
  mFailed = mFile == nullptr;
  mDepth = 0;
  // The text ends in the root's '>', so an attribute written before the first element lands on the
  // root tag.
  mPending = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">";
}

// Does nothing without an open file, so the destructor may follow an explicit Close.
void XMLWriter::Close() {
  if (!mFile) return;
  mPending += "\n</Stream>";
  Flush();
  // Closing writes out what the C library still buffers, so a full disk may show up only here.
  if (std::fclose(mFile) != 0) mFailed = true;
  mFile = nullptr;
}

bool XMLWriter::IsValid() const { return mFile != nullptr && !mFailed; }

void XMLWriter::Flush() {
  if (mFile && !mPending.empty()) {
    if (std::fwrite(mPending.data(), 1, mPending.size(), mFile) != mPending.size()) mFailed = true;
  }
  mPending.clear();
}

// The leaf flag, code and address have no place in the text form and are ignored. The result is
// true even after a failed write; IsValid tells about failures.
bool XMLWriter::StartElement(const char* typeTag, const char* fieldName, bool, int, void*) {
  Flush();
  mPending.push_back('\n');
  // One tab more than the depth, because the root tag stands at the margin: a first-level element
  // has depth 0 and gets one tab.
  mPending.append(mDepth + 1, '\t');
  mPending.push_back('<');
  if (typeTag) mPending += typeTag;
  if (fieldName) {
    mPending += " name=\"";
    AppendXMLEscaped(mPending, fieldName, std::strlen(fieldName));
    mPending.push_back('"');
  }
  mPending.push_back('>');
  ++mDepth;
  return true;
}

// A leaf's end tag follows its value on the same line. Otherwise it gets a line of its own, and
// lowering the depth first lines it up with its start tag.
void XMLWriter::EndElement(const char* typeTag, bool leaf) {
  if (mDepth > 0) --mDepth;
  if (!leaf) {
    mPending.push_back('\n');
    mPending.append(mDepth + 1, '\t');
  }
  mPending += "</";
  if (typeTag) mPending += typeTag;
  mPending.push_back('>');
}

void XMLWriter::ValueConstInt(const int32_t value) { mPending += std::to_string(value); }
void XMLWriter::ValueConstUInt(const uint32_t value) { mPending += std::to_string(value); }
void XMLWriter::ValueConstString(const std::string& value) { AppendXMLEscaped(mPending, value.data(), value.size()); }
void XMLWriter::ValueString(std::string& value) { ValueConstString(value); }
// Written as the character, not as a number: 65 gives A.
void XMLWriter::ValueByte(uint8_t& value) { AppendEscapedChar(mPending, static_cast<char>(value)); }
void XMLWriter::ValueChar(char& value) { AppendEscapedChar(mPending, value); }
void XMLWriter::ValueBool(bool& value) { mPending += value ? "true" : "false"; }
void XMLWriter::ValueUInt(uint32_t& value) { mPending += std::to_string(value); }
void XMLWriter::ValueDouble(double& value) { mPending += XMLDoubleText(value); }
void XMLWriter::ValueInt(int32_t& value) { mPending += std::to_string(value); }
void XMLWriter::ValueFloat(float& value) { mPending += XMLFloatText(value); }

bool XMLWriter::WriteAttributeKey(const char* key) {
  // Attributes go only right after a start tag or another attribute.
  if (mPending.empty() || mPending.back() != '>' || !key) return false;
  // Text has its own '<' and '>' escaped, so the last '<' belongs to the tag that the final '>'
  // closes. An end tag takes no attributes.
  size_t lt = mPending.rfind('<');
  if (lt == std::string::npos || mPending.compare(lt, 2, "</") == 0) return false;
  // The '>' comes off here and EndAttribute puts it back, so each success must be followed by
  // EndAttribute. A tag ending in name="a"> becomes name="a" n="3"> for the key n and the value 3.
  mPending.pop_back();
  mPending.push_back(' ');
  mPending += key;
  mPending += "=\"";
  return true;
}

void XMLWriter::EndAttribute() { mPending += "\">"; }

void XMLWriter::AttributeConstFloat(const char* key, const float value) {
  if (!WriteAttributeKey(key)) return;
  mPending += XMLFloatText(value);
  EndAttribute();
}

void XMLWriter::AttributeConstUInt(const char* key, const uint32_t value) {
  if (!WriteAttributeKey(key)) return;
  mPending += std::to_string(value);
  EndAttribute();
}

void XMLWriter::AttributeText(const char* key, const char* text) {
  if (!WriteAttributeKey(key)) return;
  // A null text still leaves the attribute in the tag, with an empty value.
  if (text) AppendXMLEscaped(mPending, text, std::strlen(text));
  EndAttribute();
}

void XMLWriter::AttributeString(const char* key, std::string& value) {
  if (!WriteAttributeKey(key)) return;
  AppendXMLEscaped(mPending, value.data(), value.size());
  EndAttribute();
}

void XMLWriter::AttributeUInt(const char* key, uint32_t& value) { AttributeConstUInt(key, value); }

void XMLWriter::AttributeBool(const char* key, bool& value) {
  if (!WriteAttributeKey(key)) return;
  mPending += value ? "true" : "false";
  EndAttribute();
}

}  // namespace DREV
