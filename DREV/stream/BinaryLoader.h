#pragma once
// Reads the binary stream form from a file or from a memory image. Every read stays inside
// the data: a read past its end is reported once and leaves the stream not valid.
#include <cstddef>
#include <string>

#include "DREV/stream/Stream.h"

namespace DREV {

class BinaryLoader : public Stream {
 public:
  struct Memory {};

  BinaryLoader() = default;
  // Opens the file at once.
  explicit BinaryLoader(const std::string& fileName);
  // Reads a copy of an image such as BinaryWriter::GetData returns.
  BinaryLoader(Memory, const std::string& image);

  // Reads the file and checks the leading magic; a wrong magic is reported.
  void Open(const std::string& fileName) override;
  // The same on a copy of a memory image.
  void OpenMemory(const std::string& image);
  // The trailing magic is not checked: a stream cut after its last value still loads.
  void Close() override;
  bool IsValid() const override { return mValid; }
  size_t BytesLeft() const override { return mData.size() - mPos; }
  std::string SourceName() const override { return mName; }

  bool StartElement(const char*, const char*, bool, int, void*) override { return true; }
  void EndElement(const char*, bool) override {}

  void ValueConstInt(const int32_t) override;
  void ValueConstUInt(const uint32_t) override;
  void ValueConstString(const std::string&) override;
  void ValueString(std::string& value) override;
  void ValueByte(uint8_t& value) override;
  void ValueChar(char& value) override;
  void ValueBool(bool& value) override;
  void ValueUInt(uint32_t& value) override;
  void ValueDouble(double& value) override;
  void ValueInt(int32_t& value) override;
  void ValueFloat(float& value) override;

  void AttributeConstFloat(const char*, const float) override;
  void AttributeConstUInt(const char*, const uint32_t) override;
  void AttributeText(const char*, const char*) override {}
  void AttributeString(const char* key, std::string& value) override;
  void AttributeUInt(const char* key, uint32_t& value) override;
  void AttributeBool(const char* key, bool& value) override;

  // Reads a NUL-terminated string of any length.
  bool ReadString(std::string& value);

 private:
  void CheckMagic();
  // The next count bytes, or null (reported once) when the data holds fewer.
  const unsigned char* Take(size_t count);
  bool TakeU32(uint32_t& value);

  std::string mData;
  size_t mPos = 0;
  bool mValid = false;
  std::string mName;
};

}  // namespace DREV
