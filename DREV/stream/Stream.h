#pragma once
// The one serialization interface: a serializer describes its fields once against a Stream, and
// the same calls write them through a writer or read them back, in order, through a loader.
#include <cstddef>
#include <cstdint>
#include <string>

namespace DREV {

class Serializable;

class Stream {
 public:
  virtual ~Stream() = default;

  // Opens the file and writes or checks the header.
  virtual void Open(const std::string& fileName) = 0;
  // Writers write the trailer; then the file is closed.
  virtual void Close() = 0;
  // The stream is usable: opened, and no failure since.
  virtual bool IsValid() const = 0;
  // True for writers only.
  virtual bool IsWriting() const { return false; }
  // Whether cog IDs are stored; no stream stores them.
  virtual bool WritesIDs() const { return false; }

  // Opens an element; false means skip the field: read no value and do not call EndElement.
  // typeTag and fieldName may be null (no tag to check, no name). code is the TypeCode of a
  // leaf, or a record's size; address is where the field lives.
  virtual bool StartElement(const char* typeTag, const char* fieldName, bool leaf, int code, void* address) = 0;
  // Closes the element opened last.
  virtual void EndElement(const char* typeTag, bool leaf) = 0;

  // Write-only values: loaders skip them.
  virtual void ValueConstInt(const int32_t value) = 0;
  virtual void ValueConstUInt(const uint32_t value) = 0;
  virtual void ValueConstString(const std::string& value) = 0;

  // Values written from, or read into, the field.
  virtual void ValueString(std::string& value) = 0;
  virtual void ValueByte(uint8_t& value) = 0;
  virtual void ValueChar(char& value) = 0;
  virtual void ValueBool(bool& value) = 0;
  virtual void ValueUInt(uint32_t& value) = 0;
  virtual void ValueDouble(double& value) = 0;
  virtual void ValueInt(int32_t& value) = 0;
  virtual void ValueFloat(float& value) = 0;

  // Attributes of the element started last. The Const ones are write-only; AttributeText
  // exists in the XML form only.
  virtual void AttributeConstFloat(const char* key, const float value) = 0;
  virtual void AttributeConstUInt(const char* key, const uint32_t value) = 0;
  virtual void AttributeText(const char* key, const char* text) = 0;
  virtual void AttributeString(const char* key, std::string& value) = 0;
  virtual void AttributeUInt(const char* key, uint32_t& value) = 0;
  virtual void AttributeBool(const char* key, bool& value) = 0;

  // The object as one "serializable" element (code 4) holding its own fields.
  virtual void Serialize(Serializable& object);

  // How many bytes of input are still unread; writers answer SIZE_MAX. Counts read from a
  // file are checked against it before anything is sized by them.
  virtual size_t BytesLeft() const { return SIZE_MAX; }
  // The file (or name) being read, for reports; empty when there is none.
  virtual std::string SourceName() const { return std::string(); }
  // Whether a number was asked for since the last call whose text held none ("abc"); clears it.
  virtual bool TakeUnreadValue() { return false; }
};

}  // namespace DREV
