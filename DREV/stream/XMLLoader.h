#pragma once
// Reads the XML stream form back through the same serializer calls that wrote it. Elements
// are matched by order and type tag; a tag that is not the expected one goes to the
// assertion report. Settings files are read by field name instead (BY_NAME): the file is read
// whole into a tree first, each field is looked up by its name and type tag, and whatever does
// not match (missing, unknown, of another type, a value its type cannot take) is listed in one
// error entry for the file when it is closed; such a field keeps the value it had.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "DREV/stream/Stream.h"
#include "DREV/stream/XMLReader.h"

namespace DREV {

class XMLLoader : public Stream {
 public:
  // How the file's elements are matched to the serializer's calls.
  enum class Match {
    BY_ORDER,  // in order, by type tag: a mismatch goes to the assertion report
    BY_NAME,   // settings files: by field name, a mismatch is listed and the field keeps its value
  };

  XMLLoader() = default;
  // Opens the file at once.
  explicit XMLLoader(const std::string& fileName, Match match = Match::BY_ORDER);
  // Closes the file, giving a BY_NAME file's report if Close has not.
  ~XMLLoader() override;

  // Opens the file (relative to the working folder) and reads past the declaration and the
  // root start tag; a file that does not open is reported.
  void Open(const std::string& fileName) override;
  // The same on text held in memory; name is used in messages.
  void OpenText(std::string text, const std::string& name, Match match = Match::BY_ORDER);
  // In BY_NAME, also logs the one error entry listing what did not match, if anything.
  void Close() override;
  // BY_NAME: what did not match so far, one text each ("MultiSample is missing").
  const std::vector<std::string>& Mismatches() const { return mMismatches; }
  // BY_NAME: the file held its record and everything matched (complete after Close).
  bool Matched() const { return !mNoRecord && mMismatches.empty(); }
  // BY_NAME: the data ended inside an element (the file was cut short).
  bool CutShort() const { return mCutShort; }
  // BY_NAME: Close and the destructor log nothing; for a caller that reads the file otherwise.
  void ForgetMismatches() { mReported = true; }
  // Whether the open succeeded and no tag has been missing or out of place since.
  bool IsValid() const override { return mValid && !mFailed; }
  size_t BytesLeft() const override { return mMatch == Match::BY_NAME ? mDataSize : mReader.BytesLeft(); }
  std::string SourceName() const override { return mFileName; }
  bool TakeUnreadValue() override {
    const bool unread = mUnreadValue;
    mUnreadValue = false;
    return unread;
  }

  bool StartElement(const char* typeTag, const char* fieldName, bool leaf, int code, void* address) override;
  void EndElement(const char* typeTag, bool leaf) override;

  void ValueConstInt(const int32_t) override {}
  void ValueConstUInt(const uint32_t) override {}
  void ValueConstString(const std::string&) override {}
  void ValueString(std::string& value) override;
  void ValueByte(uint8_t& value) override;
  void ValueChar(char& value) override;
  void ValueBool(bool& value) override;
  void ValueUInt(uint32_t& value) override;
  void ValueDouble(double& value) override;
  void ValueInt(int32_t& value) override;
  void ValueFloat(float& value) override;

  void AttributeConstFloat(const char*, const float) override {}
  void AttributeConstUInt(const char*, const uint32_t) override {}
  void AttributeText(const char*, const char*) override {}
  void AttributeString(const char* key, std::string& value) override;
  void AttributeUInt(const char* key, uint32_t& value) override;
  void AttributeBool(const char* key, bool& value) override;

 private:
  void SkipRoot();
  // Reads the next tag, passing over stray text; false at the end of the data.
  bool NextTag();
  void ReportMismatch(const char* which, const char* expected);
  // The value text of the current leaf; false when there is none to read.
  bool TakeValue();

  // BY_NAME: the file as a tree of elements, the document at index 0.
  struct Node {
    std::string tag, name, value;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<uint32_t> children;
    bool noValue = false;  // a self-closing tag
    bool used = false;     // matched by a serializer call
  };
  // An element opened by StartElement; path names it in the report ("AudioScale.x").
  struct Frame {
    uint32_t node = 0;
    size_t cursor = 0;  // the next child for a call without a field name
    std::string path;
  };
  void ReadTree();
  bool StartByName(const char* typeTag, const char* fieldName, bool leaf);
  void EndByName();
  // Lists the children of the frame's element no call asked for.
  void NoteUnused(const Frame& frame);
  void NoteBadValue(const char* type);
  template <class T>
  void ValueNumber(T& value, const char* type);
  const std::string* FindAttribute(const char* key) const;
  const std::string* NodeAttribute(const char* key) const;
  void ReportMismatches();

  Match mMatch = Match::BY_ORDER;
  std::vector<Node> mNodes;
  std::vector<Frame> mFrames;
  std::vector<std::string> mMismatches;
  bool mNoRecord = false;  // the file held no record at all
  bool mLeafOpen = false;  // a BY_NAME leaf is open; its text is in mValue
  bool mReported = false;
  bool mCutShort = false;
  size_t mDataSize = 0;

  XMLReader mReader;
  std::string mFileName;
  bool mValid = false;
  bool mFailed = false;       // a tag did not match, or the data ended inside an element
  bool mAtEnd = false;        // the data ran out; reported once, everything after is skipped
  bool mEmptyValue = false;   // the current leaf was a start tag directly followed by its end
  bool mEndConsumed = false;  // ... whose end tag was read with it
  std::string mValue;
  bool mUnreadValue = false;  // a number's text held none
};

}  // namespace DREV
