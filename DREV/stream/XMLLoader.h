#pragma once
// Reads the XML stream form back through the same serializer calls that wrote it. Elements
// are matched by order and type tag; a tag that is not the expected one goes to the
// assertion report.
#include <string>

#include "DREV/stream/Stream.h"
#include "DREV/stream/XMLReader.h"

namespace DREV {

class XMLLoader : public Stream {
 public:
  XMLLoader() = default;
  // Opens the file at once.
  explicit XMLLoader(const std::string& fileName);

  // Opens the file (relative to the working folder) and reads past the declaration and the
  // root start tag; a file that does not open is reported.
  void Open(const std::string& fileName) override;
  // The same on text held in memory; name is used in messages.
  void OpenText(std::string text, const std::string& name);
  void Close() override;
  // Whether the open succeeded and no tag has been missing or out of place since.
  bool IsValid() const override { return mValid && !mFailed; }
  size_t BytesLeft() const override { return mReader.BytesLeft(); }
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
