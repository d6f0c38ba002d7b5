// Screen text on OpenGL in a hidden main window: the generated overlay font drawn over black
// lights pixels inside the glyphs' quads and nowhere else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GraphicsGLFixture.h"
#include "graphics/overlay/BitmapFont.h"

using namespace drevtest;

namespace {

constexpr int kW = 256, kH = 128;

class FontGLTest : public GraphicsGLFixture {
 protected:
  FontGLTest() : GraphicsGLFixture(kW, kH) {}
};

TEST_F(FontGLTest, TextLightsPixelsOnlyInsideItsGlyphs) {
  DREV::GuiDrawing* gui = drev->GetGuiDrawing();
  ASSERT_NE(gui, nullptr);
  DREV::BitmapFont* font = gui->CurrentFont();
  ASSERT_NE(font, nullptr);
  ASSERT_TRUE(font->HasTexture());
  plat::GfxDevice& d = *drev->GetDevice();
  const std::string text = "HIH";
  const int x = 20, y = 30;
  const plat::GfxRect box = font->GetTextExtent(text, x, y, 1.0f);

  d.BeginScene();
  d.Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER | plat::CLEAR_STENCIL, plat::PackARGB(255, 0, 0, 0), 1.0f, 0);
  font->DrawText(text, float(x), float(y), plat::PackARGB(255, 255, 255, 255), 1.0f, 1, true, 0.0f);
  d.EndScene();
  std::vector<uint8_t> px;
  ASSERT_TRUE(d.ReadSurface(d.GetBackBuffer(), px));

  int inside = 0, outside = 0;
  for (int py = 0; py < kH; ++py) {
    for (int qx = 0; qx < kW; ++qx) {
      const bool lit = px[(size_t(py) * kW + size_t(qx)) * 4] > 64;
      const bool in = qx >= box.left && qx < box.right && py >= box.top && py < box.bottom;
      (in ? inside : outside) += lit ? 1 : 0;
    }
  }
  EXPECT_EQ(outside, 0);
  // Two H and an I of a 26-pixel face: well over a hundred pixels of stems and bars.
  EXPECT_GT(inside, 100);
  // Between the glyphs' ink the cell stays dark: not the whole quad is lit.
  EXPECT_LT(inside, (box.right - box.left) * (box.bottom - box.top) / 2);
  // The left stem of the first H lies in its first quarter.
  int stem = 0;
  for (int py = box.top; py < box.bottom; ++py)
    for (int qx = box.left; qx < box.left + font->Advance(DREV::BitmapFont::GlyphOf('H')) / 3; ++qx)
      stem += px[(size_t(py) * kW + size_t(qx)) * 4] > 128 ? 1 : 0;
  EXPECT_GT(stem, 15);
  EXPECT_TRUE(reports.empty());
}

}  // namespace
