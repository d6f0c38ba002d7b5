// Messages and payload streams: the wire header byte by byte, both directions, the 512-byte
// limits and every way received bytes can fail to be a message.
#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "network/message/NetMessage.h"

using namespace DREV;

namespace {

// Checks NetMessage and DataStream against bytes built by hand. Header writes the expected wire
// form independently of ToWire, so an error made alike in ToWire and FromWire still shows up.
// Bytes copies a stream's whole content, whatever its read position, for comparison with such
// vectors. The table tests name each row in the failure text, so a new case only needs a new row.
std::vector<uint8_t> Bytes(const DataStream& s) { return std::vector<uint8_t>(s.Data(), s.Data() + s.Size()); }

// A header as a peer writes it: ack, reliable, system, type, length, seq, time (little-endian).
std::vector<uint8_t> Header(int32_t ack, uint8_t rel, uint8_t sys, int32_t type, int32_t len, int32_t seq,
                            int32_t time) {
  std::vector<uint8_t> b;
  auto put = [&](int32_t v) {
    // Lowest byte first: 50 becomes 32 00 00 00 in hex. The cast to unsigned comes before the
    // shift, so -1 gives four FF bytes.
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  };
  put(ack);
  b.push_back(rel);
  b.push_back(sys);
  put(type);
  put(len);
  put(seq);
  put(time);
  return b;
}

// The -1 in ack and seq stands for "none", since 0 is a usable value: a row of the next test
// acknowledges 0.
TEST(NetMessage, DefaultsAreThoseOfAnUnsentMessage) {
  NetMessage m;
  EXPECT_EQ(m.ack, -1);
  EXPECT_EQ(m.seq, -1);
  EXPECT_FALSE(m.reliable);
  EXPECT_TRUE(m.system);
  EXPECT_EQ(m.length, 0);
  EXPECT_EQ(m.to.family, 2);
  EXPECT_EQ(m.to.port, 0);
  EXPECT_EQ(m.payload.Size(), 0);
}

// The rows mix flags, negative types and extreme values, so that swapped fields or a lost sign
// change the bytes.
TEST(NetMessage, WireHeaderGoldenBytes) {
  struct Row {
    const char* what;
    int32_t ack;
    bool reliable, system;
    int32_t type, seq, time;
    std::vector<uint8_t> payload;
  };
  const Row rows[] = {
      {"unreliable, nothing acknowledged", -1, false, false, 7, -1, 0, {}},
      {"reliable with payload", 41, true, false, 50, 42, 123456, {'a', 'b', 'c', 0}},
      {"ping", 3, false, true, -10, -1, 5000, {}},
      {"negative type and large time", 0, true, true, -11, INT_MAX, -1, {1, 2, 3, 4, 5}},
  };
  for (const Row& r : rows) {
    NetMessage m;
    m.ack = r.ack;
    m.reliable = r.reliable;
    m.system = r.system;
    m.type = r.type;
    m.seq = r.seq;
    m.time = r.time;
    m.AppendPayload(r.payload.data(), int(r.payload.size()));
    DataStream out;
    ASSERT_TRUE(m.ToWire(out)) << r.what;
    // The length is taken from the payload, as the message's own length field is not set by this
    // test.
    std::vector<uint8_t> want = Header(r.ack, r.reliable, r.system, r.type, int32_t(r.payload.size()), r.seq, r.time);
    want.insert(want.end(), r.payload.begin(), r.payload.end());
    EXPECT_EQ(Bytes(out), want) << r.what;
    // The written stream is left at its start, ready to be read without rewinding.
    EXPECT_EQ(out.Position(), 0) << r.what;

    // And back.
    NetMessage back;
    // Parses the hand-built bytes and not the output of ToWire, so reading is tested on its own.
    ASSERT_EQ(back.FromWire(want.data(), int(want.size())), WireResult::OK) << r.what;
    EXPECT_EQ(back.ack, r.ack) << r.what;
    EXPECT_EQ(back.reliable, r.reliable) << r.what;
    EXPECT_EQ(back.system, r.system) << r.what;
    EXPECT_EQ(back.type, r.type) << r.what;
    EXPECT_EQ(back.length, int32_t(r.payload.size())) << r.what;
    EXPECT_EQ(back.seq, r.seq) << r.what;
    EXPECT_EQ(back.time, r.time) << r.what;
    EXPECT_EQ(Bytes(back.payload), r.payload) << r.what;
  }
}

TEST(NetMessage, LengthOnTheWireIsThePayloadSize) {
  // A length field that disagrees with the payload never sends bytes that were not written.
  NetMessage m;
  m.payload.WriteInt(9);
  m.length = 400;
  DataStream out;
  ASSERT_TRUE(m.ToWire(out));
  // 22 header bytes and the 4 of the int make 26; the false length of 400 has no effect.
  EXPECT_EQ(out.Size(), kNetHeaderSize + 4);
  NetMessage back;
  ASSERT_EQ(back.FromWire(out.Data(), out.Size()), WireResult::OK);
  EXPECT_EQ(back.length, 4);
}

TEST(NetMessage, LargestPayloadFillsOneDatagram) {
  // The header takes 4+1+1+4+4+4+4 = 22 bytes, which leaves 490 of 512 for the payload.
  std::vector<uint8_t> fill(kNetMaxPayload, 0xAB);
  NetMessage m;
  ASSERT_TRUE(m.AppendPayload(fill.data(), int(fill.size())));
  DataStream out;
  ASSERT_TRUE(m.ToWire(out));
  EXPECT_EQ(out.Size(), 512);
  // One byte more does not fit the datagram.
  uint8_t one = 1;
  // The stream itself has room for 512 bytes and takes a 491st, so it is ToWire that must refuse
  // the message.
  m.payload.WriteBytes(&one, 1);
  EXPECT_FALSE(m.ToWire(out));
}

TEST(NetMessage, ReceivedBytesThatAreNotAMessage) {
  struct Row {
    const char* what;
    std::vector<uint8_t> bytes;
    WireResult result;
  };
  // 22 header bytes and 3 of payload, 25 in all. The cuts below fall around these limits: 21 is no
  // full header, 22 is a header alone, and 24 lacks the last payload byte.
  std::vector<uint8_t> good = Header(1, 1, 0, 50, 3, 2, 9);
  good.insert(good.end(), {1, 2, 3});
  auto cut = [](std::vector<uint8_t> b, size_t n) {
    b.resize(n);
    return b;
  };
  auto with = [](std::vector<uint8_t> h, std::vector<uint8_t> tail) {
    h.insert(h.end(), tail.begin(), tail.end());
    return h;
  };
  // SHORT means the header is incomplete, TRUNCATED that the payload is. The 491 row carries all
  // the bytes it announces, so only the limit of 490 can refuse it. Flags must be 0 or 1.
  const Row rows[] = {
      {"empty", {}, WireResult::SHORT},
      {"one byte short of a header", cut(good, 21), WireResult::SHORT},
      {"header without its payload", cut(good, 22), WireResult::TRUNCATED},
      {"payload cut short", cut(good, 24), WireResult::TRUNCATED},
      {"whole", good, WireResult::OK},
      {"trailing bytes are not read", with(good, {9, 9}), WireResult::OK},
      {"negative length", Header(0, 0, 0, 1, -1, -1, 0), WireResult::BAD_LENGTH},
      {"length beyond a datagram", with(Header(0, 0, 0, 1, 491, -1, 0), std::vector<uint8_t>(491)),
       WireResult::BAD_LENGTH},
      {"huge length", Header(0, 0, 0, 1, INT_MAX, -1, 0), WireResult::BAD_LENGTH},
      {"reliable flag 2", Header(0, 2, 0, 1, 0, 1, 0), WireResult::BAD_FLAG},
      {"system flag 255", Header(0, 0, 255, 1, 0, 1, 0), WireResult::BAD_FLAG},
      {"empty payload", Header(0, 0, 0, 1, 0, -1, 0), WireResult::OK},
  };
  for (const Row& r : rows) {
    NetMessage m;
    // A marker that no row uses as its type, so a refused message that still wrote to the record
    // is noticed.
    m.type = 777;
    WireResult got = m.FromWire(r.bytes.data(), int(r.bytes.size()));
    EXPECT_EQ(got, r.result) << r.what;
    if (got != WireResult::OK) { EXPECT_EQ(m.type, 777) << r.what << ": a refused message leaves the record alone"; }
  }
}

TEST(NetMessage, CopyKeepsBytesAndRestartsReading) {
  NetMessage m;
  m.payload.WriteInt(5);
  m.payload.WriteInt(6);
  int32_t v;
  ASSERT_TRUE(m.payload.ReadInt(v));
  // The original has been read up to byte 4. The copy starts at 0 again and therefore yields 5,
  // not 6.
  NetMessage c = m;
  EXPECT_EQ(c.payload.Size(), 8);
  EXPECT_EQ(c.payload.Position(), 0);
  ASSERT_TRUE(c.payload.ReadInt(v));
  EXPECT_EQ(v, 5);
}

TEST(DataStream, ReadsAndWritesWithinBounds) {
  DataStream s;
  EXPECT_TRUE(s.WriteString("abc"));
  EXPECT_EQ(s.Size(), 4);  // three characters and the NUL
  EXPECT_TRUE(s.WriteInt(-2));
  EXPECT_TRUE(s.WriteFloat(1.5f));
  EXPECT_TRUE(s.WriteBool(true));
  EXPECT_TRUE(s.WriteByte(200));
  // 4 for the string, 4 for the int, 4 for the float and 1 each for the bool and the byte.
  EXPECT_EQ(s.Size(), 14);
  std::string text;
  int32_t i;
  float f;
  bool b;
  uint8_t byte;
  EXPECT_TRUE(s.ReadString(text));
  EXPECT_EQ(text, "abc");
  EXPECT_TRUE(s.ReadInt(i));
  EXPECT_EQ(i, -2);
  EXPECT_TRUE(s.ReadFloat(f));
  EXPECT_EQ(f, 1.5f);
  EXPECT_TRUE(s.ReadBool(b));
  EXPECT_TRUE(b);
  EXPECT_TRUE(s.ReadByte(byte));
  EXPECT_EQ(byte, 200);
  // Nothing past the written bytes.
  EXPECT_FALSE(s.ReadByte(byte));
  // At the end of the stream, reading a string fails as well and does not return an empty one.
  EXPECT_FALSE(s.ReadString(text));
}

// Each row fills the stream to a given size and tries one write at the 512-byte limit: 508 + 4 =
// 512 fits, 509 + 4 = 513 does not. A string with an inner NUL is refused even with room, since
// reading stops at the first NUL.
TEST(DataStream, RefusesWhatDoesNotFit) {
  struct Row {
    const char* what;
    int prefill;
    std::function<bool(DataStream&)> op;
    bool ok;
  };
  const Row rows[] = {
      {"int into the last four bytes", 508, [](DataStream& s) { return s.WriteInt(1); }, true},
      {"int into three bytes", 509, [](DataStream& s) { return s.WriteInt(1); }, false},
      {"string with its NUL exactly fits", 508, [](DataStream& s) { return s.WriteString("abc"); }, true},
      {"string whose NUL does not fit", 509, [](DataStream& s) { return s.WriteString("abc"); }, false},
      {"string holding a NUL", 0, [](DataStream& s) { return s.WriteString(std::string("a\0b", 3)); }, false},
      {"negative byte count", 0, [](DataStream& s) { return s.WriteBytes("x", -1); }, false},
      {"byte into a full stream", 512, [](DataStream& s) { return s.WriteByte(1); }, false},
  };
  for (const Row& r : rows) {
    DataStream s;
    std::vector<uint8_t> fill(size_t(r.prefill), 7);
    // Rows with a prefill of 0 pass a zero count, which has to succeed even though an empty
    // vector's data pointer may be null.
    ASSERT_TRUE(s.WriteBytes(fill.data(), r.prefill));
    EXPECT_EQ(r.op(s), r.ok) << r.what;
    if (!r.ok) { EXPECT_EQ(s.Size(), r.prefill) << r.what << ": a refused write adds nothing"; }
  }
}

// A failed read changes neither the caller's string nor the position, so the three bytes can still
// be read in another way.
TEST(DataStream, UnterminatedStringIsNotRead) {
  DataStream s;
  s.WriteBytes("abc", 3);
  std::string text = "kept";
  EXPECT_FALSE(s.ReadString(text));
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(s.Position(), 0);
}

TEST(DataStream, CopyAndTakeUnread) {
  DataStream a;
  a.WriteInt(1);
  a.WriteInt(2);
  int32_t v;
  a.ReadInt(v);
  DataStream b;
  // Four of the eight bytes are already read, so b receives only the second int and starts reading
  // at its own beginning.
  b.TakeUnread(a);
  EXPECT_EQ(b.Size(), 4);
  ASSERT_TRUE(b.ReadInt(v));
  EXPECT_EQ(v, 2);
  DataStream c;
  // Copies everything, read or not. The size of 8 also shows that TakeUnread left the bytes in a.
  c.CopyFrom(a);
  EXPECT_EQ(c.Size(), 8);
  EXPECT_EQ(c.Position(), 0);
  c.Clear();
  EXPECT_EQ(c.Size(), 0);
}

}  // namespace
