// The table of real generators, and the stand-in picture.
#include "tools/art/ArtGenerators.h"

#include <cstdint>
#include <string>

#include "tools/art/StandIns.h"

namespace drevtools::art {

namespace {

struct ModelEntry {
  std::string_view file;
  ModelBuilder build;
};
struct PictureEntry {
  std::string_view file;
  PictureBuilder paint;
};

// Filled as the real generators land.
constexpr ModelEntry kBuilders[] = {{"", nullptr}};
constexpr PictureEntry kPainters[] = {{"", nullptr}};

uint32_t Hash(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ uint8_t(c)) * 16777619u;
  return h;
}

}  // namespace

ModelBuilder FindBuilder(std::string_view file) {
  for (const ModelEntry& e : kBuilders)
    if (e.build && e.file == file) return e.build;
  return nullptr;
}

PictureBuilder FindPicture(std::string_view file) {
  for (const PictureEntry& e : kPainters)
    if (e.paint && e.file == file) return e.paint;
  return nullptr;
}

ArtModel BuildModel(const ModelSpec& row) {
  const ModelBuilder build = FindBuilder(row.file);
  return build ? build(row) : StandIn(row);
}

plat::Image BuildPicture(const PictureSpec& pic) {
  const PictureBuilder paint = FindPicture(pic.file);
  return paint ? paint(pic) : StandInPicture(pic);
}

plat::Image StandInPicture(const PictureSpec& pic) {
  plat::Image img;
  img.width = unsigned(pic.width), img.height = unsigned(pic.height);
  img.rgba.resize(size_t(pic.width) * size_t(pic.height) * 4);
  const uint32_t h = Hash(pic.file);
  const float r = float(h & 255) / 255, g = float((h >> 8) & 255) / 255, b = float((h >> 16) & 255) / 255;
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      const bool frame = x < 3 || y < 3 || x >= pic.width - 3 || y >= pic.height - 3;
      const float t = 0.5f + 0.5f * float(y) / float(pic.height);
      uint8_t* p = &img.rgba[(size_t(y) * size_t(pic.width) + size_t(x)) * 4];
      p[0] = uint8_t(frame ? 20 : 255 * r * t);
      p[1] = uint8_t(frame ? 20 : 255 * g * t);
      p[2] = uint8_t(frame ? 20 : 255 * b * t);
      p[3] = 255;
    }
  return img;
}

}  // namespace drevtools::art
