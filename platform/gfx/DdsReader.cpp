// Our DDS reader: header checks, level size arithmetic, mask and block decoding.
#include "DdsReader.h"

#include <cstring>

namespace plat {

namespace {

constexpr size_t kHeaderEnd = 128;  // magic + 124-byte header
constexpr uint32_t kFlagMipCount = 0x20000;
constexpr uint32_t kPfAlphaPixels = 0x1, kPfAlpha = 0x2, kPfFourCC = 0x4, kPfRgb = 0x40, kPfLuminance = 0x20000;
constexpr uint32_t kCaps2Cube = 0x200, kCaps2AllFaces = 0xFC00, kCaps2Volume = 0x200000;

// Assembles the value byte by byte, lowest first, so the result depends on neither the host's byte
// order nor the pointer's alignment.
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Packs the first character into the lowest byte, the same order U32 reads, so the two compare
// directly.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

enum class Kind { Dxt1, Dxt3, Dxt5, Masked };

// How the pixels are stored. The block kinds need only kind; the other fields describe masked
// pixels.
struct Layout {
  Kind kind = Kind::Masked;
  unsigned bytesPerPixel = 0;  // masked formats
  uint32_t masks[4] = {};      // r, g, b, a
  bool luminance = false;
};

// Blocks cover 4x4 pixels and partial ones count in full: a 5x5 Dxt1 level takes 2 * 2 * 8 = 32
// bytes, and a 1x1 level still takes 8.
uint64_t LevelBytes(const Layout& l, unsigned w, unsigned h) {
  switch (l.kind) {
    case Kind::Dxt1: return uint64_t((w + 3) / 4) * ((h + 3) / 4) * 8;
    case Kind::Dxt3:
    case Kind::Dxt5: return uint64_t((w + 3) / 4) * ((h + 3) / 4) * 16;
    case Kind::Masked: return uint64_t(w) * h * l.bytesPerPixel;
  }
  return 0;
}

// Extracts the bits of a mask and scales them to 0..255.
uint8_t Channel(uint32_t pixel, uint32_t mask, uint8_t missing) {
  // Besides supplying the default, this keeps a zero mask away from the shift loop, which needs a
  // set bit to stop.
  if (mask == 0) return missing;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  uint32_t max = mask >> shift;
  uint32_t v = (pixel & mask) >> shift;
  // Rounds to nearest: mask 0xF800 has max 31, so a value of 16 becomes (4080 + 15) / 31 = 132.
  // The product is 64-bit because a 32-bit wide mask would overflow it.
  return uint8_t((uint64_t(v) * 255 + max / 2) / max);
}

// Repeats the top bits in the low ones so the full range is reached: 31 becomes 248 | 7 = 255, and
// 0 stays 0.
void Expand565(uint16_t c, uint8_t out[3]) {
  uint8_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  out[0] = uint8_t((r << 3) | (r >> 2));
  out[1] = uint8_t((g << 2) | (g >> 4));
  out[2] = uint8_t((b << 3) | (b >> 2));
}

// Colour part of a block into 16 RGBA pixels; alpha set to 255 or 0 for the transparent entry.
void DecodeColorBlock(const uint8_t* b, bool allowTransparent, uint8_t px[16][4]) {
  uint16_t c0 = U16(b), c1 = U16(b + 2);
  uint8_t pal[4][4];
  Expand565(c0, pal[0]);
  Expand565(c1, pal[1]);
  pal[0][3] = pal[1][3] = 255;
  // The order of the two stored colours selects the palette: c0 above c1 gives two blends at
  // thirds, otherwise one midpoint and a transparent black. Dxt3 and Dxt5 carry their own alpha,
  // so they use the four-colour form whatever the order.
  if (c0 > c1 || !allowTransparent) {
    for (int k = 0; k < 3; ++k) {
      pal[2][k] = uint8_t((2 * pal[0][k] + pal[1][k] + 1) / 3);
      pal[3][k] = uint8_t((pal[0][k] + 2 * pal[1][k] + 1) / 3);
    }
    pal[2][3] = pal[3][3] = 255;
  } else {
    for (int k = 0; k < 3; ++k) pal[2][k] = uint8_t((pal[0][k] + pal[1][k]) / 2);
    pal[2][3] = 255;
    pal[3][0] = pal[3][1] = pal[3][2] = pal[3][3] = 0;
  }
  // Two bits per pixel, lowest first and row by row: a low byte of 0xE4 gives the first four
  // pixels entries 0, 1, 2 and 3.
  uint32_t bits = U32(b + 4);
  for (int i = 0; i < 16; ++i) std::memcpy(px[i], pal[(bits >> (2 * i)) & 3], 4);
}

void DecodeBlock(Kind kind, const uint8_t* b, uint8_t px[16][4]) {
  if (kind == Kind::Dxt1) {
    DecodeColorBlock(b, true, px);
    return;
  }
  // The 16-byte blocks hold alpha in the first half and colour in the second. Colour goes first
  // because it writes 255 into each alpha, which the code below then replaces.
  DecodeColorBlock(b + 8, false, px);
  if (kind == Kind::Dxt3) {
    for (int i = 0; i < 16; ++i) {
      uint8_t nib = (b[i / 2] >> ((i & 1) * 4)) & 0xF;
      // Multiplying by 17 spreads 0..15 evenly over 0..255: 8 becomes 136 and 15 becomes 255.
      px[i][3] = uint8_t(nib * 17);
    }
    return;
  }
  uint8_t a[8];
  a[0] = b[0];
  a[1] = b[1];
  // The order of the end values selects the table: six blends between them, or four blends plus
  // fixed 0 and 255. With ends 255 and 0, the first of six is (6 * 255 + 3) / 7 = 219.
  if (a[0] > a[1]) {
    for (int k = 1; k <= 6; ++k) a[1 + k] = uint8_t(((7 - k) * a[0] + k * a[1] + 3) / 7);
  } else {
    for (int k = 1; k <= 4; ++k) a[1 + k] = uint8_t(((5 - k) * a[0] + k * a[1] + 2) / 5);
    a[6] = 0;
    a[7] = 255;
  }
  // The 3-bit indices cross byte borders (pixel 2 uses bits 6 to 8), so all 48 bits are gathered
  // into one integer first.
  uint64_t bits = 0;
  for (int k = 0; k < 6; ++k) bits |= uint64_t(b[2 + k]) << (8 * k);
  for (int i = 0; i < 16; ++i) px[i][3] = a[(bits >> (3 * i)) & 7];
}

// Decodes one level into tightly packed RGBA. The caller must have checked that src holds
// LevelBytes for this size, since nothing is checked here.
void DecodeLevel(const Layout& l, const uint8_t* src, unsigned w, unsigned h, Image* img) {
  img->width = w;
  img->height = h;
  img->rgba.assign(size_t(w) * h * 4, 0);
  if (l.kind == Kind::Masked) {
    for (size_t i = 0, n = size_t(w) * h; i < n; ++i) {
      uint32_t p = 0;
      for (unsigned k = 0; k < l.bytesPerPixel; ++k) p |= uint32_t(src[i * l.bytesPerPixel + k]) << (8 * k);
      uint8_t* o = &img->rgba[i * 4];
      if (l.luminance) {
        o[0] = o[1] = o[2] = Channel(p, l.masks[0], 0);
      } else {
        o[0] = Channel(p, l.masks[0], 0);
        o[1] = Channel(p, l.masks[1], 0);
        o[2] = Channel(p, l.masks[2], 0);
      }
      // A pixel format without an alpha mask comes out opaque, while a missing colour channel
      // reads as 0.
      o[3] = Channel(p, l.masks[3], 255);
    }
    return;
  }
  unsigned bw = (w + 3) / 4, bh = (h + 3) / 4;
  size_t blockSize = l.kind == Kind::Dxt1 ? 8 : 16;
  uint8_t px[16][4];
  for (unsigned by = 0; by < bh; ++by)
    for (unsigned bx = 0; bx < bw; ++bx) {
      DecodeBlock(l.kind, src + (size_t(by) * bw + bx) * blockSize, px);
      for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x) {
          unsigned X = bx * 4 + x, Y = by * 4 + y;
          // Blocks at the right and bottom edges can reach past the image: at width 5 the second
          // block supplies only column 4, and its other three are dropped.
          if (X < w && Y < h) std::memcpy(&img->rgba[(size_t(Y) * w + X) * 4], px[y * 4 + x], 4);
        }
    }
}

// Returns false so a check can report and leave in one statement; a null error just drops the
// text.
bool Fail(std::string* error, const char* why) {
  if (error) *error = std::string("DDS: ") + why;
  return false;
}

}  // namespace

// Checks the whole header and the data size before filling out, so a failed read leaves it empty.
// out itself must not be null.
bool ReadDds(const uint8_t* data, size_t size, DecodedImage* out, std::string* error) {
  *out = DecodedImage{};
  // Has to come first: the header reads below rely on 128 bytes being present, and the later size
  // - kHeaderEnd would wrap on a smaller size.
  if (!data || size < kHeaderEnd) return Fail(error, "file shorter than its header");
  if (std::memcmp(data, "DDS ", 4) != 0) return Fail(error, "not a DDS file");
  const uint8_t* h = data + 4;
  if (U32(h + 0) != 124) return Fail(error, "bad header size");
  if (U32(h + 72) != 32) return Fail(error, "bad pixel format size");
  uint32_t flags = U32(h + 4);
  unsigned height = U32(h + 8), width = U32(h + 12);
  uint32_t mipCount = (flags & kFlagMipCount) ? U32(h + 24) : 1;
  uint32_t pfFlags = U32(h + 76), fourCC = U32(h + 80), bitCount = U32(h + 84);
  uint32_t caps2 = U32(h + 108);
  if (width == 0 || height == 0 || width > kDdsMaxEdge || height > kDdsMaxEdge) return Fail(error, "bad image size");
  if (caps2 & kCaps2Volume) return Fail(error, "volume textures are not supported");
  if (mipCount == 0) mipCount = 1;
  // Counts the halvings of the longer edge down to 1: 256x64 allows 9 levels. The limit also keeps
  // the shifts by level number below 32.
  unsigned maxLevels = 1;
  for (unsigned e = width > height ? width : height; e > 1; e >>= 1) ++maxLevels;
  if (mipCount > maxLevels) return Fail(error, "more mip levels than the size allows");

  Layout l;
  if (pfFlags & kPfFourCC) {
    if (fourCC == FourCC('D', 'X', 'T', '1'))
      l.kind = Kind::Dxt1;
    else if (fourCC == FourCC('D', 'X', 'T', '3'))
      l.kind = Kind::Dxt3;
    else if (fourCC == FourCC('D', 'X', 'T', '5'))
      l.kind = Kind::Dxt5;
    else
      return Fail(error, "unsupported compressed format");
  } else if (pfFlags & (kPfRgb | kPfLuminance | kPfAlpha)) {
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return Fail(error, "bad bit count");
    l.kind = Kind::Masked;
    l.bytesPerPixel = bitCount / 8;
    l.luminance = (pfFlags & kPfLuminance) != 0;
    l.masks[0] = U32(h + 88);
    l.masks[1] = U32(h + 92);
    l.masks[2] = U32(h + 96);
    // Without an alpha flag the stored mask is ignored, and zero makes Channel return 255.
    l.masks[3] = (pfFlags & (kPfAlphaPixels | kPfAlpha)) ? U32(h + 100) : 0;
    // Built in 64 bits; 16 bits per pixel gives 0xFFFF, and a mask bit above that could not match
    // any stored data.
    uint64_t limit = bitCount == 32 ? 0xFFFFFFFFull : ((1ull << bitCount) - 1);
    for (uint32_t m : l.masks)
      if (m > limit) return Fail(error, "channel mask wider than the pixel");
    if (!l.masks[0] && !l.masks[1] && !l.masks[2] && !l.masks[3]) return Fail(error, "no channel masks");
  } else {
    return Fail(error, "unsupported pixel format");
  }

  bool cube = (caps2 & kCaps2Cube) != 0;
  if (cube && (caps2 & kCaps2AllFaces) != kCaps2AllFaces) return Fail(error, "cube map without all six faces");
  if (cube && width != height) return Fail(error, "cube map faces are not square");
  unsigned faces = cube ? 6 : 1;

  // Each face stores its full mip chain before the next begins, so this sum is also the step
  // between faces. A 4x4 Dxt1 face with three levels takes 8 + 8 + 8 = 24 bytes, a cube 144.
  uint64_t faceBytes = 0;
  for (unsigned i = 0; i < mipCount; ++i) {
    unsigned w = width >> i ? width >> i : 1, hh = height >> i ? height >> i : 1;
    faceBytes += LevelBytes(l, w, hh);
  }
  uint64_t need = faceBytes * faces;
  if (need > size - kHeaderEnd) return Fail(error, "file shorter than its image data");

  out->info.width = width;
  out->info.height = height;
  out->info.mipLevels = mipCount;
  out->info.cube = cube;
  out->faces.resize(faces);
  // Only the largest level of each face is decoded; the smaller ones matter just for reaching the
  // next face.
  for (unsigned f = 0; f < faces; ++f) DecodeLevel(l, data + kHeaderEnd + faceBytes * f, width, height, &out->faces[f]);
  return true;
}

}  // namespace plat
