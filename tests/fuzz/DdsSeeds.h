/*
 * Builds DDS images in memory and hands them to a SeedFolder. Each seed starts as a DdsLayout
 * whose defaults describe a 4 x 4 DXT1 image with one level; AddDdsSeeds changes only the fields
 * that differ, and MakeDds turns the layout into header and data.
 */
#pragma once
// Small DDS files of every kind the reader takes, made by hand, as seeds for the fuzz targets
// that read images.
#include <cstdint>
#include <string>

#include "FuzzSeeds.h"

namespace fuzzseeds {

struct DdsLayout {
  uint32_t width = 4, height = 4, mips = 1;
  uint32_t pfFlags = 0x4;  // FOURCC
  const char* fourCC = "DXT1";
  uint32_t bits = 0, masks[4] = {};
  bool cube = false;
};

// Writes little-endian whatever the host's byte order, over bytes that must already exist: s has
// to reach at + 4.
inline void PutU32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = char(uint8_t(v >> (8 * i)));
}

// Header and image data (a repeating byte pattern) for every level of every face.
inline std::string MakeDds(const DdsLayout& d) {
  // The 4-byte magic plus the 124-byte header, so header offsets are shifted by 4; fields left
  // unset stay zero.
  std::string s(128, '\0');
  s.replace(0, 4, "DDS ");
  PutU32(s, 4, 124);
  PutU32(s, 8, 0x1007 | (d.mips > 1 ? 0x20000 : 0));
  PutU32(s, 12, d.height);
  PutU32(s, 16, d.width);
  PutU32(s, 28, d.mips);
  PutU32(s, 76, 32);
  PutU32(s, 80, d.pfFlags);
  if (d.pfFlags & 0x4) s.replace(84, 4, d.fourCC, 4);
  PutU32(s, 88, d.bits);
  for (int i = 0; i < 4; ++i) PutU32(s, 92 + 4 * i, d.masks[i]);
  PutU32(s, 108, 0x1000 | (d.cube ? 0x8 : 0));
  // The cube map bit 0x200 together with all six face bits, matching the six-fold data below.
  PutU32(s, 112, d.cube ? 0xFE00 : 0);
  bool dxt1 = (d.pfFlags & 0x4) && std::string(d.fourCC, 4) == "DXT1";
  size_t bytes = 0;
  for (uint32_t i = 0; i < d.mips; ++i) {
    // A side shifted down to 0 counts as 1, so 8 x 8 with four levels ends at 1 x 1.
    uint32_t w = d.width >> i ? d.width >> i : 1, h = d.height >> i ? d.height >> i : 1;
    // Compressed sides round up to whole 4 x 4 blocks: 5 x 3 in DXT5 takes 2 x 1 blocks, 32 bytes.
    bytes += (d.pfFlags & 0x4) ? size_t((w + 3) / 4) * ((h + 3) / 4) * (dxt1 ? 8 : 16) : size_t(w) * h * d.bits / 8;
  }
  for (size_t i = 0, n = bytes * (d.cube ? 6 : 1); i < n; ++i) s += char(uint8_t(i * 37 + 11));
  return s;
}

inline void AddDdsSeeds(SeedFolder& seeds) {
  DdsLayout dxt1;
  seeds.Add("dxt1.dds", MakeDds(dxt1));
  DdsLayout dxt3;
  dxt3.fourCC = "DXT3";
  dxt3.width = dxt3.height = 8;
  dxt3.mips = 4;
  seeds.Add("dxt3-mips.dds", MakeDds(dxt3));
  DdsLayout dxt5;
  dxt5.fourCC = "DXT5";
  dxt5.width = 5;
  dxt5.height = 3;
  seeds.Add("dxt5-odd.dds", MakeDds(dxt5));
  DdsLayout argb;
  argb.pfFlags = 0x41;  // RGB with alpha
  argb.bits = 32;
  argb.width = argb.height = 2;
  argb.masks[0] = 0x00FF0000;
  argb.masks[1] = 0x0000FF00;
  argb.masks[2] = 0x000000FF;
  argb.masks[3] = 0xFF000000;
  seeds.Add("argb32.dds", MakeDds(argb));
  DdsLayout rgb565;
  rgb565.pfFlags = 0x40;
  rgb565.bits = 16;
  rgb565.width = 3;
  rgb565.height = 2;
  rgb565.masks[0] = 0xF800;
  rgb565.masks[1] = 0x07E0;
  rgb565.masks[2] = 0x001F;
  seeds.Add("rgb565.dds", MakeDds(rgb565));
  DdsLayout lum;
  lum.pfFlags = 0x20000;
  lum.bits = 8;
  lum.masks[0] = 0xFF;
  seeds.Add("luminance.dds", MakeDds(lum));
  DdsLayout cube;
  cube.cube = true;
  cube.mips = 3;
  // Three levels of one 8-byte block each, times six faces: 144 bytes of data.
  seeds.Add("cube.dds", MakeDds(cube));
}

}  // namespace fuzzseeds
