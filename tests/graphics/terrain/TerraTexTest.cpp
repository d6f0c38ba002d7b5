// The information texture generator: the weight split, the pixel table of flat images, bytes
// that add up to 255 whatever the settings, its settings file and its output file.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/GraphicsFixture.h"
#include "DREV/math/ValueNoise.h"
#include "graphics/scene/SceneManager.h"
#include "graphics/terrain/TerraTex.h"

namespace {

using DREV::TerraTex;

plat::Image Flat(unsigned size, uint8_t grey) {
  plat::Image img;
  img.width = img.height = size;
  img.rgba.assign(size_t(size) * size * 4, grey);
  return img;
}

// Water, middle and high planes at 0, 100 and 200 put the test greys 5 and 50 below the middle
// plane and 201 above the high one. MapSize matches the 32 x 32 images that the tests pass to
// GenerateWeights directly.
TerraTex Settings() {
  TerraTex t;
  t.WaterPlane = 0;
  t.MiddlePlane = 100;
  t.HighPlane = 200;
  t.ScaleFactor = 1;
  t.NoiseFrequency = 0.37f;
  t.NoisePersis = 0.5f;
  t.MapSize = 32;
  return t;
}

// Byte 0, 1, 2 of an output pixel (blue, green, red of the image).
std::array<int, 3> Bytes(const plat::Image& img, int r, int c) {
  const uint8_t* p = &img.rgba[(size_t(r) * img.width + size_t(c)) * 4];
  return {p[2], p[1], p[0]};
}

// Repeats the generator's noise for one pixel, column as x and row as y, so that a test can tell
// which expected bytes apply. The sum is divided by the persistence total, widened by 1.3 and
// centred on 0.5. It has to stay in step with the generator, or the tests pick the wrong column of
// the table.
float Noise(const TerraTex& t, int r, int c) {
  return DREV::ValueNoise::FractalSum2D(t.NoisePersis, t.NoiseFrequency, float(t.MapSize), float(c), float(r)) * 1.3f /
             DREV::ValueNoise::PersistenceTotal(t.NoisePersis) +
         0.5f;
}

// The slope weight w is taken first and the other two divide what is left. For slope 0.75 that is
// 1 - 0.154910 = 0.845090: g = 0.8 takes it all, g = 0.2 takes none of it and g = 0.5 takes half,
// 0.422545.
TEST(TerraTex, SplitWeights) {
  struct Case {
    float slope, g;
    float w, share, rest;
  } cases[] = {{0.75f, 0.8f, 0.154910f, 0.845090f, 0},
               {0.75f, 0.2f, 0.154910f, 0, 0.845090f},
               {0.75f, 0.5f, 0.154910f, 0.422545f, 0.422545f},
               {0, 0.9f, 0, 1, 0}};
  for (const Case& k : cases) {
    float s = k.slope, g = k.g, d = 1 - k.g;
    // All three arguments are read and then overwritten with the weights, so they are fresh copies
    // for each case, with d starting as 1 - g.
    TerraTex::SplitWeights(s, g, d);
    EXPECT_NEAR(s, k.w, 1e-5) << k.slope << "/" << k.g;
    EXPECT_NEAR(g, k.share, 1e-5) << k.slope << "/" << k.g;
    EXPECT_NEAR(d, k.rest, 1e-5) << k.slope << "/" << k.g;
  }
}

TEST(TerraTex, PixelTableOfFlatImages) {
  TerraTex t = Settings();
  // The three bytes of each entry add up to 255, for example 39 + 182 + 34. On the same flat grey
  // the corner's steepness byte is 17 and the inner pixel's is 39, so border pixels need their own
  // row.
  struct Case {
    const char* what;
    uint8_t grey;
    int r, c;
    std::array<int, 3> high, low, middle;  // noise >= 0.7, <= 0.3, 0.5
  } cases[] = {{"inner pixel of grey 50", 50, 10, 10, {39, 182, 34}, {39, 0, 216}, {39, 91, 125}},
               {"corner pixel of grey 50", 50, 0, 0, {17, 221, 17}, {17, 0, 238}, {17, 110, 128}},
               {"grey 5 lies below low", 5, 10, 10, {38, 188, 29}, {38, 0, 217}, {38, 94, 123}}};
  for (const Case& k : cases) {
    plat::Image out;
    t.GenerateWeights(Flat(32, k.grey), out);
    const float g = Noise(t, k.r, k.c);
    const std::array<int, 3> got = Bytes(out, k.r, k.c);
    // Between 0.3 and 0.7 the split varies with the noise, so there only the steepness byte is
    // compared.
    if (g >= 0.7f) {
      EXPECT_EQ(got, k.high) << k.what;
    } else if (g <= 0.3f) {
      EXPECT_EQ(got, k.low) << k.what;
    }
    EXPECT_EQ(got[0], k.high[0]) << k.what << " (the steepness byte does not depend on the noise)";
  }
  // Every inner pixel of grey 50 whose noise is high or low takes the table's bytes.
  plat::Image out;
  t.GenerateWeights(Flat(32, 50), out);
  int high = 0, low = 0;
  // The outermost rows and columns are left out because their steepness byte can differ, as the
  // corner entry shows.
  for (int r = 1; r < 31; ++r)
    for (int c = 1; c < 31; ++c) {
      const float g = Noise(t, r, c);
      if (g >= 0.7f) {
        EXPECT_EQ(Bytes(out, r, c), (std::array<int, 3>{39, 182, 34}));
        ++high;
      }
      if (g <= 0.3f) {
        EXPECT_EQ(Bytes(out, r, c), (std::array<int, 3>{39, 0, 216}));
        ++low;
      }
    }
  // Both counts must be above zero, or the loop could have passed without comparing a single pixel
  // of that kind.
  EXPECT_GT(high, 0);
  EXPECT_GT(low, 0);
  // Grey 201 is just above the high plane at 200: the first byte takes all 255 and the noise has
  // no part in the result.
  t.GenerateWeights(Flat(32, 201), out);
  EXPECT_EQ(Bytes(out, 5, 5), (std::array<int, 3>{255, 0, 0})) << "above HighPlane";
}

TEST(TerraTex, BytesAddUpTo255WhateverTheSettings) {
  plat::Image heights = Flat(32, 0);
  for (unsigned i = 0; i < 32 * 32; ++i) {
    // Along a row the value goes up by 37 modulo 256, and one row down by 5 (32 * 37 + 101 =
    // 1285). The wraps, such as 255 to 36, add sharp drops, so low, high, gentle and steep places
    // all occur.
    const uint8_t v = uint8_t((i * 37 + (i / 32) * 101) % 256);
    for (int b = 0; b < 3; ++b) heights.rgba[i * 4 + unsigned(b)] = v;
  }
  // Equal planes leave a span of zero between them and reversed ones a negative span, so a
  // division by the span has to cope with both.
  struct Case {
    const char* what;
    float water, middle, high;
  } cases[] = {{"ordered", 0, 100, 200},
               {"high plane 0", 0, 100, 0},
               {"middle equals water", 50, 50, 200},
               {"high equals middle", 0, 100, 100},
               {"reversed", 200, 100, 0},
               {"negative high", 0, 100, -50}};
  for (const Case& k : cases) {
    TerraTex t = Settings();
    t.WaterPlane = k.water;
    t.MiddlePlane = k.middle;
    t.HighPlane = k.high;
    plat::Image out;
    t.GenerateWeights(heights, out);
    for (int r = 0; r < 32; ++r)
      for (int c = 0; c < 32; ++c) {
        const auto b = Bytes(out, r, c);
        // The sum must be exact: three shares rounded one by one could come to 254 or 256.
        ASSERT_EQ(b[0] + b[1] + b[2], 255) << k.what << " at " << r << "," << c;
      }
  }
}

// The file tests use the fixture's collected reports and its Start; the tests above work on images
// in memory and need neither.
class TerraTexFiles : public drevtest::GraphicsTest {};

TEST_F(TerraTexFiles, SettingsAndOutput) {
  drevtest::TempDir dir;
  // The image is 20 x 20 while MapSize is 16, so the generator has to scale it. A single grey
  // survives scaling unchanged, which keeps the expected steepness byte at the table's 39.
  drevtest::WriteImage(dir.File("h.png"), 20, 20, {50, 50, 50, 255});
  drevtest::WriteFile(
      dir.File("s.xml"),
      "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\"><serializable>"
      "<string name=\"OutputFilename\">" +
          dir.File("o.bmp") +
          "</string><int name=\"MapSize\">16</int>"
          "<string name=\"HeightMap\">" +
          dir.File("h.png") +
          "</string><string name=\"Output\">x</string>"
          "<int name=\"Option\">3</int><real name=\"WaterPlane\">0</real><real name=\"MiddlePlane\">100</real>"
          "<real name=\"HighPlane\">200</real><real name=\"ScaleFactor\">1</real>"
          "<real name=\"NoiseFrequency\">0.05</real><real name=\"NoisePersis\">0.5</real>"
          "</serializable></Stream>\n");
  TerraTex t;
  ASSERT_TRUE(t.LoadSettings(dir.File("s.xml")));
  EXPECT_EQ(t.MapSize, 16);
  EXPECT_EQ(t.Option, 3);
  EXPECT_FLOAT_EQ(t.HighPlane, 200);
  ASSERT_TRUE(t.GenerateMap());
  plat::DecodedImage out;
  ASSERT_TRUE(plat::LoadImageFile(dir.File("o.bmp"), &out, nullptr));
  EXPECT_EQ(out.faces[0].width, 16u);
  EXPECT_EQ(Bytes(out.faces[0], 8, 8)[0], 39) << "the image is scaled to MapSize and keeps its grey";
  // Starts from known values, so a failed load that had overwritten or cleared a setting would
  // show in HighPlane.
  TerraTex unchanged = Settings();
  EXPECT_FALSE(unchanged.LoadSettings(dir.File("missing.xml")));
  EXPECT_FLOAT_EQ(unchanged.HighPlane, 200);
  unchanged.HeightMap = dir.File("missing.png");
  EXPECT_FALSE(unchanged.GenerateMap());
  // Calling back() on an empty list is undefined, so the test stops here if nothing was reported.
  ASSERT_FALSE(reports.empty());
  EXPECT_NE(reports.back().find("Failed to load HeightData"), std::string::npos);
  unchanged.MapSize = 0;
  EXPECT_FALSE(unchanged.GenerateMap());
}

// The scene runs the generator on a settings file, from the console too; a settings file that
// cannot be read makes nothing, logged.
TEST_F(TerraTexFiles, TheSceneGeneratesATerrainTextureFromASettingsFile) {
  // The scene manager fetched below is only there once the drev has started.
  Start();
  drevtest::TempDir dir;
  drevtest::WriteImage(dir.File("h.png"), 20, 20, {50, 50, 50, 255});
  drevtest::WriteFile(dir.File("s.xml"),
                      "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\"><serializable>"
                      "<string name=\"OutputFilename\">" +
                          dir.File("o.bmp") +
                          "</string><int name=\"MapSize\">16</int>"
                          "<string name=\"HeightMap\">" +
                          dir.File("h.png") +
                          "</string><string name=\"Output\">x</string>"
                          "<int name=\"Option\">3</int><real name=\"WaterPlane\">0</real><real "
                          "name=\"MiddlePlane\">100</real>"
                          "<real name=\"HighPlane\">200</real><real name=\"ScaleFactor\">1</real>"
                          "<real name=\"NoiseFrequency\">0.05</real><real name=\"NoisePersis\">0.5</real>"
                          "</serializable></Stream>\n");
  DREV::SceneManager* scene = DREV::SceneManager::Current();
  ASSERT_NE(scene, nullptr);
  // The console path is checked by its effects, the output file and the log line, since Execute's
  // result is not looked at. The direct call further down covers the return value for a missing
  // file.
  DREV::Console::Instance().Execute("GenerateTerrainTexture " + dir.File("s.xml"));
  plat::DecodedImage out;
  ASSERT_TRUE(plat::LoadImageFile(dir.File("o.bmp"), &out, nullptr));
  EXPECT_EQ(out.faces[0].width, 16u);
  EXPECT_EQ(Bytes(out.faces[0], 8, 8)[0], 39);
  EXPECT_TRUE(drevtest::Logged("GenerateTerrainTexture: terrain texture made from " + dir.File("s.xml")));
  EXPECT_FALSE(scene->GenerateTerrainTexture(dir.File("missing.xml")));
  EXPECT_TRUE(drevtest::Logged("GenerateTerrainTexture: no terrain texture made from " + dir.File("missing.xml")));
}

}  // namespace
