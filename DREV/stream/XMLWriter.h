#pragma once
// Writes the XML stream form: one element a line, indented by a tab a level, text escaped,
// floats with five significant digits, or more where five would not read back exactly.
#include <cstdio>
#include <string>

#include "DREV/stream/Stream.h"

namespace DREV {

class XMLWriter : public Stream {
 public:
  XMLWriter() = default;
  // Creates the file at once.
  explicit XMLWriter(const std::string& fileName);
  // Writes the root end tag when Close was not called.
  ~XMLWriter() override;
  XMLWriter(const XMLWriter&) = delete;
  XMLWriter& operator=(const XMLWriter&) = delete;

  // Creates or truncates the file as named and writes the declaration and root start tag.
  void Open(const std::string& fileName) override;
  // Writes the root end tag and closes the file.
  void Close() override;
  bool IsValid() const override;
  bool IsWriting() const override { return true; }

  bool StartElement(const char* typeTag, const char* fieldName, bool leaf, int code, void* address) override;
  void EndElement(const char* typeTag, bool leaf) override;

  void ValueConstInt(const int32_t value) override;
  void ValueConstUInt(const uint32_t value) override;
  void ValueConstString(const std::string& value) override;
  void ValueString(std::string& value) override;
  void ValueByte(uint8_t& value) override;
  void ValueChar(char& value) override;
  void ValueBool(bool& value) override;
  void ValueUInt(uint32_t& value) override;
  void ValueDouble(double& value) override;
  void ValueInt(int32_t& value) override;
  void ValueFloat(float& value) override;

  void AttributeConstFloat(const char* key, const float value) override;
  void AttributeConstUInt(const char* key, const uint32_t value) override;
  void AttributeText(const char* key, const char* text) override;
  void AttributeString(const char* key, std::string& value) override;
  void AttributeUInt(const char* key, uint32_t& value) override;
  void AttributeBool(const char* key, bool& value) override;

 private:
  // Reopens the start tag just written for one more attribute; false when there is none.
  bool WriteAttributeKey(const char* key);
  void EndAttribute();
  void Flush();

  FILE* mFile = nullptr;
  bool mFailed = false;
  int mDepth = 0;
  std::string mPending;  // text since the last start tag, where attributes are inserted
};

// Value text of the XML form.
std::string XMLFloatText(float value);
std::string XMLDoubleText(double value);
// Appends text up to its first NUL with & < > " escaped.
void AppendXMLEscaped(std::string& out, const char* text, size_t length);

}  // namespace DREV
