// The table of real generators, and the stand-in picture.
#include "tools/art/ArtGenerators.h"

#include <cstdint>
#include <string>

#include "tools/art/StandIns.h"
#include "tools/art/Zorblins.h"

namespace drevtools::art {

namespace {

// FNV-1a over the bytes: XOR first, then multiply, with unsigned arithmetic wrapping at 32 bits.
// The cast to uint8_t keeps a char above 127 from sign-extending into the high bits where char is
// signed, so a name hashes alike on every platform.
uint32_t Hash(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ uint8_t(c)) * 16777619u;
  return h;
}

}  // namespace

// The first match wins, so the order is part of the rules: a DistanceMap row is taken before the
// PathSet test, whatever its kind. TrapBuilder and PropBuilder choose a function themselves, and
// whatever they return is passed on as it is.
ModelBuilder FindBuilder(const ModelRow& row) {
  if (row.group == "Zorblin") return BuildZorblin;
  if (row.group == "DistanceMap") return BuildDistanceMap;
  if (row.kind == FileKind::PathSet) return BuildPathSet;
  if (row.group == "Tower") return BuildTower;
  if (row.group == "Hand") return BuildHand;
  if (row.group == "Trap") return TrapBuilder(row.file);
  if (row.group == "Wall") return BuildWall;
  // Chunks are known by their folder, not by their group, and only after the groups above have had
  // their turn.
  if (row.file.starts_with("Models/Chunks/")) return BuildChunk;
  if (row.group == "Prop" || row.group == "Doodad") return PropBuilder(row);
  return nullptr;
}

PictureBuilder FindPicture(const PictureRow& pic) {
  if (pic.group == "ZorblinSkin") return PaintZorblinSkin;
  if (pic.group == "ConceptArt") return PaintZorblinArt;
  if (pic.group == "ZorblinIcon") return PaintZorblinIcons;
  if (pic.file == "Textures/Art/Tower.png") return PaintTowerAtlas;
  if (pic.file == "Textures/Art/Hand.png") return PaintHandAtlas;
  if (pic.file == "Textures/Art/Traps.png") return PaintTrapAtlas;
  if (pic.file == "Textures/Art/Props.png") return PaintPropAtlas;
  if (pic.file == "Textures/Art/Doodads.png") return PaintDoodadAtlas;
  if (pic.file == "Textures/Art/Glow.png") return PaintGlow;
  if (pic.file == "Textures/Art/Mist.png") return PaintMist;
  if (pic.group == "TrapIcon") return PaintTrapIcon;
  if (pic.group == "StatusIcon") return PaintStatusIcon;
  if (pic.file == "Textures/Art/Wall.png") return PaintWallAtlas;
  return nullptr;
}

ArtModel BuildModel(const ModelRow& row) {
  const ModelBuilder build = FindBuilder(row);
  return build ? build(row) : StandIn(row);
}

plat::Image BuildPicture(const PictureRow& pic) {
  const PictureBuilder paint = FindPicture(pic);
  return paint ? paint(pic) : StandInPicture(pic);
}

plat::Image StandInPicture(const PictureRow& pic) {
  plat::Image img;
  img.width = unsigned(pic.width), img.height = unsigned(pic.height);
  img.rgba.resize(size_t(pic.width) * size_t(pic.height) * 4);
  // The low three bytes of the hash become red, green and blue, so a file keeps its colour from
  // run to run.
  const uint32_t h = Hash(pic.file);
  const float r = float(h & 255) / 255, g = float((h >> 8) & 255) / 255, b = float((h >> 16) & 255) / 255;
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      const bool frame = x < 3 || y < 3 || x >= pic.width - 3 || y >= pic.height - 3;
      // Brightness climbs from half at the top to just under full at the bottom: with a height of
      // 4 the rows get 0.5, 0.625, 0.75 and 0.875.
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
