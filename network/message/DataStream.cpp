/*
 * Writes append at mSize and reads advance mPosition, with 0 <= mPosition <= mSize <= 512 kept
 * throughout; a call that does not fit moves neither.
 */
#include "network/message/DataStream.h"

#include <cstring>

namespace DREV {

bool DataStream::WriteString(const std::string& s) {
  if (s.find('\0') != std::string::npos) return false;
  // With mSize at 500, an 11-character string and its NUL just fit; 12 characters are refused.
  if (int(s.size()) + 1 > kDataStreamCapacity - mSize) return false;
  return WriteBytes(s.c_str(), int(s.size()) + 1);
}

bool DataStream::WriteBytes(const void* bytes, int n) {
  if (n < 0 || n > kDataStreamCapacity - mSize) return false;
  if (n > 0) std::memcpy(mData + mSize, bytes, size_t(n));
  mSize += n;
  return true;
}

bool DataStream::ReadBool(bool& v) {
  uint8_t b;
  if (!ReadByte(b)) return false;
  v = b != 0;
  return true;
}

bool DataStream::ReadString(std::string& s) {
  // The search covers unread bytes only, so a string without its NUL fails and the position stays.
  const void* end = std::memchr(mData + mPosition, 0, size_t(mSize - mPosition));
  if (!end) return false;
  int n = int(static_cast<const uint8_t*>(end) - (mData + mPosition));
  s.assign(reinterpret_cast<const char*>(mData + mPosition), size_t(n));
  mPosition += n + 1;
  return true;
}

bool DataStream::ReadBytes(void* out, int n) {
  if (n < 0 || n > mSize - mPosition) return false;
  if (n > 0) std::memcpy(out, mData + mPosition, size_t(n));
  mPosition += n;
  return true;
}

void DataStream::CopyFrom(const DataStream& other) {
  if (&other == this) {
    mPosition = 0;
    return;
  }
  Clear();
  WriteBytes(other.mData, other.mSize);
}

void DataStream::TakeUnread(const DataStream& other) {
  // The local copy lets a stream take its own unread bytes.
  DataStream copy;
  copy.WriteBytes(other.mData + other.mPosition, other.mSize - other.mPosition);
  *this = copy;
}

void DataStream::Clear() {
  // Bytes past mSize were never written, so this leaves the whole buffer zero.
  std::memset(mData, 0, size_t(mSize));
  mSize = 0;
  mPosition = 0;
}

void DataStream::Seek(int position) { mPosition = position < 0 ? 0 : position > mSize ? mSize : position; }

}  // namespace DREV
