/*
 * Decodes little-endian values from one in-memory copy of the data. Open and OpenMemory fill
 * mData, then CheckMagic steps over the four leading bytes. After that each read goes through Take
 * or ReadString, which move mPos forward. Nothing in the data names or types a value, so reads
 * must come in the order and widths BinaryWriter used. The first failure clears mValid, and later
 * reads then leave their targets unchanged.
 */
#include "DREV/stream/BinaryLoader.h"

#include <cstdio>
#include <cstring>

#include "DREV/base/Assert.h"
#include "DREV/stream/BinaryWriter.h"
#include "platform/sys/PathResolver.h"

namespace DREV {

namespace {

void Report(const char* expression, int line, const std::string& message) {
  if (ReportAssert(expression, SourceUnit(__FILE__), line, message)) DebugBreak();
}

}  // namespace

BinaryLoader::BinaryLoader(const std::string& fileName) { Open(fileName); }

BinaryLoader::BinaryLoader(Memory, const std::string& image) { OpenMemory(image); }

void BinaryLoader::Open(const std::string& fileName) {
  mName = fileName;
  mData.clear();
  mPos = 0;
  mValid = false;
  mValid = plat::ReadDataFile(fileName, &mData);
  CheckMagic();
}

void BinaryLoader::OpenMemory(const std::string& image) {
  mName = "memory image";
  mData = image;
  mPos = 0;
  mValid = true;
  CheckMagic();
}

void BinaryLoader::CheckMagic() {
  // A file that did not open fails here too; a bad file is skipped, never trusted.
  if (mValid && mData.size() >= 4 && std::memcmp(mData.data(), kBinaryMagic, 4) == 0) {
    mPos = 4;
    return;
  }
  mValid = false;
  // With mPos at the end BytesLeft gives 0, so a container count above zero is turned down as
  // well.
  mPos = mData.size();
  Report("tag == readvalue", __LINE__, "Binary File Error");
}

void BinaryLoader::Close() {
  mData.clear();
  // clear may keep the capacity, so this asks for the memory back. mValid is left alone and still
  // tells how loading went.
  mData.shrink_to_fit();
  mPos = 0;
}

const unsigned char* BinaryLoader::Take(size_t count) {
  if (!mValid) return nullptr;
  // mPos never passes the size, so the subtraction cannot wrap, while mPos + count could. With 10
  // bytes and mPos 8, a count of 2 passes and 3 fails.
  if (mData.size() - mPos < count) {
    mValid = false;
    mPos = mData.size();
    Report("count <= BytesLeft()", __LINE__, "Binary File Error: data ends early in " + mName);
    return nullptr;
  }
  const unsigned char* p = reinterpret_cast<const unsigned char*>(mData.data()) + mPos;
  mPos += count;
  return p;
}

bool BinaryLoader::TakeU32(uint32_t& value) {
  const unsigned char* p = Take(4);
  if (!p) return false;
  // Built byte by byte, so the host's byte order does not matter: 01 02 00 00 gives 1 + 2 * 256 =
  // 513.
  value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return true;
}

bool BinaryLoader::ReadString(std::string& value) {
  if (!mValid) return false;
  const char* begin = mData.data() + mPos;
  const void* nul = std::memchr(begin, '\0', mData.size() - mPos);
  if (!nul) {
    Take(mData.size() - mPos + 1);  // reports the cut-off string
    return false;
  }
  size_t length = static_cast<const char*>(nul) - begin;
  value.assign(begin, length);
  mPos += length + 1;
  return true;
}

// The constant is not compared with the data, but its four bytes must be consumed or the values
// after it would be read from the wrong place.
void BinaryLoader::ValueConstInt(const int32_t) {
  uint32_t skipped;
  TakeU32(skipped);
}
void BinaryLoader::ValueConstUInt(const uint32_t) {
  uint32_t skipped;
  TakeU32(skipped);
}
void BinaryLoader::ValueConstString(const std::string&) {
  std::string skipped;
  ReadString(skipped);
}
void BinaryLoader::ValueString(std::string& value) { ReadString(value); }
void BinaryLoader::ValueByte(uint8_t& value) {
  if (const unsigned char* p = Take(1)) value = *p;
}
void BinaryLoader::ValueChar(char& value) {
  if (const unsigned char* p = Take(1)) value = static_cast<char>(*p);
}
void BinaryLoader::ValueBool(bool& value) {
  if (const unsigned char* p = Take(1)) value = *p != 0;
}
void BinaryLoader::ValueUInt(uint32_t& value) { TakeU32(value); }
void BinaryLoader::ValueDouble(double& value) {
  const unsigned char* p = Take(8);
  if (!p) return;
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
  std::memcpy(&value, &bits, 8);
}
void BinaryLoader::ValueInt(int32_t& value) {
  uint32_t bits;
  if (TakeU32(bits)) value = static_cast<int32_t>(bits);
}
void BinaryLoader::ValueFloat(float& value) {
  uint32_t bits;
  if (TakeU32(bits)) std::memcpy(&value, &bits, 4);
}

void BinaryLoader::AttributeConstFloat(const char*, const float) {
  uint32_t skipped;
  TakeU32(skipped);
}
void BinaryLoader::AttributeConstUInt(const char*, const uint32_t) {
  uint32_t skipped;
  TakeU32(skipped);
}
void BinaryLoader::AttributeString(const char*, std::string& value) { ReadString(value); }
void BinaryLoader::AttributeUInt(const char*, uint32_t& value) { TakeU32(value); }
void BinaryLoader::AttributeBool(const char*, bool& value) { ValueBool(value); }

}  // namespace DREV
