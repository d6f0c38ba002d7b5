// Writes the textures the graphics code loads by fixed name: Textures/White.bmp, a plain
// white image (debug bounds, the default console backdrop), and Textures/ShadowDot.dds, the
// soft round blob shadow, black with an alpha that falls off from the centre, as an
// uncompressed A8R8G8B8 DDS, and Textures/ConsoleBack.png, the console's translucent dark
// backdrop, so its white text stays readable, and the HUD bar's two textures: Textures/NewBar.png,
// the fill (white, shaded toward its top and bottom rows, tinted by the bar's colour) and
// Textures/BarEdge.png, a light frame whose inside is transparent. Fixed content, no outside assets.
// Usage: MakeGraphicsData <data folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/ImageFile.h"

namespace {

constexpr unsigned kWhiteSize = 8;
constexpr unsigned kDotSize = 64;

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

bool WriteWhite(const std::string& path) {
  plat::Image img;
  img.width = img.height = kWhiteSize;
  img.rgba.assign(size_t(kWhiteSize) * kWhiteSize * 4, 255);
  return plat::SaveImageFile(path, plat::ImageFileFormat::Bmp, img);
}

// Dark blue, three-quarters opaque, a little lighter toward the bottom edge.
bool WriteConsoleBack(const std::string& path) {
  constexpr unsigned kSize = 32;
  plat::Image img;
  img.width = img.height = kSize;
  img.rgba.resize(size_t(kSize) * kSize * 4);
  for (unsigned y = 0; y < kSize; ++y) {
    for (unsigned x = 0; x < kSize; ++x) {
      uint8_t* p = &img.rgba[(size_t(y) * kSize + x) * 4];
      p[0] = uint8_t(8 + y / 2);
      p[1] = uint8_t(12 + y / 2);
      p[2] = uint8_t(40 + y);
      p[3] = 192;
    }
  }
  return plat::SaveImageFile(path, plat::ImageFileFormat::Png, img);
}

constexpr unsigned kBarWidth = 64;
constexpr unsigned kBarHeight = 16;

// White across its middle half, falling to three quarters toward the top and bottom rows, opaque.
bool WriteNewBar(const std::string& path) {
  plat::Image img;
  img.width = kBarWidth;
  img.height = kBarHeight;
  img.rgba.resize(size_t(kBarWidth) * kBarHeight * 4);
  const float half = (kBarHeight - 1) * 0.5f;
  for (unsigned y = 0; y < kBarHeight; ++y) {
    const float d = std::fabs(float(y) - half) / half;  // 0 in the middle, 1 at the edges
    const float shade = d <= 0.5f ? 1.0f : 1.0f - 0.5f * (d - 0.5f);
    const uint8_t c = uint8_t(std::lround(255.0f * shade));
    for (unsigned x = 0; x < kBarWidth; ++x) {
      uint8_t* p = &img.rgba[(size_t(y) * kBarWidth + x) * 4];
      p[0] = p[1] = p[2] = c;
      p[3] = 255;
    }
  }
  return plat::SaveImageFile(path, plat::ImageFileFormat::Png, img);
}

// A light grey frame three pixels wide, transparent inside: drawn over the whole bar, the frame
// stays in the margin around the background and the fill.
bool WriteBarEdge(const std::string& path) {
  constexpr unsigned kFrame = 3;
  plat::Image img;
  img.width = kBarWidth;
  img.height = kBarHeight;
  img.rgba.assign(size_t(kBarWidth) * kBarHeight * 4, 0);
  for (unsigned y = 0; y < kBarHeight; ++y) {
    for (unsigned x = 0; x < kBarWidth; ++x) {
      const unsigned edge = std::min(std::min(x, kBarWidth - 1 - x), std::min(y, kBarHeight - 1 - y));
      if (edge >= kFrame) continue;
      uint8_t* p = &img.rgba[(size_t(y) * kBarWidth + x) * 4];
      p[0] = p[1] = p[2] = 224;
      p[3] = 255;
    }
  }
  return plat::SaveImageFile(path, plat::ImageFileFormat::Png, img);
}

bool WriteShadowDot(const std::string& path) {
  std::vector<uint8_t> f;
  Put32(f, 0x20534444);                      // "DDS "
  Put32(f, 124);                             // header size
  Put32(f, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
  Put32(f, kDotSize);                        // height
  Put32(f, kDotSize);                        // width
  Put32(f, kDotSize * 4);                    // pitch
  Put32(f, 0);                               // depth
  Put32(f, 0);                               // mip levels
  for (int i = 0; i < 11; ++i) Put32(f, 0);
  Put32(f, 32);          // pixel format size
  Put32(f, 0x40 | 0x1);  // RGB with alpha
  Put32(f, 0);           // no four-cc
  Put32(f, 32);          // bits per pixel
  Put32(f, 0x00FF0000);
  Put32(f, 0x0000FF00);
  Put32(f, 0x000000FF);
  Put32(f, 0xFF000000);
  Put32(f, 0x1000);  // a texture
  for (int i = 0; i < 4; ++i) Put32(f, 0);
  const float c = (kDotSize - 1) * 0.5f;
  for (unsigned y = 0; y < kDotSize; ++y) {
    for (unsigned x = 0; x < kDotSize; ++x) {
      float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c)) / c;
      float a = d >= 1 ? 0.0f : (1 - d * d);
      f.push_back(0);  // blue
      f.push_back(0);  // green
      f.push_back(0);  // red
      f.push_back(uint8_t(std::lround(a * 200.0f)));
    }
  }
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  bool ok = std::fwrite(f.data(), 1, f.size(), out) == f.size();
  return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeGraphicsData <data folder>\n");
    return 2;
  }
  std::string dir = std::string(argv[1]) + "/Textures";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!WriteWhite(dir + "/White.bmp") || !WriteShadowDot(dir + "/ShadowDot.dds") ||
      !WriteConsoleBack(dir + "/ConsoleBack.png") || !WriteNewBar(dir + "/NewBar.png") ||
      !WriteBarEdge(dir + "/BarEdge.png")) {
    std::fprintf(stderr, "MakeGraphicsData: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
