// Image files whose headers the decoder cannot honour: found by fuzzing the image loader path.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/ImageFile.h"

using namespace plat;

namespace {

// An uncompressed 24-bit TGA header declaring w x h, followed by only a few pixel bytes.
std::string TgaHeader(unsigned w, unsigned h) {
  std::string s(18, '\0');
  s[2] = 2;
  s[12] = char(w & 0xFF);
  s[13] = char(w >> 8);
  s[14] = char(h & 0xFF);
  s[15] = char(h >> 8);
  s[16] = 24;
  return s + "\x11\x22\x33";
}

}  // namespace

TEST(ImageDecode, HeadersWithoutAUsableSizeAreRefused) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      // stb_image would hand back pixels and a 0 x 0 size for this one; it is not a kind we read.
      {"PNM size without digits",
       std::string("P5 \x80\xf0"
                   "2 25$\n\x10\x80\xf0@"),
       "unsupported image format"},
      // A few bytes claiming 1.5 GB of pixels, all but three missing.
      {"TGA far larger than its bytes", TgaHeader(17470, 21316), "image too large: 17470 x 21316"},
      {"TGA edge over the limit", TgaHeader(16385, 1), "image too large: 16385 x 1"},
      {"TGA pixel count over the limit", TgaHeader(4097, 4096), "image too large: 4097 x 4096"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage img;
    std::string error;
    EXPECT_FALSE(DecodeImage(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &img, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(img.faces.empty());
  }
  // A small file of the same kind still decodes.
  std::string small = TgaHeader(1, 1);
  DecodedImage img;
  std::string error;
  ASSERT_TRUE(DecodeImage(reinterpret_cast<const uint8_t*>(small.data()), small.size(), &img, &error)) << error;
  EXPECT_EQ(img.faces[0].width, 1u);
  EXPECT_EQ(img.faces[0].rgba.size(), 4u);
}

namespace {

// A PNG signature and header chunk declaring 1 x 1 at the given bit depth (no image data).
std::string PngHeader(uint8_t depth) {
  std::string s("\x89PNG\r\n\x1a\n", 8);
  s += std::string("\0\0\0\x0d", 4) + "IHDR" + std::string("\0\0\0\x01\0\0\0\x01", 8);
  s += char(depth);
  s += std::string("\x02\0\0\0", 4) + std::string(4, '\0');
  return s;
}

}  // namespace

// Only the kinds the game ships reach the decoder; 16-bit images (whose conversion in the
// system decoder reads past its buffer) and other kinds it would sniff are refused first.
TEST(ImageDecode, OnlyShippedEightBitKindsReachTheDecoder) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"16-bit PGM", std::string("P5 2 2 65535\n") + std::string(8, '\x7f'), "unsupported image format"},
      {"16-bit PPM", std::string("P6 1 1 65535\n") + std::string(6, '\x7f'), "unsupported image format"},
      {"8-bit PGM", std::string("P5 2 2 255\n") + "\x10\x80\xF0\x40", "unsupported image format"},
      {"GIF", std::string("GIF89a\x01\0\x01\0\0\0\0", 13), "unsupported image format"},
      {"PSD", std::string("8BPS\0\x01", 6) + std::string(20, '\0'), "unsupported image format"},
      {"HDR", std::string("#?RADIANCE\n\n-Y 1 +X 1\n") + "\x02\x02\x00\x01", "unsupported image format"},
      {"16-bit PNG", PngHeader(16), "16 bits per channel"},
      {"empty", std::string(), "empty image file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage img;
    std::string error;
    EXPECT_FALSE(DecodeImage(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &img, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(img.faces.empty());
  }
  // The shipped kinds still decode: an 8-bit PNG, a BMP and a TGA, written by our own writers.
  Image src;
  src.width = 2;
  src.height = 1;
  src.rgba = {10, 20, 30, 255, 40, 50, 60, 255};
  for (ImageFileFormat f : {ImageFileFormat::Png, ImageFileFormat::Bmp}) {
    std::string path = ::testing::TempDir() + "drev_decode_kind" + (f == ImageFileFormat::Png ? ".png" : ".bmp");
    ASSERT_TRUE(SaveImageFile(path, f, src));
    DecodedImage img;
    std::string error;
    EXPECT_TRUE(LoadImageFile(path, &img, &error)) << error;
  }
}
