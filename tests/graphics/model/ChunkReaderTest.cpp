// The dmf chunk reader: headers, searching by Mark past other chunks, peeking, strings, and
// reads that stop at the end of their chunk or of the file instead of running past it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DREV/base/Assert.h"
#include "common/TempDir.h"
#include "graphics/model/ChunkReader.h"
#include "tools/DmfWriter.h"

using drevtools::DmfWriter;

namespace {

// Each test writes a small file from raw bytes through Open, then drives one reader over it and
// checks where it stops and what it reports. SetUp collects assertion reports as "expression:
// message", so a test can also show that nothing was reported. TearDown removes the handler
// because it points at this fixture, which is destroyed after the test.
class ChunkReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DREV::SetAssertHandler([this](const std::string& e, const std::string&, const std::string& m) {
      reports.push_back(e + ": " + m);
      return false;
    });
  }
  void TearDown() override { DREV::SetAssertHandler(nullptr); }
  // Opens a file of these bytes.
  void Open(const std::string& bytes) {
    DmfWriter w;
    w.Raw(bytes);
    ASSERT_TRUE(w.Save(dir.File("c.dmf")));
    ASSERT_TRUE(reader.Open(dir.File("c.dmf")));
  }
  drevtest::TempDir dir;
  DREV::ChunkReader reader;
  std::vector<std::string> reports;
};

TEST_F(ChunkReaderTest, FindChunkSkipsOthersBySizeAndStopsAtTheEnd) {
  DmfWriter w;
  w.Chunk(5, "abc");
  w.Chunk(99, std::string(12, 'x'));
  w.Chunk(7, DmfWriter::U32(42));
  Open(w.Bytes());
  DREV::ChunkHeader h = reader.FindChunk(7);
  ASSERT_EQ(h.Mark, 7u);
  EXPECT_EQ(h.Size, 4u);
  // A chunk is an 8-byte header and its payload: 8 + 3 passes chunk 5, 8 + 12 passes chunk 99 and
  // the last 8 are this chunk's own header, so its data starts at byte 39.
  EXPECT_EQ(h.Start, 8u + 3 + 8 + 12 + 8);
  EXPECT_EQ(h.End, h.Start + 4);
  uint32_t v = 0;
  EXPECT_TRUE(reader.ReadU32(v));
  EXPECT_EQ(v, 42u);
  EXPECT_EQ(reader.PeekMark(), 0u);  // nothing follows
  EXPECT_EQ(reader.FindChunk(7).Mark, 0u);
  reader.Seek(0);
  EXPECT_EQ(reader.PeekMark(), 5u);
  EXPECT_EQ(reader.Tell(), 0u);
  EXPECT_EQ(reader.FindChunk(8).Mark, 0u);
  EXPECT_TRUE(reports.empty());
}

TEST_F(ChunkReaderTest, ZeroMarkOrAChunkPastTheFileEndsTheSearch) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"zero mark", DmfWriter::U32(0) + DmfWriter::U32(0) + DmfWriter::U32(7) + DmfWriter::U32(0)},
      {"size past the file", DmfWriter::U32(3) + DmfWriter::U32(1000) + DmfWriter::U32(7) + DmfWriter::U32(0)},
      {"half a header", DmfWriter::U32(7)},
  };
  for (const Case& c : cases) {
    Open(c.bytes);
    // In the first two cases a whole header with mark 7 follows the bad one, so a search that
    // stepped over it would succeed. In the third the mark is there but its size is not.
    EXPECT_EQ(reader.FindChunk(7).Mark, 0u) << c.what;
  }
}

TEST_F(ChunkReaderTest, FieldReadsStopAtTheEndOfTheirChunk) {
  DmfWriter w;
  w.Chunk(1, DmfWriter::U32(9) + "Hi");  // a string without its zero byte inside the chunk
  w.Chunk(2, std::string(1, '\0'));
  Open(w.Bytes());
  DREV::ChunkHeader h = reader.ReadChunk(1);
  ASSERT_EQ(h.Mark, 1u);
  uint32_t v = 0;
  EXPECT_TRUE(reader.ReadU32(v));
  EXPECT_EQ(reader.Remaining(), 2u);
  std::string s;
  // The chunk has 6 bytes and 4 are read. Bounded only by the file, the string would run on into
  // the header of chunk 2 and end at a zero there.
  EXPECT_FALSE(reader.ReadString(s));  // the zero byte of chunk 2 is not this chunk's
  EXPECT_TRUE(reader.Failed());
  EXPECT_FALSE(reader.ReadU32(v));
  // Seek also clears the failed state, and h.End is where the next header begins.
  reader.Seek(h.End);
  EXPECT_FALSE(reader.Failed());
  EXPECT_EQ(reader.ReadChunk(2).Mark, 2u);
  EXPECT_TRUE(reader.ReadString(s));
  EXPECT_EQ(s, "");
}

TEST_F(ChunkReaderTest, ReportsUnopenedFilesAndUnexpectedChunks) {
  EXPECT_FALSE(reader.Open(dir.File("missing.dmf")));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "file.is_open(): Could not Find Model File " + dir.File("missing.dmf"));
  DmfWriter w;
  w.Chunk(2, "");
  Open(w.Bytes());
  // ReadChunk takes the very next chunk and reports a wrong mark, where FindChunk passes over it
  // without a report.
  EXPECT_EQ(reader.ReadChunk(1).Mark, 0u);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1], "c.Mark == chunktype: Not Valid Chunk Type");
}

}  // namespace
