#include "DREV/stream/XMLLoader.h"

#include <charconv>
#include <cstring>

#include "DREV/base/Assert.h"

namespace DREV {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text without surrounding blanks.
void Trim(const std::string& s, const char*& b, const char*& e) {
  b = s.data();
  e = b + s.size();
  while (b < e && IsBlank(*b)) ++b;
  while (e > b && IsBlank(e[-1])) --e;
}

template <class T>
bool ParseNumber(const std::string& text, T& value) {
  const char *b, *e;
  Trim(text, b, e);
  if (b < e && *b == '+') ++b;
  // Like stream extraction: a leading number is taken, whatever follows it.
  T parsed{};
  auto r = std::from_chars(b, e, parsed);
  if (r.ec != std::errc() || r.ptr == b) return false;
  value = parsed;
  return true;
}

bool ParseBool(const std::string& text, bool& value) {
  const char *b, *e;
  Trim(text, b, e);
  std::string_view v(b, e - b);
  if (v == "true") {
    value = true;
    return true;
  }
  if (v == "false") {
    value = false;
    return true;
  }
  return false;
}

// name == tag without measuring tag first: every element asks this once or twice.
bool SameName(const std::string& name, const char* tag) {
  const size_t n = name.size();
  for (size_t i = 0; i < n; ++i) {
    // A shorter tag ends at its NUL (a name read from a damaged file may hold one too).
    if (tag[i] == '\0' || tag[i] != name[i]) return false;
  }
  return tag[n] == '\0';
}

void Report(const char* expression, int line, const std::string& message) {
  if (ReportAssert(expression, SourceUnit(__FILE__), line, message)) DebugBreak();
}

}  // namespace

XMLLoader::XMLLoader(const std::string& fileName) { Open(fileName); }

void XMLLoader::Open(const std::string& fileName) {
  mFileName = fileName;
  mAtEnd = mEmptyValue = mEndConsumed = mFailed = false;
  mValid = mReader.Open(fileName);
  if (!mValid) {
    Report("isvalid", __LINE__, "Error Opening XML File, Filename: " + fileName);
    return;
  }
  SkipRoot();
}

void XMLLoader::OpenText(std::string text, const std::string& name) {
  mFileName = name;
  mAtEnd = mEmptyValue = mEndConsumed = mFailed = false;
  mReader.OpenText(std::move(text));
  mValid = true;
  SkipRoot();
}

void XMLLoader::SkipRoot() {
  // The declaration is optional; the root tag after it is taken whatever its name.
  if (!mReader.ReadNext()) return;
  if (mReader.Kind() == XMLReader::TOKEN_START_TAG && mReader.ElementName() == "?xml") { mReader.ReadNext(); }
}

void XMLLoader::Close() { mReader.Close(); }

bool XMLLoader::NextTag() {
  while (mReader.ReadNext()) {
    if (mReader.Kind() != XMLReader::TOKEN_TEXT) return true;
  }
  return false;
}

void XMLLoader::ReportMismatch(const char* which, const char* expected) {
  mFailed = true;
  std::string found = mAtEnd ? std::string("end of file") : mReader.ElementName();
  Report("Reader->ElementName() == nametype", __LINE__,
         std::string("XML File is not correct: ") + which + "!=ExpectedTag " + found + " != " + expected +
             "\nIn file " + mFileName);
}

bool XMLLoader::StartElement(const char* typeTag, const char* fieldName, bool leaf, int code, void* address) {
  (void)fieldName;
  (void)code;
  (void)address;
  mEmptyValue = mEndConsumed = false;
  if (!mValid || mAtEnd) return false;
  if (!NextTag()) {
    mAtEnd = true;
    mFailed = true;
    if (typeTag) ReportMismatch("StartFileTag", typeTag);
    return false;
  }
  bool isStart = mReader.Kind() == XMLReader::TOKEN_START_TAG;
  if (typeTag && (!isStart || !SameName(mReader.ElementName(), typeTag))) { ReportMismatch("StartFileTag", typeTag); }
  if (!isStart) return false;  // an end tag opens nothing
  if (mReader.IsEmptyPair()) {
    // <string name="s"></string> holds the empty string; its end tag is already read.
    if (leaf) {
      mEmptyValue = mEndConsumed = true;
      return true;
    }
    // An empty container is skipped whole: no EndElement follows, so nothing may stay pending
    // for the parent's end tag.
    return false;
  }
  return !mReader.IsEmpty();
}

void XMLLoader::EndElement(const char* typeTag, bool leaf) {
  (void)leaf;
  mEmptyValue = false;
  if (mEndConsumed) {
    mEndConsumed = false;
    return;
  }
  if (!mValid || mAtEnd) return;
  if (!NextTag()) {
    mAtEnd = true;
    mFailed = true;
    if (typeTag) ReportMismatch("EndFileTag", typeTag);
    return;
  }
  if (typeTag && (mReader.Kind() != XMLReader::TOKEN_END_TAG || !SameName(mReader.ElementName(), typeTag))) {
    ReportMismatch("EndFileTag", typeTag);
  }
}

bool XMLLoader::TakeValue() {
  if (!mValid || mAtEnd) return false;
  if (mEmptyValue) {
    mValue.clear();
    return true;
  }
  mReader.ReadValue(mValue);
  return true;
}

void XMLLoader::ValueString(std::string& value) {
  if (TakeValue()) value = mValue;
}

void XMLLoader::ValueByte(uint8_t& value) {
  if (TakeValue() && !mValue.empty()) value = static_cast<uint8_t>(mValue[0]);
}

void XMLLoader::ValueChar(char& value) {
  if (TakeValue() && !mValue.empty()) value = mValue[0];
}

void XMLLoader::ValueBool(bool& value) {
  if (TakeValue()) ParseBool(mValue, value);
}

void XMLLoader::ValueUInt(uint32_t& value) {
  if (TakeValue() && !ParseNumber(mValue, value)) mUnreadValue = true;
}

void XMLLoader::ValueDouble(double& value) {
  if (TakeValue() && !ParseNumber(mValue, value)) mUnreadValue = true;
}

void XMLLoader::ValueInt(int32_t& value) {
  if (TakeValue() && !ParseNumber(mValue, value)) mUnreadValue = true;
}

void XMLLoader::ValueFloat(float& value) {
  if (TakeValue() && !ParseNumber(mValue, value)) mUnreadValue = true;
}

void XMLLoader::AttributeString(const char* key, std::string& value) {
  if (!key) return;
  if (const std::string* v = mReader.FindAttribute(key)) value = *v;
}

void XMLLoader::AttributeUInt(const char* key, uint32_t& value) {
  if (!key) return;
  if (const std::string* v = mReader.FindAttribute(key)) ParseNumber(*v, value);
}

void XMLLoader::AttributeBool(const char* key, bool& value) {
  if (!key) return;
  if (const std::string* v = mReader.FindAttribute(key)) ParseBool(*v, value);
}

}  // namespace DREV
