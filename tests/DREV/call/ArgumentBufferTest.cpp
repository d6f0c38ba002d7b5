/*
 * Exercises the pool of argument blocks and the cursor that writes and reads one block. A block
 * holds up to four values packed without padding, next to a 32-bit type word with one code byte
 * per value, which a signature is later compared with. Values enter through AcquireWith or Push,
 * each moving the position forward, and SeekStart has to come before Pop can read them back from
 * the beginning. The pool is static and shared, so the fixture rebuilds it before each test that
 * takes blocks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/console/Console.h"

using namespace DREV;

namespace {

// A record type without a TypeCode of its own: tagged with its packed width.
struct TwelveBytes {
  int a = 0, b = 0, c = 0;
};

}  // namespace

namespace DREV {
// A specialization has to stand in a namespace enclosing its template, hence the unnamed namespace
// is closed around it. It must also be declared before SignatureOf<TwelveBytes> is first used. The
// 12 is three 4-byte ints and becomes the code byte in the type word.
template <>
struct ArgumentType<TwelveBytes> : PlainArgument<TwelveBytes, 12> {};
}  // namespace DREV

namespace {

class ArgumentBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Blocks outlive a test, so the old ones go first. The tests that count blocks rely on
    // starting with exactly eight, all free.
    ArgumentBuffer::FreeAll();
    ArgumentBuffer::Allocate(kInitialArgumentBlocks);
  }
};

// Builds an expected type word with the first value in the lowest byte: Word(106, 102) is 106 +
// 102 * 256 = 26218. Each byte is widened to unsigned before the shift, because shifting an int by
// 24 could run into its sign bit.
uint32_t Word(uint8_t a, uint8_t b = 0, uint8_t c = 0, uint8_t d = 0) {
  return uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 | uint32_t(d) << 24;
}

TEST(ArgumentBufferSignature, CodesPackedOnePerByteFirstLowest) {
  struct Case {
    const char* what;
    uint32_t signature;
    uint32_t expected;
  };
  const Case cases[] = {
      {"none", SignatureOf<>(), 0},
      {"uint", SignatureOf<uint32_t>(), Word(100)},
      {"int", SignatureOf<int>(), Word(101)},
      {"const string&", SignatureOf<const std::string&>(), Word(106)},
      {"cog", SignatureOf<CogRef>(), Word(107)},
      {"string, float", SignatureOf<std::string, float>(), Word(106, 102)},
      {"float x3", SignatureOf<float, float, float>(), Word(102, 102, 102)},
      {"vector, vector, float", SignatureOf<Vector3, Vector3, float>(), Word(108, 108, 102)},
      {"bool x3", SignatureOf<bool, bool, bool>(), Word(105, 105, 105)},
      {"string, uint, string", SignatureOf<std::string, uint32_t, std::string>(), Word(106, 100, 106)},
      {"string, int, int, int", SignatureOf<std::string, int, int, int>(), Word(106, 101, 101, 101)},
      {"quat, color", SignatureOf<Quat, Color>(), Word(109, 110)},
      {"sized record", SignatureOf<TwelveBytes>(), Word(12)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.signature, c.expected) << c.what;
}

TEST_F(ArgumentBufferTest, PackersTagTheirValues) {
  struct Case {
    const char* what;
    ArgumentCursor cursor;
    uint32_t expected;
  };
  std::string key = "Fire";
  // Ten cursors live in this array at once, two more than the initial eight blocks, so filling it
  // already makes the pool grow. Literals keep their C++ type: 1.0f is tagged 102 and 1.0 is
  // tagged 103.
  Case cases[] = {
      {"char array", ArgumentBuffer::AcquireWith("Hit"), Word(106)},
      {"string object", ArgumentBuffer::AcquireWith(key), Word(106)},
      {"CameraShake", ArgumentBuffer::AcquireWith(1.0f, 2.0f, 3.0f), Word(102, 102, 102)},
      {"SetTextPopupTiming", ArgumentBuffer::AcquireWith(1.0, 2, 3.0), Word(103, 101, 103)},
      {"ColorTextPopup", ArgumentBuffer::AcquireWith("t", Color{1, 0, 0, 1}), Word(106, 110)},
      {"vector", ArgumentBuffer::AcquireWith(Vector3{1, 2, 3}), Word(108)},
      {"combo box", ArgumentBuffer::AcquireWith(key, 3), Word(106, 101)},
      {"GotConnectionInfo", ArgumentBuffer::AcquireWith(1u, 2u), Word(100, 100)},
      {"mouse move", ArgumentBuffer::AcquireWith(-1, 1), Word(101, 101)},
      {"cog id", ArgumentBuffer::AcquireWith(CogRef{7}), Word(107)},
  };
  for (Case& c : cases) {
    EXPECT_EQ(c.cursor.TypeWord(), c.expected) << c.what;
    // Derives the count from the highest byte in use, which works because no type code is zero.
    // Word(106, 101) is 0x656A, above 0xFF but not above 0xFFFF, so two values.
    EXPECT_EQ(c.cursor.Count(), (c.expected > 0xFFFFFF ? 4u
                                 : c.expected > 0xFFFF ? 3u
                                 : c.expected > 0xFF   ? 2u
                                                       : 1u))
        << c.what;
  }
}

TEST_F(ArgumentBufferTest, ValuesPackBackToBackAtFixedOffsets) {
  ArgumentCursor c = ArgumentBuffer::Acquire();
  std::vector<uint32_t> offsets;
  offsets.push_back(c.Position());
  ASSERT_TRUE(c.Push(2.5f));
  offsets.push_back(c.Position());
  ASSERT_TRUE(c.Push(Vector3{1, 2, 3}));
  offsets.push_back(c.Position());
  ASSERT_TRUE(c.PushString("ab"));
  offsets.push_back(c.Position());
  ASSERT_TRUE(c.Push(true));
  offsets.push_back(c.Position());
  // Each step is the width of the value just written: float 4, vector 12, text slot 128, bool 1.
  // Nothing is aligned, so a value pushed now would start at the odd offset 145.
  EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 4, 16, 144, 145}));

  const uint8_t* d = c.Buffer()->data;
  // Copied out with memcpy, since the bytes need not be aligned for a float.
  float f;
  std::memcpy(&f, d, 4);
  EXPECT_EQ(f, 2.5f);
  float v[3];
  std::memcpy(v, d + 4, 12);
  EXPECT_EQ(v[2], 3.0f);
  EXPECT_STREQ(reinterpret_cast<const char*>(d + 16), "ab");
  EXPECT_EQ(d[144], 1);

  // The pushes left the position at 145. Pops have to repeat the types in the order they were
  // pushed, because each one advances by the width of the type asked for.
  c.SeekStart();
  EXPECT_EQ(c.Pop<float>(), 2.5f);
  Vector3 back = c.Pop<Vector3>();
  EXPECT_EQ(back.y, 2.0f);
  EXPECT_EQ(c.PopString(), "ab");
  EXPECT_TRUE(c.Pop<bool>());
}

TEST_F(ArgumentBufferTest, NumbersAndCogIDsAreFourLittleEndianBytes) {
  ArgumentCursor c = ArgumentBuffer::AcquireWith(0x01020304u, CogRef{0x0A0B0C0D}, -2);
  const uint8_t* d = c.Buffer()->data;
  // The lowest byte comes first, so -2, which is 0xFFFFFFFE, ends as FE FF FF FF.
  EXPECT_EQ(std::vector<uint8_t>(d, d + 12),
            (std::vector<uint8_t>{4, 3, 2, 1, 0x0D, 0x0C, 0x0B, 0x0A, 0xFE, 0xFF, 0xFF, 0xFF}));
  c.SeekStart();
  EXPECT_EQ(c.Pop<uint32_t>(), 0x01020304u);
  EXPECT_EQ(c.PopCog(), 0x0A0B0C0Du);
  EXPECT_EQ(c.Pop<int>(), -2);
}

TEST_F(ArgumentBufferTest, TextsFillTheirSlotAndLongOnesAreCut) {
  struct Case {
    size_t length;
    size_t kept;
  };
  // A slot has 128 bytes and one of them is the terminator, so 127 characters are the most that
  // survive.
  const Case cases[] = {{0, 0}, {1, 1}, {127, 127}, {128, 127}, {1000, 127}};
  for (const Case& tc : cases) {
    std::string text(tc.length, 'x');
    // Marks the last character so that a cut shows: at length 128 the 'y' is lost and only 'x'
    // remains. The guard is needed because back() on an empty string is undefined.
    if (tc.length) text.back() = 'y';
    ArgumentCursor c = ArgumentBuffer::Acquire();
    ASSERT_TRUE(c.PushString(text));
    ASSERT_TRUE(c.Push(42));
    EXPECT_EQ(c.Position(), 132u) << tc.length;
    c.SeekStart();
    EXPECT_EQ(c.PopString(), text.substr(0, tc.kept)) << tc.length;
    EXPECT_EQ(c.Pop<int>(), 42) << "the int follows 128 bytes after the text, length " << tc.length;
  }
}

TEST_F(ArgumentBufferTest, AFifthValueIsRefused) {
  ArgumentCursor c =
      ArgumentBuffer::AcquireWith(std::string(200, 'a'), std::string("b"), std::string("c"), std::string("d"));
  EXPECT_EQ(c.Count(), 4u);
  // Four texts take 4 * 128 bytes, whatever their own lengths.
  EXPECT_EQ(c.Position(), 512u);
  EXPECT_FALSE(c.Push(1));
  std::vector<ConsoleLine> logged = Console::Instance().DisplayLines(1);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].message, "Argument Buffer: a fifth value was refused");
  EXPECT_EQ(logged[0].type, LOG_ERROR);
  EXPECT_FALSE(c.PushString("e"));
  EXPECT_EQ(c.Count(), 4u);
  EXPECT_EQ(c.TypeWord(), Word(106, 106, 106, 106));
  EXPECT_EQ(c.Position(), 512u);
  // Reading past the data gives zero values without moving.
  EXPECT_EQ(c.Pop<int>(), 0);
  EXPECT_EQ(c.PopString(), "");
  EXPECT_EQ(c.Position(), 512u);
}

TEST_F(ArgumentBufferTest, RewindClearsCountAndTypesButKeepsData) {
  ArgumentCursor c = ArgumentBuffer::AcquireWith(7, 1.5f);
  c.Rewind();
  EXPECT_EQ(c.Count(), 0u);
  EXPECT_EQ(c.TypeWord(), 0u);
  EXPECT_EQ(c.Position(), 0u);
  // Pop reads the old 7 although the type word is now 0, so it goes by the requested type alone
  // and does not consult the codes.
  EXPECT_EQ(c.Pop<int>(), 7);
}

TEST_F(ArgumentBufferTest, DirectTypeAccess) {
  ArgumentCursor c = ArgumentBuffer::Acquire();
  c.SetTypeAt(0, TYPE_STRING);
  c.SetTypeAt(1, TYPE_FLOAT);
  c.SetTypeAt(4, TYPE_INT);  // outside the four bytes: ignored
  // The count is clamped to four and set independently of the codes; the type word keeps its two
  // entries.
  c.SetCount(9);
  EXPECT_EQ(c.TypeWord(), Word(106, 102));
  EXPECT_EQ(c.TypeAt(1), TYPE_FLOAT);
  EXPECT_EQ(c.TypeAt(-1), TYPE_NONE);
  EXPECT_EQ(c.Count(), 4u);
}

TEST_F(ArgumentBufferTest, ReleaseGivesTheBlockBackOnce) {
  ArgumentCursor none;
  none.Release();
  EXPECT_EQ(ArgumentBuffer::FreeCount(), 8);
  {
    ArgumentCursor a = ArgumentBuffer::Acquire();
    EXPECT_EQ(ArgumentBuffer::FreeCount(), 7);
    // Moving hands over the block, so releasing the emptied cursor leaves the count at 7 and b
    // alone can give the block back.
    ArgumentCursor b = std::move(a);
    EXPECT_FALSE(a.Held());
    a.Release();
    EXPECT_EQ(ArgumentBuffer::FreeCount(), 7);
    b.Release();
    // A second release must change nothing, or the same block would be counted as free twice.
    b.Release();
    EXPECT_EQ(ArgumentBuffer::FreeCount(), 8);
    b.Acquire();
  }
  EXPECT_EQ(ArgumentBuffer::FreeCount(), 8) << "a cursor leaving scope gives its block back";
}

TEST_F(ArgumentBufferTest, AcquireZeroesCountAndTypesOfAReusedBlock) {
  ArgumentBuffer* first;
  {
    ArgumentCursor c = ArgumentBuffer::AcquireWith(1, 2, 3);
    first = c.Buffer();
  }
  // The block last carried three ints, so a zero type word here shows that Acquire clears it
  // instead of relying on Release.
  ArgumentCursor c = ArgumentBuffer::Acquire();
  EXPECT_EQ(c.Buffer(), first) << "the block released last is taken first";
  EXPECT_EQ(c.TypeWord(), 0u);
  EXPECT_EQ(c.Count(), 0u);
}

TEST_F(ArgumentBufferTest, PoolGrowsWhenMoreThanEightCallsAreInProgress) {
  std::vector<ArgumentCursor> held;
  for (int i = 0; i < 12; ++i) {
    // The vector moves its cursors when it grows, and each must keep its block through that.
    held.push_back(ArgumentBuffer::Acquire());
    ASSERT_TRUE(held.back().Push(i));
  }
  EXPECT_EQ(ArgumentBuffer::TotalCount(), 12);
  for (int i = 0; i < 12; ++i) {
    held[i].SeekStart();
    EXPECT_EQ(held[i].Pop<int>(), i) << "every block is its own";
  }
  held.clear();
  // Blocks added by growth stay in the pool once released: eight initial ones and four more.
  EXPECT_EQ(ArgumentBuffer::FreeCount(), 12);
}

TEST_F(ArgumentBufferTest, NoBlockHeldMeansNothingWritten) {
  ArgumentCursor c;
  EXPECT_FALSE(c.Push(1));
  EXPECT_EQ(c.Pop<int>(), 0);
  EXPECT_EQ(c.TypeWord(), 0u);
  EXPECT_EQ(c.Count(), 0u);
}

TEST_F(ArgumentBufferTest, SnapshotRestoresValuesAndPosition) {
  ArgumentCursor c = ArgumentBuffer::AcquireWith(std::string("abc"), 5);
  ArgumentSnapshot s;
  s.Save(c);
  c.Rewind();
  // Overwrites the start of the saved text and retags the block as one float, so Restore has to
  // bring back bytes, codes and count as well as the position, 128 + 4.
  c.Push(9.0f);
  s.Restore(c);
  EXPECT_EQ(c.TypeWord(), Word(106, 101));
  EXPECT_EQ(c.Position(), 132u);
  c.SeekStart();
  EXPECT_EQ(c.PopString(), "abc");
  EXPECT_EQ(c.Pop<int>(), 5);
}

}  // namespace
