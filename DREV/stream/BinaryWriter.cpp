/*
 * Encodes values as bare bytes, with no tags or field names, and sends them to a file or to
 * mBuffer. Open or OpenMemory ends an earlier stream, picks the target and puts the magic; the
 * Value and Attribute methods then funnel through Put; Close adds the magic again. mOpen gates
 * Put, and mFailed remembers a failed file call until the next open.
 */
#include "DREV/stream/BinaryWriter.h"

#include <cstring>

#include "platform/sys/PathResolver.h"

namespace DREV {

BinaryWriter::BinaryWriter(const std::string& fileName) { Open(fileName); }

BinaryWriter::BinaryWriter(Memory) { OpenMemory(); }

BinaryWriter::~BinaryWriter() { Close(); }

void BinaryWriter::Open(const std::string& fileName) {
  Close();
  mBuffer.clear();
  mMemory = false;
  mFile = std::fopen(plat::NativeSeparators(fileName).c_str(), "wb");
  mFailed = mFile == nullptr;
  mOpen = mFile != nullptr;
  // When fopen failed mOpen is false and Put drops these bytes, so no check is needed here.
  Put(kBinaryMagic, 4);
}

void BinaryWriter::OpenMemory() {
  Close();
  mBuffer.clear();
  mMemory = true;
  mFailed = false;
  mOpen = true;
  Put(kBinaryMagic, 4);
}

void BinaryWriter::Close() {
  if (!mOpen) return;
  // Must come before mOpen is cleared, since Put ignores bytes on a closed stream.
  Put(kBinaryMagic, 4);
  mOpen = false;
  if (mFile) {
    if (std::fclose(mFile) != 0) mFailed = true;
    mFile = nullptr;
  }
}

// A file stream answers false once Close has reset mFile, so ask before closing; a memory stream
// keeps its answer, as mMemory stays set.
bool BinaryWriter::IsValid() const { return (mFile != nullptr || mMemory) && !mFailed; }

void BinaryWriter::Put(const void* bytes, size_t count) {
  if (!mOpen) return;
  if (mFile) {
    if (std::fwrite(bytes, 1, count, mFile) != count) mFailed = true;
  } else if (mMemory) {
    mBuffer.append(static_cast<const char*>(bytes), count);
  }
}

void BinaryWriter::PutU32(uint32_t value) {
  const unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  Put(b, 4);
}

// An empty text still takes one byte, its NUL, and "ab" takes three.
void BinaryWriter::PutString(const std::string& value) {
  // The text ends at its first NUL, so the stream stays in step with the loader.
  Put(value.c_str(), std::strlen(value.c_str()) + 1);
}

void BinaryWriter::ValueConstInt(const int32_t value) { PutU32(static_cast<uint32_t>(value)); }
void BinaryWriter::ValueConstUInt(const uint32_t value) { PutU32(value); }
void BinaryWriter::ValueConstString(const std::string& value) { PutString(value); }
void BinaryWriter::ValueString(std::string& value) { PutString(value); }
void BinaryWriter::ValueByte(uint8_t& value) { Put(&value, 1); }
void BinaryWriter::ValueChar(char& value) { Put(&value, 1); }
void BinaryWriter::ValueBool(bool& value) {
  unsigned char b = value ? 1 : 0;
  Put(&b, 1);
}
void BinaryWriter::ValueUInt(uint32_t& value) { PutU32(value); }
void BinaryWriter::ValueDouble(double& value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  // Low half first, so all eight bytes run from least to most significant, as the loader's
  // ValueDouble expects.
  PutU32(static_cast<uint32_t>(bits));
  PutU32(static_cast<uint32_t>(bits >> 32));
}
void BinaryWriter::ValueInt(int32_t& value) { PutU32(static_cast<uint32_t>(value)); }
void BinaryWriter::ValueFloat(float& value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  PutU32(bits);
}

void BinaryWriter::AttributeConstFloat(const char*, const float value) {
  // ValueFloat takes a non-const reference, hence the copy.
  float v = value;
  ValueFloat(v);
}
void BinaryWriter::AttributeConstUInt(const char*, const uint32_t value) { PutU32(value); }
void BinaryWriter::AttributeString(const char*, std::string& value) { PutString(value); }
void BinaryWriter::AttributeUInt(const char*, uint32_t& value) { PutU32(value); }
void BinaryWriter::AttributeBool(const char*, bool& value) { ValueBool(value); }

}  // namespace DREV
