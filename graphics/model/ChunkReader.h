#pragma once
// Reads a dmf file: a run of chunks, each an 8-byte header (Mark, Size) and Size bytes of
// fields, little-endian. The file is read whole on opening; reads never pass the end of the
// chunk being read (or of the file between chunks) and fail instead, leaving the reader failed
// until the next Seek.
#include <cstdint>
#include <string>
#include <vector>

namespace DREV {

// A chunk's header and where its fields lie; Mark 0 when no header could be read.
struct ChunkHeader {
  static constexpr uint32_t kBytes = 8;
  uint32_t Mark = 0;
  uint32_t Size = 0;
  uint64_t Start = 0;  // just after the header
  uint64_t End = 0;    // Start + Size
};

class ChunkReader {
 public:
  // Reads the file; a file that cannot be opened goes to the assertion report.
  bool Open(const std::string& fileName);
  void Close();
  bool IsOpen() const { return mOpen; }
  uint64_t FileSize() const { return mData.size(); }
  uint64_t Tell() const { return mPos; }
  bool Failed() const { return mFailed; }

  // The next header, which must carry this Mark (else the assertion report and Mark 0); its
  // fields may then be read up to its end.
  ChunkHeader ReadChunk(uint32_t expected);
  // The next header whatever its Mark.
  ChunkHeader ReadHeader();
  // Skips whole chunks until one with the wanted Mark, positioned after its header; Mark 0 when
  // the file ends (or holds a zero Mark or a chunk running past its end) first.
  ChunkHeader FindChunk(uint32_t wanted);
  // The Mark of the next header without moving; 0 at the end of the file.
  uint32_t PeekMark() const;
  // Clears the failure and moves to an absolute position (fields may be read to the file's end).
  void Seek(uint64_t position);
  // Bytes left before the current limit.
  uint64_t Remaining() const { return mPos <= mLimit ? mLimit - mPos : 0; }

  bool ReadU32(uint32_t& v);
  bool ReadU16(uint16_t& v);
  bool ReadU8(uint8_t& v);
  bool ReadF32(float& v);
  bool Skip(uint64_t bytes);
  // Bytes up to (not including) the next zero byte; fails when no zero byte comes before the
  // limit.
  bool ReadString(std::string& s);

 private:
  bool Take(void* out, uint64_t bytes);

  std::vector<uint8_t> mData;
  uint64_t mPos = 0;
  uint64_t mLimit = 0;
  bool mFailed = false;
  bool mOpen = false;
};

}  // namespace DREV
