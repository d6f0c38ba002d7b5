/*
 * Holds a whole file in memory and hands out its fields through one position and one moving limit.
 * ReadHeader narrows the limit to the chunk it finds, and Seek widens it to the file again. A read
 * that does not fit sets a failure that makes the later reads fail too, so a caller can read a run
 * of fields and check once at the end.
 */
#include "graphics/model/ChunkReader.h"

#include <cstring>
#include <string>

#include "DREV/base/Assert.h"
#include "platform/sys/PathResolver.h"

namespace DREV {

namespace {

// Where the assertion report places an unopened file and a chunk out of order.
constexpr int kOpenLine = 24;
constexpr int kChunkLine = 53;

}  // namespace

bool ChunkReader::Open(const std::string& fileName) {
  Close();
  std::string bytes;
  if (!plat::ReadDataFile(fileName, &bytes)) {
    if (ReportAssert("file.is_open()", "ChunkReader.cpp", kOpenLine, "Could not Find Model File " + fileName))
      DebugBreak();
    return false;
  }
  mData.assign(bytes.begin(), bytes.end());
  mOpen = true;
  mLimit = mData.size();
  return true;
}

void ChunkReader::Close() {
  // Swapping with an empty temporary gives the memory back, which clear() alone need not do.
  std::vector<uint8_t>().swap(mData);
  mPos = mLimit = 0;
  mFailed = false;
  mOpen = false;
}

bool ChunkReader::Take(void* out, uint64_t bytes) {
  // A failed read moves nothing: with 3 bytes left, ReadU32 leaves both the position and the
  // caller's value as they were.
  if (mFailed || bytes > Remaining()) {
    mFailed = true;
    return false;
  }
  if (out && bytes) std::memcpy(out, mData.data() + mPos, bytes);
  mPos += bytes;
  return true;
}

bool ChunkReader::ReadU32(uint32_t& v) {
  uint8_t b[4];
  if (!Take(b, 4)) return false;
  v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return true;
}

bool ChunkReader::ReadU16(uint16_t& v) {
  uint8_t b[2];
  if (!Take(b, 2)) return false;
  v = uint16_t(b[0] | b[1] << 8);
  return true;
}

bool ChunkReader::ReadU8(uint8_t& v) { return Take(&v, 1); }

bool ChunkReader::ReadF32(float& v) {
  uint32_t bits;
  if (!ReadU32(bits)) return false;
  std::memcpy(&v, &bits, sizeof v);
  return true;
}

bool ChunkReader::Skip(uint64_t bytes) { return Take(nullptr, bytes); }

bool ChunkReader::ReadString(std::string& s) {
  s.clear();
  if (mFailed || Remaining() == 0) {
    mFailed = true;
    return false;
  }
  const uint8_t* begin = mData.data() + mPos;
  const void* zero = std::memchr(begin, 0, Remaining());
  if (!zero) {
    mFailed = true;
    return false;
  }
  s.assign(reinterpret_cast<const char*>(begin), static_cast<const uint8_t*>(zero) - begin);
  mPos += s.size() + 1;
  return true;
}

ChunkHeader ChunkReader::ReadHeader() {
  ChunkHeader h;
  // The last chunk's limit has to go first; after its final field Remaining would be 0 and no
  // further header could be read.
  mLimit = mData.size();
  if (mFailed || Remaining() < ChunkHeader::kBytes) return h;
  uint32_t mark = 0, size = 0;
  ReadU32(mark);
  ReadU32(size);
  h.Mark = mark;
  h.Size = size;
  h.Start = mPos;
  // The sum is made in 64 bits, so a huge Size cannot wrap. End may lie past the file and is left
  // so, for the caller to compare with FileSize.
  h.End = mPos + size;
  // The fields of this chunk, and no further.
  mLimit = h.End < mData.size() ? h.End : mData.size();
  return h;
}

ChunkHeader ChunkReader::ReadChunk(uint32_t expected) {
  ChunkHeader h = ReadHeader();
  if (h.Mark != expected) {
    if (ReportAssert("c.Mark == chunktype", "ChunkReader.cpp", kChunkLine, "Not Valid Chunk Type")) DebugBreak();
    mFailed = true;
    return ChunkHeader{};
  }
  return h;
}

ChunkHeader ChunkReader::FindChunk(uint32_t wanted) {
  for (;;) {
    ChunkHeader h = ReadHeader();
    if (h.Mark == 0) return ChunkHeader{};
    if (h.Mark == wanted) return h;
    if (h.End > mData.size()) {
      mLimit = mData.size();
      mPos = mData.size();
      return ChunkHeader{};
    }
    // Each round moves on by at least the 8 header bytes, even for a chunk of Size 0, so the
    // search ends.
    mPos = h.End;
  }
}

uint32_t ChunkReader::PeekMark() const {
  if (mFailed || mPos > mData.size() || mData.size() - mPos < 4) return 0;
  const uint8_t* b = mData.data() + mPos;
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void ChunkReader::Seek(uint64_t position) {
  mFailed = false;
  mPos = position < mData.size() ? position : mData.size();
  mLimit = mData.size();
}

}  // namespace DREV
