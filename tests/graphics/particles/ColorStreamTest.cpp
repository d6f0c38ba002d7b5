// Colour streams: the sampling table (before the first key, between, after, looping, hints),
// the guarded cases of empty and degenerate streams, the slope to a key, and the file form.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/GraphicsFixture.h"
#include "graphics/particles/ColorStream.h"
#include "graphics/particles/LoadReport.h"

using DREV::Color;
using DREV::ColorKey;
using DREV::ColorStream;
using namespace drevtest;

namespace {

ColorStream Make(std::vector<std::pair<float, Color>> keys, bool looping) {
  ColorStream s;
  s.Looping = looping;
  for (auto& [t, c] : keys) s.ColorKeys.push_back(ColorKey{t, c});
  return s;
}

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1};

void ExpectColor(const Color& got, const Color& want) {
  EXPECT_NEAR(got.r, want.r, 1e-5f);
  EXPECT_NEAR(got.g, want.g, 1e-5f);
  EXPECT_NEAR(got.b, want.b, 1e-5f);
  EXPECT_NEAR(got.a, want.a, 1e-5f);
}

struct SampleCase {
  const char* what;
  bool looping;
  int hint;
  float t;
  Color want;
};

class ColorStreamSample : public ::testing::TestWithParam<SampleCase> {};

}  // namespace

// Keys: red at 0 s, green at 1 s, blue at 2 s.
TEST_P(ColorStreamSample, ThreeKeys) {
  const SampleCase& c = GetParam();
  ColorStream s = Make({{0, kRed}, {1, kGreen}, {2, kBlue}}, c.looping);
  ExpectColor(s.Sample(c.hint, c.t), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColorStreamSample,
    ::testing::Values(SampleCase{"at the first key", false, 0, 0, kRed},
                      SampleCase{"between keys", false, 0, 0.25f, Color{0.75f, 0.25f, 0, 1}},
                      SampleCase{"between later keys", false, 0, 1.5f, Color{0, 0.5f, 0.5f, 1}},
                      SampleCase{"after the last key holds it", false, 0, 7, kBlue},
                      SampleCase{"looping at 5 s samples 1 s", true, 0, 5, kGreen},
                      SampleCase{"looping exactly at the last key is not reduced", true, 0, 2, kBlue},
                      SampleCase{"looping at whole periods lands on the last key", true, 0, 4, kBlue},
                      SampleCase{"hint skips the search", false, 1, 1.5f, Color{0, 0.5f, 0.5f, 1}},
                      SampleCase{"before the hint's key extrapolates", false, 1, 0.5f, Color{0, 1.5f, -0.5f, 1}},
                      SampleCase{"hint past the last key holds it", false, 9, 0.5f, kBlue},
                      SampleCase{"negative hint starts at 0", false, -3, 0.5f, Color{0.5f, 0.5f, 0, 1}}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(ColorStreamTest, BeforeTheFirstKeyExtrapolates) {
  ColorStream s = Make({{1, kRed}, {2, kGreen}}, false);
  ExpectColor(s.Sample(0, 0), Color{2, -1, 0, 1});
}

TEST(ColorStreamTest, OneKeyGivesItsColourLoopingOrNot) {
  for (bool looping : {false, true}) {
    ColorStream s = Make({{0.5f, kGreen}}, looping);
    for (float t : {0.0f, 0.5f, 3.0f}) ExpectColor(s.Sample(0, t), kGreen);
  }
}

// The cases that could divide by zero or never end give defined colours.
TEST(ColorStreamTest, DegenerateStreamsGiveDefinedColours) {
  ColorStream empty;
  ExpectColor(empty.Sample(0, 1), kWhite);
  empty.Looping = true;
  ExpectColor(empty.Sample(3, 1), kWhite);
  // The last key at 0: a loop would never end, so the stream does not loop.
  ColorStream atZero = Make({{0, kRed}, {0, kBlue}}, true);
  ExpectColor(atZero.Sample(0, 5), kBlue);
  ColorStream negative = Make({{-2, kRed}, {-1, kGreen}}, true);
  ExpectColor(negative.Sample(0, 5), kGreen);
  // The wrap from the last key to key 0 takes key 0's time; with key 0 at 0 it takes no time.
  ColorStream wrap = Make({{0, kRed}, {1, kGreen}}, true);
  ExpectColor(wrap.Sample(1, 0.5f), kRed);
  // Two keys at the same time: the later colour, no division by zero.
  ColorStream same = Make({{0, kRed}, {1, kGreen}, {1, kBlue}}, false);
  const Color c = same.Sample(1, 1);
  EXPECT_FALSE(std::isnan(c.r) || std::isnan(c.g) || std::isnan(c.b));
}

TEST(ColorStreamTest, LoopingWrapBlendsFromTheLastKeyToTheFirst) {
  // Key 0 at 0.5 s: after the last key (2 s) the colour runs back to key 0 over 0.5 s.
  ColorStream s = Make({{0.5f, kRed}, {2, kBlue}}, true);
  ExpectColor(s.Sample(1, 2), kBlue);
}

TEST(ColorStreamTest, SlopeArrivesAtTheKeyOnTime) {
  ColorStream s = Make({{0, kRed}, {2, kBlue}}, false);
  const Color slope = s.SlopeToKey(1, kRed, 0);
  ExpectColor(slope, Color{-0.5f, 0, 0.5f, 0});
  ExpectColor(kRed + slope * 2, kBlue);
  ExpectColor(s.SlopeToKey(1, kRed, 2), Color{});  // no time left: no slope
  ExpectColor(s.SlopeToKey(5, kRed, 0), Color{});  // no such key
  ExpectColor(s.SlopeToKey(-1, kRed, 0), Color{});
}

class ColorStreamFileTest : public GraphicsTest {};

TEST_F(ColorStreamFileTest, ReadsTheFileFormAndReportsBadFilesOnce) {
  DREV::ClearBadFileReports();
  const std::string good = config.File("good.xml");
  WriteFile(
      good,
      "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\"><ColorStream><bool name=\"Looping\">true</bool>"
      "<list name=\"ColorKeys\" size=\"2\" type=\"ColorKey\">"
      "<ColorKey><real name=\"Time\">0</real><color name=\"Color\"><real name=\"Red\">1</real>"
      "<real name=\"Green\">0</real><real name=\"Blue\">0</real><real name=\"Alpha\">1</real></color></ColorKey>"
      "<ColorKey><real name=\"Time\">3</real><color name=\"Color\"><real name=\"Red\">0</real>"
      "<real name=\"Green\">0</real><real name=\"Blue\">1</real><real name=\"Alpha\">0.5</real></color></ColorKey>"
      "</list></ColorStream></Stream>\n");
  ColorStream s;
  ASSERT_TRUE(s.Load(good));
  EXPECT_TRUE(s.Looping);
  ASSERT_EQ(s.ColorKeys.size(), 2u);
  EXPECT_EQ(s.ColorKeys[1].Time, 3.0f);
  ExpectColor(s.ColorKeys[1].color, Color{0, 0, 1, 0.5f});

  // A missing file leaves the stream as it was and is reported by name, once.
  const std::string missing = config.File("missing.xml");
  EXPECT_FALSE(s.Load(missing));
  EXPECT_FALSE(s.Load(missing));
  ASSERT_EQ(s.ColorKeys.size(), 2u);
  EXPECT_TRUE(Logged("Colour stream file not found: " + missing));
  // A file of another element is refused the same way.
  const std::string wrong = config.File("wrong.xml");
  WriteFile(wrong, "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\"><System></System></Stream>\n");
  EXPECT_FALSE(s.Load(wrong));
  EXPECT_EQ(s.ColorKeys.size(), 2u);
  EXPECT_TRUE(Logged("Colour stream file could not be read: " + wrong));
}

TEST_F(ColorStreamFileTest, SunStreamsShipWithKeysOverHalfADay) {
  for (const char* f : {"Data\\SunlightStream.xml", "Data\\SunlightStreamAmb.xml"}) {
    ColorStream s;
    ASSERT_TRUE(s.Load(f)) << f;
    ASSERT_GE(s.ColorKeys.size(), 2u);
    EXPECT_EQ(s.ColorKeys.front().Time, 0.0f);
    EXPECT_NEAR(s.ColorKeys.back().Time, 3.1416f, 1e-3f);
  }
  EXPECT_TRUE(reports.empty()) << reports.front();
}
