#pragma once
// The offline generator of the terrain's information texture: from a height image and a small
// settings file, three weights per pixel that add up to 255 (byte 0 steep or banded ground, byte 1
// a noise-chosen share of the rest, byte 2 the remainder), written as a 24-bit BMP.
#include <cstdint>
#include <string>

namespace plat {
struct Image;
}

namespace DREV {

class Stream;

class TerraTex {
 public:
  // Fills settings from a "serializable" element; a file that cannot be read keeps them.
  bool LoadSettings(const std::string& fileName);
  void Serialize(Stream& stream);
  // Reads HeightMap scaled to MapSize x MapSize and writes OutputFilename; false (and logged)
  // when the image cannot be read or the file written.
  bool GenerateMap();
  // The weights of an image already scaled to MapSize x MapSize (RGBA; byte 0 of the result is
  // blue, so rgba[2] holds it); out is the same size, or empty for an image that is not square.
  void GenerateWeights(const plat::Image& heights, plat::Image& out) const;
  // Normalises (slope, g, d), turns the slope into the steepness weight and splits the rest.
  static void SplitWeights(float& slope, float& g, float& d);

  std::string OutputFilename;
  int32_t MapSize = 512;
  std::string HeightMap;
  std::string Output;
  int32_t Option = 0;
  float WaterPlane = 0;
  float MiddlePlane = 0;
  float HighPlane = 0;
  float ScaleFactor = 0;
  float NoiseFrequency = 0;
  float NoisePersis = 0;
};

}  // namespace DREV
