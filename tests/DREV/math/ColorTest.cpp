/*
 * Checks how Color packs floats into a 32-bit ARGB word, does arithmetic on four channels and
 * gives access by index. The cases hold for alpha as well as for red, green and blue. Float
 * results are left unclamped, and limiting to the byte range shows up in ToARGB.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "DREV/base/Assert.h"
#include "DREV/math/Color.h"

using DREV::Color;

TEST(ColorPacking, ToARGBPlacesAndClampsChannels) {
  struct Case {
    Color c;
    uint32_t argb;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Channels are scaled by 255 and truncated: 0.5 gives 127.5 and so 0x7F. NaN packs as 0, and an
  // alpha of 1e30 saturates to 0xFF.
  const Case cases[] = {
      {{1, 0.5f, 0, 1}, 0xFFFF7F00u},          {{0, 0, 1, 0}, 0x000000FFu},
      {{1.5f, 0, 0, 1}, 0xFFFF0000u},   // above 1 saturates
      {{0, -0.5f, 0, 1}, 0xFF000000u},  // below 0 is black
      {{0.2f, 0.4f, 0.6f, 0.8f}, 0xCC336699u}, {{nan, 0, 0, 1e30f}, 0xFF000000u},
  };
  for (const Case& c : cases) EXPECT_EQ(c.c.ToARGB(), c.argb) << std::hex << c.argb;
}

TEST(ColorArithmetic, FloatOperationsIncludeAlpha) {
  Color c(0.2f, 0.4f, 0.6f, 1.0f);
  Color one = c;
  one.OneMinus();
  EXPECT_FLOAT_EQ(one.r, 0.8f);
  EXPECT_FLOAT_EQ(one.g, 0.6f);
  EXPECT_FLOAT_EQ(one.b, 0.4f);
  EXPECT_FLOAT_EQ(one.a, 0.0f);

  EXPECT_EQ(c * 2.0f, (Color{0.4f, 0.8f, 1.2f, 2.0f}));
  EXPECT_EQ(2.0f * c, c * 2.0f);
  Color plus = c + 1.0f;
  EXPECT_FLOAT_EQ(plus.r, 1.2f);
  EXPECT_FLOAT_EQ(plus.a, 2.0f);
  Color minus = Color(1.0f) - c;
  EXPECT_FLOAT_EQ(minus.b, 0.4f);
  EXPECT_FLOAT_EQ(minus.a, 0.0f);
  EXPECT_EQ(c / 2.0f, c * 0.5f);
  Color d = c;
  d -= 0.2f;
  d *= Color(2.0f);
  d += Color(0, 0, 0, 1);
  // Red runs (0.2 - 0.2) * 2 + 0 = 0, and alpha runs (1 - 0.2) * 2 + 1 = 2.6.
  EXPECT_NEAR(d.r, 0, 1e-6f);
  EXPECT_NEAR(d.a, 2.6f, 1e-6f);
  EXPECT_EQ(Color(0.5f), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(Color::Lerp(Color(0.0f), Color(1.0f), 0.25f), Color(0.25f));
}

TEST(ColorArithmetic, BytesAndChannelIndex) {
  Color c = Color::FromBytes(255, 0, 128, 51);
  EXPECT_NEAR(c.r, 1.0f, 1e-6f);
  EXPECT_NEAR(c.b, 128 / 255.0f, 1e-6f);
  EXPECT_NEAR(c.a, 0.2f, 1e-6f);
  EXPECT_EQ(c.ToARGB(), 0x33FF0080u);
  c[1] = 0.75f;
  EXPECT_EQ(c.g, 0.75f);
  EXPECT_EQ(c[3], c.a);
}

TEST(ColorArithmetic, IndexOutOfRangeIsReported) {
  std::string reported;
  DREV::SetAssertHandler([&](const std::string&, const std::string&, const std::string& message) {
    reported = message;
    return false;
  });
  Color c(1, 2, 3, 4);
  // The handler returns false, so execution goes on and index 7 yields the last channel, alpha.
  EXPECT_EQ(c[7], 4);
  // The handler holds a reference to the local string, so it must be replaced before this test
  // returns.
  DREV::SetAssertHandler(nullptr);
  EXPECT_EQ(reported, "Color channel index out of range");
}
