#pragma once
// A byte buffer of fixed capacity for message payloads: values are written at the end and read
// from a read position, little-endian, unaligned, unpadded. Every read and write is checked:
// one that does not fit returns false and touches nothing.
#include <cstdint>
#include <string>

namespace DREV {

constexpr int kDataStreamCapacity = 512;

class DataStream {
 public:
  bool WriteInt(int32_t v) { return WriteBytes(&v, 4); }
  bool WriteUInt(uint32_t v) { return WriteBytes(&v, 4); }
  bool WriteFloat(float v) { return WriteBytes(&v, 4); }
  bool WriteByte(uint8_t v) { return WriteBytes(&v, 1); }
  bool WriteBool(bool v) { return WriteByte(v ? 1 : 0); }
  // The characters and one NUL; false when the string holds a NUL (it could not be read back).
  bool WriteString(const std::string& s);
  bool WriteBytes(const void* bytes, int n);

  bool ReadInt(int32_t& v) { return ReadBytes(&v, 4); }
  bool ReadUInt(uint32_t& v) { return ReadBytes(&v, 4); }
  bool ReadFloat(float& v) { return ReadBytes(&v, 4); }
  bool ReadByte(uint8_t& v) { return ReadBytes(&v, 1); }
  bool ReadBool(bool& v);
  // Up to the next NUL, which must lie within the written bytes.
  bool ReadString(std::string& s);
  bool ReadBytes(void* out, int n);

  // Replaces the contents by the other's written bytes; position 0.
  void CopyFrom(const DataStream& other);
  // Replaces the contents by the other's unread bytes; position 0.
  void TakeUnread(const DataStream& other);
  // Zeroes the written bytes; size and position 0.
  void Clear();

  const uint8_t* Data() const { return mData; }
  int Size() const { return mSize; }
  int Position() const { return mPosition; }
  int Unread() const { return mSize - mPosition; }
  // Moves the read position, kept within the written bytes.
  void Seek(int position);

 private:
  uint8_t mData[kDataStreamCapacity] = {};
  int mSize = 0;
  int mPosition = 0;
};

}  // namespace DREV
