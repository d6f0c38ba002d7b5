// Bitmap fonts on the recording device: the width file and what a bad one does, measuring, the
// quads a text becomes (centring, wrapping, glyph choice, screen scale) and how batches split.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "DREV/base/Assert.h"
#include "DREV/console/Console.h"
#include "common/TempDir.h"
#include "graphics/overlay/BitmapFont.h"
#include "graphics/overlay/Sprite.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/RecordingDevice.h"

using DREV::BitmapFont;
using namespace drevtest;

namespace {

constexpr int kTexture = 256;  // cells of 16 x 16 pixels
constexpr int kAdvance = 10;
constexpr int kNarrow = 4;  // the advance of 'i'

bool LoggedText(const std::string& text) {
  for (const DREV::ConsoleLine& l : DREV::Console::Instance().DisplayLines(DREV::Console::kDisplayLines))
    if (l.message.find(text) != std::string::npos) return true;
  return false;
}

std::string WidthBytes(int size = BitmapFont::kWidthFileBytes) {
  std::string b(size_t(size), '\0');
  for (int n = 0; 2 * n < size; ++n) b[size_t(2 * n)] = char(kAdvance);
  if (size > 2 * ('i' - 32)) b[size_t(2 * ('i' - 32))] = char(kNarrow);
  return b;
}

class BitmapFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DREV::SetAssertHandler([this](const std::string& e, const std::string&, const std::string& m) {
      reports.push_back(e + ": " + m);
      return false;
    });
    plat::Image img;
    img.width = img.height = kTexture;
    img.rgba.assign(size_t(kTexture) * kTexture * 4, 255);
    ASSERT_TRUE(plat::SaveImageFile(dir.File("font.png"), plat::ImageFileFormat::Png, img));
    WriteWidths(WidthBytes());
    MakeDevice(600);
  }
  void TearDown() override {
    font.reset();
    BitmapFont::ReleaseDeviceObjects();
    DREV::Sprite::ReleaseBuffer();
    device.reset();
    DREV::SetAssertHandler(nullptr);
  }
  void MakeDevice(unsigned height) {
    font.reset();
    BitmapFont::ReleaseDeviceObjects();
    DREV::Sprite::ReleaseBuffer();
    plat::PresentParams p;
    p.backBufferHeight = height;
    device = std::make_unique<plat::RecordingDevice>(p);
    font = std::make_unique<BitmapFont>(device.get());
    ASSERT_TRUE(BitmapFont::CreateDeviceObjects());
    DREV::Sprite::CreateBuffer(*device);
  }
  void WriteWidths(const std::string& bytes) { std::ofstream(dir.File("font.dat"), std::ios::binary) << bytes; }
  bool Load() { return font->Load(dir.File("font.png"), dir.File("font.dat")); }
  // The screen vertices of the last batch, read back from the shared buffer.
  std::vector<BitmapFont::TextVertex> Vertices(int glyphs) {
    std::vector<BitmapFont::TextVertex> out(size_t(glyphs) * 6);
    plat::VertexBuffer* vb = device->GetStreamSource();
    void* p = vb ? vb->Lock(unsigned(font->BatchFirst()) * BitmapFont::kVertexSize, 0, plat::LOCK_READONLY) : nullptr;
    if (!p) return {};
    std::memcpy(out.data(), p, out.size() * sizeof(BitmapFont::TextVertex));
    vb->Unlock();
    return out;
  }
  int Draws() { return device->CountCalls("DrawPrimitive TriangleList"); }

  TempDir dir;
  std::unique_ptr<plat::RecordingDevice> device;
  std::unique_ptr<BitmapFont> font;
  std::vector<std::string> reports;
};

TEST_F(BitmapFontTest, LoadsTheGridAndTheAdvances) {
  ASSERT_TRUE(Load());
  EXPECT_TRUE(LoggedText("Loading Bitmap Font: " + dir.File("font.png")));
  EXPECT_EQ(font->CellWidth(), 16);
  EXPECT_EQ(font->CellHeight(), 16);
  EXPECT_EQ(font->Advance(BitmapFont::GlyphOf('A')), kAdvance);
  EXPECT_EQ(font->Advance(BitmapFont::GlyphOf('i')), kNarrow);
}

// A width file that is not exactly 256 records is reported and leaves whole-cell advances.
TEST_F(BitmapFontTest, BadWidthFilesAreReportedAndLeaveWholeCells) {
  struct Case {
    const char* what;
    int size;
    bool write;
  } cases[] = {
      {"empty", 0, true}, {"truncated", 511, true}, {"half", 256, true}, {"longer", 600, true}, {"missing", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(dir.File("font.dat").c_str());
    if (c.write) WriteWidths(WidthBytes(c.size));
    EXPECT_FALSE(Load());
    EXPECT_TRUE(LoggedText(c.write ? "Bad Width File: " : "Failed to Read Width File: "));
    EXPECT_EQ(font->Advance(BitmapFont::GlyphOf('i')), 16);
    font->DrawText("still drawn", 0, 0, 0xffffffff, 1, 1, true, 0);
  }
  EXPECT_TRUE(reports.empty());
}

TEST_F(BitmapFontTest, ParseReadsSignedFirstBytesAndLoadKeepsThemInTheCell) {
  std::string b = WidthBytes();
  b[0] = char(0xF0);  // -16
  b[2] = char(100);   // wider than a cell
  b[3] = char(77);    // the second byte of a record is not read
  int8_t adv[BitmapFont::kGlyphs];
  ASSERT_TRUE(BitmapFont::ParseWidths(reinterpret_cast<const uint8_t*>(b.data()), b.size(), adv, nullptr));
  EXPECT_EQ(adv[0], -16);
  EXPECT_EQ(adv[1], 100);
  EXPECT_EQ(adv[2], kAdvance);
  std::string error;
  EXPECT_FALSE(BitmapFont::ParseWidths(reinterpret_cast<const uint8_t*>(b.data()), 100, adv, &error));
  EXPECT_FALSE(error.empty());
  WriteWidths(b);
  ASSERT_TRUE(Load());
  EXPECT_EQ(font->Advance(0), 0);
  EXPECT_EQ(font->Advance(1), 16);
}

TEST_F(BitmapFontTest, MissingTextureDrawsNothing) {
  EXPECT_FALSE(font->Load(dir.File("none.png"), dir.File("font.dat")));
  EXPECT_TRUE(LoggedText("Failed to Load Bitmap Font: "));
  font->DrawText("text", 0, 0, 0xffffffff, 1, 1, true, 0);
  EXPECT_EQ(Draws(), 0);
}

TEST_F(BitmapFontTest, GlyphsOfCharacters) {
  const struct {
    char c;
    int glyph;
  } cases[] = {{' ', 0}, {'A', 33}, {'~', 94}, {'\x7f', 95}, {'\t', 0}, {'\x01', 0}, {'\x80', 0}, {'\xe9', 0}};
  for (const auto& c : cases) EXPECT_EQ(BitmapFont::GlyphOf(c.c), c.glyph) << int(c.c);
}

TEST_F(BitmapFontTest, Measures) {
  ASSERT_TRUE(Load());
  EXPECT_FLOAT_EQ(font->WordWidth("ab cd", 0, 1), 20);
  EXPECT_FLOAT_EQ(font->WordWidth("ab cd", 3, 2), 40);
  EXPECT_FLOAT_EQ(font->WordWidth("ai\tx", 0, 1), 14);
  EXPECT_FLOAT_EQ(font->LineWidth("a\tb\nccc", 0, 1), 20);
  EXPECT_FLOAT_EQ(font->LineWidth("a\tb\nccc", 4, 0.5f), 15);
  EXPECT_FLOAT_EQ(font->TextHeight("one", 1), 0.8f * 16);
  EXPECT_FLOAT_EQ(font->TextHeight("one\ntwo\n", 0.5f), 3 * 0.8f * 8);
  plat::GfxRect r = font->GetTextExtent("aia", 5, 7, 0.75f);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 7);
  EXPECT_EQ(r.right, 5 + 7 + 3 + 7);  // truncated per glyph
  EXPECT_EQ(r.bottom, 7 + 12);
}

TEST_F(BitmapFontTest, QuadOfAGlyphCoversItsAdvanceAndCell) {
  ASSERT_TRUE(Load());
  font->DrawText("B", 20, 30, 0xff112233, 1, 1, true, 0);
  ASSERT_EQ(device->CountCalls("DrawPrimitive TriangleList 0 6"), 1);
  auto v = Vertices(1);
  ASSERT_EQ(v.size(), 6u);
  // No half-pixel shift: the quad starts on the pen.
  EXPECT_FLOAT_EQ(v[0].x, 20);
  EXPECT_FLOAT_EQ(v[0].y, 30);
  EXPECT_FLOAT_EQ(v[5].x, 30);
  EXPECT_FLOAT_EQ(v[5].y, 46);
  EXPECT_EQ(v[0].color, 0xff112233u);
  EXPECT_FLOAT_EQ(v[0].z, 0.9f);
  EXPECT_FLOAT_EQ(v[0].rhw, 1);
  // 'B' is glyph 34: column 2, row 2; only the advance's pixels of the cell.
  EXPECT_FLOAT_EQ(v[0].u, 32.0f / 256);
  EXPECT_FLOAT_EQ(v[0].v, 32.0f / 256);
  EXPECT_FLOAT_EQ(v[5].u, 42.0f / 256);
  EXPECT_FLOAT_EQ(v[5].v, 48.0f / 256);
}

TEST_F(BitmapFontTest, CentredTwoLinesCentreTheFirstLineOnly) {
  ASSERT_TRUE(Load());
  font->DrawText("aaaa\nbb", 100, 100, 0xffffffff, 1, 0, true, 0);
  auto v = Vertices(6);
  ASSERT_EQ(v.size(), 36u);
  const float top = 100 - 2 * 0.8f * 16 / 2;
  EXPECT_FLOAT_EQ(v[0].x, 80);  // 40 wide, centred on 100
  EXPECT_FLOAT_EQ(v[0].y, top);
  EXPECT_FLOAT_EQ(v[6 * 4].x, 100);  // the second line starts at the given x
  EXPECT_FLOAT_EQ(v[6 * 4].y, top + 0.8f * 16);
}

// The test is made at every character against the rest of the word: a word wider than the wrap
// width goes one character per line until its rest fits.
TEST_F(BitmapFontTest, WrapPutsAWideWordOneCharacterPerLine) {
  ASSERT_TRUE(Load());
  // 15 characters of 10 pixels: 150 wide against a wrap of 100; then a short word.
  font->DrawText("ooooooooooooooo ab", 0, 0, 0xffffffff, 1, 1, true, 100);
  auto v = Vertices(18);
  ASSERT_EQ(v.size(), 108u);
  const float line = 0.8f * 16;
  for (int i = 0; i < 15; ++i) {
    EXPECT_FLOAT_EQ(v[size_t(6 * i)].x, i <= 5 ? 0 : float(10 * (i - 5))) << i;
    EXPECT_FLOAT_EQ(v[size_t(6 * i)].y, line * float(i <= 5 ? i + 1 : 6)) << i;
  }
  // The blank still fits the line; "ab" does not and starts a new one.
  EXPECT_FLOAT_EQ(v[6 * 15].x, 100);
  EXPECT_FLOAT_EQ(v[6 * 16].x, 0);
  EXPECT_FLOAT_EQ(v[6 * 16].y, line * 7);
  EXPECT_FLOAT_EQ(v[6 * 17].x, 10);
  EXPECT_FLOAT_EQ(v[6 * 17].y, line * 7);
}

TEST_F(BitmapFontTest, TextIsScaledToTheBackBufferHeight) {
  float width[2];
  const unsigned heights[2] = {600, 1200};
  for (int k = 0; k < 2; ++k) {
    MakeDevice(heights[k]);
    ASSERT_TRUE(Load());
    font->DrawText("a", 0, 0, 0xffffffff, 1, 1, false, 0);
    auto v = Vertices(1);
    ASSERT_EQ(v.size(), 6u);
    width[k] = v[5].x - v[0].x;
  }
  EXPECT_FLOAT_EQ(width[0], 10);
  EXPECT_FLOAT_EQ(width[1], 20);
}

TEST_F(BitmapFontTest, LongestTextDrawsAndOneMoreDoesNot) {
  ASSERT_TRUE(Load());
  font->DrawText(std::string(682, 'x'), 0, 0, 0xffffffff, 1, 1, true, 0);
  EXPECT_EQ(device->CountCalls("DrawPrimitive TriangleList 0 4092"), 1);
  device->ClearCalls();
  font->DrawText(std::string(683, 'x'), 0, 0, 0xffffffff, 1, 1, true, 0);
  EXPECT_EQ(Draws(), 0);
}

TEST_F(BitmapFontTest, BatchDrawsOnceAndSplitsBeforeItOverflows) {
  ASSERT_TRUE(Load());
  font->BeginText();
  font->DrawText("one", 0, 0, 0xffffffff, 1, 1, true, 0);
  font->DrawText("two\n", 0, 0, 0xffffffff, 1, 1, true, 0);
  EXPECT_EQ(font->BatchCount(), 6);
  EXPECT_EQ(Draws(), 0);
  font->EndText();
  EXPECT_EQ(device->CountCalls("DrawPrimitive TriangleList 0 36"), 1);
  EXPECT_EQ(device->CountCalls("LockVertexBuffer"), 1);

  // The next batch goes behind the first without discarding the buffer; the one that no
  // longer fits behind it starts a fresh buffer.
  device->ClearCalls();
  font->BeginText();
  font->DrawText(std::string(400, 'x'), 0, 0, 0xffffffff, 1, 1, true, 0);
  font->DrawText(std::string(300, 'y'), 0, 0, 0xffffffff, 1, 1, true, 0);
  EXPECT_EQ(device->CountCalls("DrawPrimitive TriangleList 36 2400"), 1);
  EXPECT_EQ(font->BatchCount(), 300);
  font->EndText();
  EXPECT_EQ(device->CountCalls("DrawPrimitive TriangleList 0 1800"), 1);
  EXPECT_FALSE(font->BatchOpen());
}

// Texts drawn one by one in a frame append to the shared buffer: each lands behind the last,
// none overwrites what was drawn before it, and the buffer is discarded only once it is full.
TEST_F(BitmapFontTest, TextsAppendBehindEachOtherAndDiscardOnlyWhenFull) {
  ASSERT_TRUE(Load());
  int expected = 0;
  for (int i = 0; i < 3; ++i) {
    font->DrawText("ab", float(10 * i), 0, 0xffffffff, 1, 1, true, 0);
    EXPECT_EQ(font->BatchFirst(), expected);
    auto v = Vertices(2);
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[0].x, float(10 * i));
    expected += 12;
  }
  EXPECT_EQ(device->CountCalls("LockVertexBuffer 0 0 discard"), 1);
  device->ClearCalls();
  // 680 characters (4080 vertices) no longer fit behind the 36 used: a fresh buffer.
  font->DrawText(std::string(680, 'x'), 0, 0, 0xffffffff, 1, 1, true, 0);
  EXPECT_EQ(font->BatchFirst(), 0);
  EXPECT_EQ(device->CountCalls("DrawPrimitive TriangleList 0 4080"), 1);
  EXPECT_EQ(device->CountCalls("LockVertexBuffer 0 0 discard"), 1);
}

TEST_F(BitmapFontTest, RectangleAlignments) {
  ASSERT_TRUE(Load());
  plat::GfxRect r;
  r.left = 100;
  r.top = 50;
  r.right = 300;
  r.bottom = 90;
  const struct {
    int alignment;
    float x, y;
  } cases[] = {{1, 100, 50}, {0, 200 - 10, 70 - 0.8f * 16 / 2}, {3, 300 - 20 - 10, 70 - 0.8f * 16 / 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alignment);
    font->DrawTextInRect(c.alignment, "ab", r, 0xffffffff, 1);
    auto v = Vertices(2);
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[0].x, c.x);
    EXPECT_FLOAT_EQ(v[0].y, c.y);
  }
  device->ClearCalls();
  font->DrawTextInRect(2, "ab", r, 0xffffffff, 1);
  EXPECT_EQ(Draws(), 0);
}

TEST_F(BitmapFontTest, Effects) {
  const float t = 0.3f;
  const struct {
    int kind;
    int index;
    float dy, scale;
  } cases[] = {{1, 2, 4 * std::cos(20 * 0.2f + t), 1},
               {2, 2, 4 * std::cos(0.2f + t), 1},
               {4, 2, 0, 1},
               {5, 5, 0, 1},
               {5, 6, 0, 0},
               {0, 2, 0, 1},
               {9, 2, 0, 1}};
  for (const auto& c : cases) {
    BitmapFont::Offset o = BitmapFont::EffectOffset(c.kind, 5, 7, c.index, t, 10);
    EXPECT_FLOAT_EQ(o.x, 5) << c.kind;
    EXPECT_NEAR(o.y, 7 + c.dy, 1e-5) << c.kind;
    EXPECT_FLOAT_EQ(o.scale, c.scale) << c.kind << " " << c.index;
  }
  for (int i = 0; i < 20; ++i) {
    BitmapFont::Offset o = BitmapFont::EffectOffset(3, 5, 7, i, t, 20);
    EXPECT_GE(o.y, 5);
    EXPECT_LE(o.y, 9);
  }
}

TEST_F(BitmapFontTest, SceneTextGoesThroughTheSpriteRing) {
  ASSERT_TRUE(Load());
  font->DrawText3D("a\tb\nc", 0, 0, 0xffffffff, 2, 1);
  // Six vertices per character are taken; the tab and the break draw nothing.
  EXPECT_EQ(DREV::Sprite::UsedCount(), 30);
  EXPECT_EQ(device->CountCalls("DrawPrimitive TriangleList 0 18"), 1);
  EXPECT_EQ(device->GetRenderState(plat::RenderState::ZEnable), 1u);
  EXPECT_EQ(device->GetRenderState(plat::RenderState::ZWriteEnable), 0u);
  EXPECT_TRUE(reports.empty());
  device->ClearCalls();
  font->DrawText3D(std::string(86, 'x'), 0, 0, 0xffffffff, 2, 1);
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(Draws(), 0);
  EXPECT_FALSE(DREV::Sprite::Buffer()->IsLocked());
}

}  // namespace
