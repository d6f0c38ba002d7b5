#pragma once
// Writes the binary stream form to a file or to memory: the magic "drev", the values in the
// order the serializer gives them (little-endian, strings NUL-terminated), the magic again.
#include <cstdio>
#include <string>

#include "DREV/stream/Stream.h"

namespace DREV {

class BinaryWriter : public Stream {
 public:
  struct Memory {};

  BinaryWriter() = default;
  // Creates the file at once.
  explicit BinaryWriter(const std::string& fileName);
  // Writes into a growing buffer.
  explicit BinaryWriter(Memory);
  // Writes the trailing magic when Close was not called.
  ~BinaryWriter() override;
  BinaryWriter(const BinaryWriter&) = delete;
  BinaryWriter& operator=(const BinaryWriter&) = delete;

  // Creates or truncates the file as named and writes the magic.
  void Open(const std::string& fileName) override;
  // Starts an empty memory buffer and writes the magic into it.
  void OpenMemory();
  // Writes the trailing magic (once) and closes the file.
  void Close() override;
  bool IsValid() const override;
  bool IsWriting() const override { return true; }
  // The bytes written to memory so far.
  const std::string& GetData() const { return mBuffer; }

  bool StartElement(const char*, const char*, bool, int, void*) override { return true; }
  void EndElement(const char*, bool) override {}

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
  void AttributeText(const char*, const char*) override {}
  void AttributeString(const char* key, std::string& value) override;
  void AttributeUInt(const char* key, uint32_t& value) override;
  void AttributeBool(const char* key, bool& value) override;

 private:
  void Put(const void* bytes, size_t count);
  void PutU32(uint32_t value);
  void PutString(const std::string& value);

  FILE* mFile = nullptr;
  bool mMemory = false;
  bool mOpen = false;
  bool mFailed = false;
  std::string mBuffer;
};

// The four bytes at both ends of a binary stream.
constexpr char kBinaryMagic[4] = {'d', 'r', 'e', 'v'};

}  // namespace DREV
