/*
 * Turns a height image into a texture holding three ground weights per pixel, steered by height
 * planes and noise settings. GenerateMap scales the image to a square of MapSize, GenerateWeights
 * works out each pixel, and the result is saved as a BMP. Within a pixel, SplitWeights balances
 * slope against noise, and the height bands may then raise the first weight before all three
 * become bytes. The planes and ScaleFactor start at 0, so settings have to be loaded or filled in
 * before generating.
 */
#include "graphics/terrain/TerraTex.h"

#include <algorithm>
#include <cmath>

#include "DREV/base/Assert.h"
#include "DREV/base/Files.h"
#include "DREV/console/Console.h"
#include "DREV/math/ValueNoise.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"
#include "platform/gfx/ImageFile.h"

namespace DREV {

namespace {

constexpr int kSettingsRecord = 11;
// Images larger than this on a side are refused rather than allocated.
constexpr int32_t kMaxMapSize = 4096;

// a / b, or 0 where the settings make the divisor 0.
float SafeDivide(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

}  // namespace

bool TerraTex::LoadSettings(const std::string& fileName) {
  if (!FileExists(fileName)) {
    Console::Instance().Log("TerraTex: cannot read settings " + fileName, LOG_ERROR);
    return false;
  }
  // Parsing goes into a copy that starts from the present settings, so a file that fails halfway
  // leaves this object as it was.
  TerraTex read = *this;
  XMLLoader loader(fileName);
  bool ok = false;
  if (loader.IsValid() && loader.StartElement("serializable", nullptr, false, kSettingsRecord, &read)) {
    read.Serialize(loader);
    loader.EndElement("serializable", false);
    ok = loader.IsValid();
  }
  loader.Close();
  if (!ok) {
    Console::Instance().Log("TerraTex: settings " + fileName + " do not parse", LOG_ERROR);
    return false;
  }
  *this = read;
  return true;
}

void TerraTex::Serialize(Stream& s) {
  SerializeLeaf(s, "OutputFilename", OutputFilename);
  SerializeLeaf(s, "MapSize", MapSize);
  SerializeLeaf(s, "HeightMap", HeightMap);
  SerializeLeaf(s, "Output", Output);
  SerializeLeaf(s, "Option", Option);
  SerializeLeaf(s, "WaterPlane", WaterPlane);
  SerializeLeaf(s, "MiddlePlane", MiddlePlane);
  SerializeLeaf(s, "HighPlane", HighPlane);
  SerializeLeaf(s, "ScaleFactor", ScaleFactor);
  SerializeLeaf(s, "NoiseFrequency", NoiseFrequency);
  SerializeLeaf(s, "NoisePersis", NoisePersis);
}

// The three results add up to 1. For 0.5, 0.3, 0.2 the ratio g / (d + g) is 0.6 and q is 0.75; t
// is 0.5, so s becomes 0.25 and the remaining 0.75 splits into g 0.5625 and d 0.1875. If the
// inputs add up to 0, everything goes to d.
void TerraTex::SplitWeights(float& s, float& g, float& d) {
  const float n = SafeDivide(1.0f, s + g + d);
  s *= n;
  g *= n;
  d *= n;
  const float ratio = SafeDivide(g, d + g);
  // Shares of 0.3 and below give g nothing and 0.7 and above give it everything; the factor 2.5
  // stretches the 0.4 between them over 0 to 1.
  const float q = ratio >= 0.7f ? 1.0f : (ratio <= 0.3f ? 0.0f : (ratio - 0.3f) * 2.5f);
  const float t = 3 * s * s - 2 * s * s * s;
  const float rest = 1 - t * t;
  s = t * t;
  g = q * rest;
  d = rest - q * rest;
}

void TerraTex::GenerateWeights(const plat::Image& heights, plat::Image& out) const {
  const int S = int(heights.width);
  out.width = out.height = 0;
  out.rgba.clear();
  if (heights.width != heights.height || heights.rgba.size() != size_t(S) * size_t(S) * 4) return;
  out.width = out.height = unsigned(S);
  out.rgba.assign(size_t(S) * size_t(S) * 4, 255);
  const float h = (MiddlePlane - WaterPlane) * 0.5f;
  const float low = WaterPlane + 0.25f * h;
  // low and floorPlane lie exactly h apart, so (low - a) / h below runs from 0 to 1 between them.
  // With WaterPlane 10 and MiddlePlane 18, h is 4, low 11 and floorPlane 7; a height of 9 gives
  // 0.5.
  const float floorPlane = WaterPlane - 0.75f * h;
  const float range = HighPlane - MiddlePlane;
  float total = ValueNoise::PersistenceTotal(NoisePersis);
  // A persistence whose total is not finite or almost 0 would blow up the noise scale k, so the
  // noise is then left undivided.
  if (!std::isfinite(total) || std::fabs(total) < 1e-6f) total = 1.0f;
  const float k = 1.3f / total;
  // Heights come from the blue channel alone, and ScaleFactor brings them into the units of the
  // planes.
  auto v = [&](int r, int c) { return float(heights.rgba[(size_t(r) * size_t(S) + size_t(c)) * 4 + 2]) * ScaleFactor; };
  for (int r = 0; r < S; ++r) {
    for (int c = 0; c < S; ++c) {
      uint8_t* px = &out.rgba[(size_t(r) * size_t(S) + size_t(c)) * 4];
      const float a = v(r, c);
      // Beyond the bands the first weight takes the whole pixel, so noise and slope need not be
      // worked out.
      if (a > HighPlane || a < floorPlane) {
        px[2] = 255;  // blue: byte 0
        px[1] = 0;
        px[0] = 0;
        continue;
      }
      float g = ValueNoise::FractalSum2D(NoisePersis, NoiseFrequency, float(S), float(c), float(r)) * k + 0.5f;
      float d = 1 - g;
      float J = 0;
      if (c > 0) {
        J = std::fabs(a - v(r, c - 1));
        if (r < S - 1) J += 0.5f * std::fabs(a - v(r + 1, c - 1));
      }
      if (r > 0) {
        J += std::fabs(v(r - 1, c));
        if (c < S - 1) J += 0.5f * std::fabs(a - v(r - 1, c + 1));
      }
      if (c < S - 1) J += std::fabs(v(r, c + 1));
      if (r < S - 1) J += std::fabs(v(r + 1, c));
      float slope = SafeDivide(J, HighPlane);
      SplitWeights(slope, g, d);
      float e = 0;
      if (a < low)
        e = SafeDivide(low - a, h);
      else if (a > MiddlePlane)
        e = SafeDivide(a - MiddlePlane, range);
      // Planes out of order can push a weight past 1; the three bytes still add up to 255.
      const float rock = std::clamp(std::max(slope, e), 0.0f, 1.0f);
      // Both casts round down and the last byte takes what is left, which keeps the sum at 255.
      // With rock 0.25 and g 0.5625 out of a total of 1, b0 is 63, share is about 0.42, b1 is 107
      // and the last byte 85.
      const int b0 = int(255 * rock);
      const float share = SafeDivide((1 - rock) * g, d + g + rock);
      const int b1 = std::clamp(int(255 * std::clamp(share, 0.0f, 1.0f)), 0, 255 - b0);
      px[2] = uint8_t(b0);
      px[1] = uint8_t(b1);
      px[0] = uint8_t(255 - b0 - b1);
    }
  }
}

bool TerraTex::GenerateMap() {
  if (MapSize <= 0 || MapSize > kMaxMapSize) {
    Console::Instance().Log(
        "TerraTex: MapSize " + std::to_string(MapSize) + " is not between 1 and " + std::to_string(kMaxMapSize),
        LOG_ERROR);
    return false;
  }
  plat::DecodedImage decoded;
  std::string error;
  if (!plat::LoadImageFile(HeightMap, &decoded, &error) || decoded.faces.empty()) {
    if (ReportAssert("SUCCEEDED(hr)", "TerraTex", 95, "Failed to load HeightData in TerraTex::GenerateMap()"))
      DebugBreak();
    Console::Instance().Log("TerraTex: cannot read height image " + HeightMap + ": " + error, LOG_ERROR);
    return false;
  }
  plat::Image heights;
  if (!plat::ResizeImage(decoded.faces[0], unsigned(MapSize), unsigned(MapSize), &heights)) {
    Console::Instance().Log("TerraTex: cannot scale " + HeightMap, LOG_ERROR);
    return false;
  }
  plat::Image out;
  GenerateWeights(heights, out);
  if (!plat::SaveImageFile(OutputFilename, plat::ImageFileFormat::Bmp, out)) {
    if (ReportAssert("SUCCEEDED( D3DXSaveSurfaceToFile( OutputFilename.c_str(), D3DXIFF_BMP, OutputData, 0, 0 ) )",
                     "TerraTex", 279, "Couldn't save info texture bitmap"))
      DebugBreak();
    return false;
  }
  return true;
}

}  // namespace DREV
