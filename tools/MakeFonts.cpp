// Writes the overlay font: Fonts/DejaVuSans.png, a 512 x 512 texture of 16 x 16 cells of 32 x 32
// pixels, white with the glyph coverage in alpha (cell n holds character n + 32, left-aligned),
// and Fonts/DejaVuSans.dat, the width file of 256 two-byte records whose first byte is the
// glyph's advance in pixels. Rendered from Debian's DejaVu Sans with stb_truetype.
// Usage: MakeFonts <data folder> [font file] [name]; the name (default DejaVuSans) names both
// files, so a second font (DejaVuSansBold) comes from the bold face.
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx/ImageFile.h"

namespace {

constexpr int kCell = 32;
constexpr int kSize = kCell * 16;
constexpr int kGlyphs = 256;
constexpr float kPixelHeight = 26.0f;
constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool ReadAll(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !out.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: MakeFonts <data folder> [font file] [name]\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/Fonts";
  const std::string fontPath = argc > 2 ? argv[2] : kDefaultFont;
  const std::string name = argc > 3 ? argv[3] : "DejaVuSans";
  std::vector<unsigned char> ttf;
  stbtt_fontinfo font;
  if (!ReadAll(fontPath, ttf) || !stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
    std::fprintf(stderr, "MakeFonts: cannot read font %s\n", fontPath.c_str());
    return 1;
  }
  const float scale = stbtt_ScaleForPixelHeight(&font, kPixelHeight);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
  const int baseline = int(std::lround(float(ascent) * scale)) + 2;

  plat::Image image;
  image.width = image.height = kSize;
  image.rgba.assign(size_t(kSize) * kSize * 4, 0);
  for (size_t i = 0; i < image.rgba.size(); i += 4) image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] = 255;
  std::vector<uint8_t> widths(size_t(kGlyphs) * 2, 0);
  std::vector<unsigned char> glyph(size_t(kCell) * kCell);

  // Characters 32 to 126; the rest of the grid stays empty with no advance.
  for (int n = 0; n + 32 < 127; ++n) {
    const int code = n + 32;
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&font, code, &advance, &bearing);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&font, code, scale, scale, &x0, &y0, &x1, &y1);
    // One pixel of room on the left so no glyph is cut at the cell edge.
    const int left = std::max(0, x0 + 1);
    const int width = std::min(x1 - x0, kCell - left);
    const int top = baseline + y0;
    const int px = int(std::lround(float(advance) * scale)) + 1;
    widths[size_t(n) * 2] = uint8_t(std::clamp(std::max(px, left + width), 1, kCell));
    if (width <= 0 || y1 <= y0) continue;
    std::fill(glyph.begin(), glyph.end(), 0);
    stbtt_MakeCodepointBitmap(&font, glyph.data(), width, std::min(y1 - y0, kCell), kCell, scale, scale, code);
    const int cellX = (n % 16) * kCell, cellY = (n / 16) * kCell;
    for (int y = 0; y < std::min(y1 - y0, kCell); ++y) {
      const int ty = top + y;
      if (ty < 0 || ty >= kCell) continue;
      for (int x = 0; x < width; ++x) {
        const size_t at = (size_t(cellY + ty) * kSize + size_t(cellX + left + x)) * 4;
        image.rgba[at + 3] = glyph[size_t(y) * kCell + size_t(x)];
      }
    }
  }

  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!plat::SaveImageFile(folder + "/" + name + ".png", plat::ImageFileFormat::Png, image)) {
    std::fprintf(stderr, "MakeFonts: cannot write %s/%s.png\n", folder.c_str(), name.c_str());
    return 1;
  }
  std::ofstream out(folder + "/" + name + ".dat", std::ios::binary);
  out.write(reinterpret_cast<const char*>(widths.data()), std::streamsize(widths.size()));
  if (!out) {
    std::fprintf(stderr, "MakeFonts: cannot write %s/%s.dat\n", folder.c_str(), name.c_str());
    return 1;
  }
  return 0;
}
