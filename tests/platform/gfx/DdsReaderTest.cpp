// Our DDS reader on small hand-made files: each pixel format, cube maps, mip counts, and
// headers whose sizes and counts do not fit the bytes present.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/DdsReader.h"

using namespace plat;

namespace {

// Builds small DDS files byte by byte in memory and checks what ReadDds makes of them. DdsFields
// holds the header values a test may vary; its defaults describe a valid 4x4 DXT1 image with one
// level, so a test changes only what it is about. Header turns the fields into 128 bytes, WithData
// appends the pixel bytes, Read hands the whole to ReadDds, and Px picks one decoded pixel out of
// a face. The tests share no state.
struct DdsFields {
  uint32_t width = 4, height = 4, mips = 1;
  uint32_t pfFlags = 0x4;  // FOURCC
  const char* fourCC = "DXT1";
  uint32_t bits = 0, masks[4] = {};
  uint32_t caps2 = 0;
  uint32_t headerSize = 124, pfSize = 32;
};

// Writes x low byte first whatever the host's byte order: 0x1007 becomes 07 10 00 00. Indexing
// does not grow the vector, so v must already hold at + 4 bytes.
void Put(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}

std::vector<uint8_t> Header(const DdsFields& s) {
  // The 4-byte magic plus the 124-byte header make 128. The offsets below count from the magic,
  // and fields not written here stay zero.
  std::vector<uint8_t> v(128, 0);
  std::memcpy(v.data(), "DDS ", 4);
  Put(v, 4, s.headerSize);
  // The extra bit goes in only for more than one level, so a single-level file does not announce a
  // mip count although offset 28 still says 1.
  Put(v, 8, 0x1007 | (s.mips > 1 ? 0x20000 : 0));
  Put(v, 12, s.height);
  Put(v, 16, s.width);
  Put(v, 28, s.mips);
  Put(v, 76, s.pfSize);
  Put(v, 80, s.pfFlags);
  // Without flag 0x4 these bytes stay zero, so tests of masked formats need not clear the default
  // "DXT1".
  if (s.pfFlags & 0x4) std::memcpy(&v[84], s.fourCC, 4);
  Put(v, 88, s.bits);
  for (int i = 0; i < 4; ++i) Put(v, 92 + 4 * i, s.masks[i]);
  Put(v, 108, 0x1000);
  Put(v, 112, s.caps2);
  return v;
}

std::vector<uint8_t> WithData(std::vector<uint8_t> v, const std::vector<uint8_t>& data) {
  v.insert(v.end(), data.begin(), data.end());
  return v;
}

// Packs a pixel as 0xRRGGBBAA so that expected values read in channel order. There is no bounds
// check: x and y must lie inside the image.
uint32_t Px(const Image& img, unsigned x, unsigned y) {
  const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool Read(const std::vector<uint8_t>& f, DecodedImage* out, std::string* err) {
  return ReadDds(f.data(), f.size(), out, err);
}

TEST(DdsReader, Uncompressed32And24BitWithMasks) {
  DdsFields s;
  s.width = 2;
  s.height = 1;
  s.pfFlags = 0x41;  // RGB + alpha
  s.bits = 32;
  s.masks[0] = 0x00FF0000;
  s.masks[1] = 0x0000FF00;
  s.masks[2] = 0x000000FF;
  s.masks[3] = 0xFF000000;
  // Memory order B, G, R, A.
  auto f = WithData(Header(s), {0x30, 0x20, 0x10, 0x80, 0xFF, 0x00, 0x00, 0xFF});
  DecodedImage img;
  std::string err;
  ASSERT_TRUE(Read(f, &img, &err)) << err;
  // Read low byte first, the first pixel is 0x80102030. The red mask picks bits 16 to 23, giving
  // 0x10, and the alpha mask picks 0x80.
  EXPECT_EQ(Px(img.faces[0], 0, 0), 0x10203080u);
  EXPECT_EQ(Px(img.faces[0], 1, 0), 0x0000FFFFu);
  s.pfFlags = 0x40;
  s.bits = 24;
  s.masks[3] = 0;
  // Two pixels of three bytes each, with no padding of the row to a multiple of four. The second
  // is 0x060504, so red is 6.
  f = WithData(Header(s), {1, 2, 3, 4, 5, 6});
  ASSERT_TRUE(Read(f, &img, &err)) << err;
  EXPECT_EQ(Px(img.faces[0], 1, 0), 0x060504FFu);  // no alpha mask: opaque
}

TEST(DdsReader, SixteenBitAndLuminanceScaleToBytes) {
  DdsFields s;
  s.width = 1;
  s.height = 1;
  s.pfFlags = 0x40;
  s.bits = 16;
  s.masks[0] = 0xF800;
  s.masks[1] = 0x07E0;
  s.masks[2] = 0x001F;
  auto f = WithData(Header(s), {0x1F, 0xF8});  // red full, blue full
  DecodedImage img;
  std::string err;
  ASSERT_TRUE(Read(f, &img, &err)) << err;
  // The bytes form 0xF81F: red and blue are 31 of 31, green is 0. Full scale must come out as 255;
  // merely shifting 31 left by three would give 248.
  EXPECT_EQ(Px(img.faces[0], 0, 0), 0xFF00FFFFu);
  DdsFields l;
  l.width = l.height = 1;
  l.pfFlags = 0x20000;
  l.bits = 8;
  // The one mask gives the grey value, which the reader has to repeat in red, green and blue.
  l.masks[0] = 0xFF;
  ASSERT_TRUE(Read(WithData(Header(l), {0x7F}), &img, &err)) << err;
  EXPECT_EQ(Px(img.faces[0], 0, 0), 0x7F7F7FFFu);
}

TEST(DdsReader, Dxt1BlocksInBothModes) {
  DdsFields s;  // 4x4 DXT1
  // c0 = red (0xF800) > c1 = blue (0x001F): four colours; indices row 0: 0,1,2,3.
  std::vector<uint8_t> block = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00};
  DecodedImage img;
  std::string err;
  ASSERT_TRUE(Read(WithData(Header(s), block), &img, &err)) << err;
  // Indices take two bits each, lowest first: 0xE4 is 11 10 01 00 in binary, so x = 0 to 3 get 0,
  // 1, 2, 3. The index bytes of the other rows are zero and select c0.
  EXPECT_EQ(Px(img.faces[0], 0, 0), 0xFF0000FFu);
  EXPECT_EQ(Px(img.faces[0], 1, 0), 0x0000FFFFu);
  EXPECT_EQ(Px(img.faces[0], 2, 0), 0xAA0055FFu);  // 2/3 red + 1/3 blue
  EXPECT_EQ(Px(img.faces[0], 0, 1), 0xFF0000FFu);
  // c0 <= c1: three colours and transparent black for index 3.
  std::vector<uint8_t> trans = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x00, 0x00, 0x00};
  ASSERT_TRUE(Read(WithData(Header(s), trans), &img, &err)) << err;
  // Index 2 is now the midpoint of the two colours: 255 / 2 drops the half and gives 0x7F.
  EXPECT_EQ(Px(img.faces[0], 2, 0), 0x7F007FFFu);
  EXPECT_EQ(Px(img.faces[0], 3, 0), 0x00000000u);
}

TEST(DdsReader, Dxt3AndDxt5Alpha) {
  DdsFields s;
  s.fourCC = "DXT3";
  // Eight bytes of alpha come first, four bits per pixel with the low half first, then an ordinary
  // colour block. Alpha 15 has to widen to 255.
  std::vector<uint8_t> b3(16, 0);
  b3[0] = 0xF0;  // pixel 0 alpha 0, pixel 1 alpha 15
  b3[8] = 0xFF;  // colour white
  b3[9] = 0xFF;
  DecodedImage img;
  std::string err;
  ASSERT_TRUE(Read(WithData(Header(s), b3), &img, &err)) << err;
  EXPECT_EQ(Px(img.faces[0], 0, 0), 0xFFFFFF00u);
  EXPECT_EQ(Px(img.faces[0], 1, 0), 0xFFFFFFFFu);
  s.fourCC = "DXT5";
  std::vector<uint8_t> b5(16, 0);
  b5[0] = 255;   // a0
  b5[1] = 0;     // a1, eight-alpha mode
  // a0 > a1 selects this mode. Indices are three bits each, lowest first, from byte 2 on.
  b5[2] = 0x08;  // pixel 0 index 0 (255), pixel 1 index 1 (0)
  b5[8] = 0xFF;
  b5[9] = 0xFF;
  ASSERT_TRUE(Read(WithData(Header(s), b5), &img, &err)) << err;
  EXPECT_EQ(Px(img.faces[0], 0, 0) & 0xFF, 255u);
  EXPECT_EQ(Px(img.faces[0], 1, 0) & 0xFF, 0u);
  EXPECT_EQ(Px(img.faces[0], 2, 0) & 0xFF, 255u);
}

TEST(DdsReader, OddSizesMipChainsAndCubeMaps) {
  DdsFields s;
  s.width = 5;
  s.height = 3;
  s.mips = 3;  // 5x3 (2x1 blocks), 2x1, 1x1
  DecodedImage img;
  std::string err;
  // Block counts round up, so the 2x1 and 1x1 levels still take a whole 8-byte block each: 2 + 1 +
  // 1 blocks are 32 bytes.
  std::vector<uint8_t> data((2 + 1 + 1) * 8, 0);
  ASSERT_TRUE(Read(WithData(Header(s), data), &img, &err)) << err;
  EXPECT_EQ(img.info.mipLevels, 3u);
  EXPECT_EQ(img.faces[0].width, 5u);
  // Only the smallest level is now incomplete, yet the whole file is refused.
  data.pop_back();
  EXPECT_FALSE(Read(WithData(Header(s), data), &img, &err));
  DdsFields c;
  // 0x200 marks a cube map and 0xFC00 sets all six face bits.
  c.caps2 = 0x200 | 0xFC00;
  std::vector<uint8_t> faces(6 * 8, 0);
  // Faces follow each other at 8 bytes apiece, so this is the high byte of c0 in the sixth: c0
  // becomes 0xF800. The zero blocks of the other faces decode to opaque black.
  faces[5 * 8 + 1] = 0xF8;  // last face red
  ASSERT_TRUE(Read(WithData(Header(c), faces), &img, &err)) << err;
  EXPECT_TRUE(img.info.cube);
  ASSERT_EQ(img.faces.size(), 6u);
  EXPECT_EQ(Px(img.faces[5], 0, 0), 0xFF0000FFu);
  EXPECT_EQ(Px(img.faces[0], 0, 0), 0x000000FFu);
}

TEST(DdsReader, RefusesWhatTheBytesCannotHold) {
  struct Case {
    const char* what;
    DdsFields fields;
    size_t dataBytes;
    const char* message;
  };
  // Each case starts from the valid defaults, so what f changes is what the reader must object to.
  auto make = [](auto f) {
    DdsFields s;
    f(s);
    return s;
  };
  // The partial cube carries 48 bytes, enough for six faces, so its flags and not its length must
  // stop it. The huge size is one whose width times height would wrap to zero in 32 bits.
  Case cases[] = {
      {"data one byte short", DdsFields{}, 7, "shorter than its image data"},
      {"zero width", make([](DdsFields& s) { s.width = 0; }), 8, "bad image size"},
      {"huge size", make([](DdsFields& s) { s.width = s.height = 0x40000000; }), 8, "bad image size"},
      {"absurd mip count", make([](DdsFields& s) { s.mips = 200; }), 8, "more mip levels"},
      {"bad header size", make([](DdsFields& s) { s.headerSize = 4000; }), 8, "bad header size"},
      {"bad pixel format size", make([](DdsFields& s) { s.pfSize = 0; }), 8, "bad pixel format size"},
      {"unknown four-cc", make([](DdsFields& s) { s.fourCC = "ATI2"; }), 16, "unsupported compressed"},
      {"partial cube", make([](DdsFields& s) { s.caps2 = 0x200 | 0x400; }), 48, "all six faces"},
      {"volume", make([](DdsFields& s) { s.caps2 = 0x200000; }), 64, "volume"},
      {"bit count", make([](DdsFields& s) {
         s.pfFlags = 0x40;
         s.bits = 12;
         s.masks[0] = 0xF;
       }),
       64, "bad bit count"},
      {"mask wider than pixel", make([](DdsFields& s) {
         s.pfFlags = 0x40;
         s.bits = 16;
         s.masks[0] = 0xFF0000;
       }),
       64, "mask wider"},
      {"no format", make([](DdsFields& s) { s.pfFlags = 0; }), 64, "unsupported pixel format"},
  };
  for (const Case& c : cases) {
    DecodedImage img;
    std::string err;
    auto f = WithData(Header(c.fields), std::vector<uint8_t>(c.dataBytes, 0));
    EXPECT_FALSE(Read(f, &img, &err)) << c.what;
    // Checks the reason too; a file refused on other grounds would otherwise pass.
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
  }
  DecodedImage img;
  std::string err;
  auto h = Header(DdsFields{});
  // No bytes, a cut magic, the magic alone, and one byte less than a full header. The buffer
  // itself keeps all 128 bytes; only the stated length shrinks.
  for (size_t n : {size_t(0), size_t(3), size_t(4), size_t(127)}) {
    EXPECT_FALSE(ReadDds(h.data(), n, &img, &err)) << n;
  }
  // Eight data bytes are exactly what the default image needs, which leaves the damaged magic as
  // the reason to refuse.
  h[0] = 'X';
  EXPECT_FALSE(Read(WithData(h, std::vector<uint8_t>(8)), &img, &err));
}

}  // namespace
