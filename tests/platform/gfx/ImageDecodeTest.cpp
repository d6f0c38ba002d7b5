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
      // stb_image hands back pixels and a 0 x 0 size for this one.
      {"PNM size without digits", std::string("P5 \x80\xf0" "2 25$\n\x10\x80\xf0@"), "no image size"},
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
