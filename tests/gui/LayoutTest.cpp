// Where widgets land: GUI units to pixels at 800 x 600 and 1280 x 1024 with both anchors, the
// aspect after a reset, texture cells and coordinates, the sprite transform and nine-slice cuts.
#include <cmath>

#include "graphics/overlay/Sprite.h"
#include "support/GuiFixture.h"

using namespace drevtest;
using DREV::Matrix4;
using DREV::Vector3;

namespace {

struct RectCase {
  const char* name;
  int width, height;
  float x, y, w, h;
  int align;
  int left, top, right, bottom;
};

class ScreenRect : public GuiTest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(ScreenRect, FromGuiUnits) {
  const RectCase& c = GetParam();
  gui->UpdateScreenSize(c.width, c.height);
  Matrix4 world;
  world.m[3][0] = c.x;
  world.m[3][1] = c.y;
  DREV::Rect r{-7, -7, -7, -7};
  gui->ComputeScreenRect(r, world, c.align, Vector3{c.w, c.h, 0});
  EXPECT_EQ(r.left, c.left);
  EXPECT_EQ(r.top, c.top);
  EXPECT_EQ(r.right, c.right);
  EXPECT_EQ(r.bottom, c.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenRect,
    ::testing::Values(RectCase{"full_centred", 800, 600, 0, 0, 2, 1.5f, 0, 0, 0, 800, 600},
                      RectCase{"full_top_left", 800, 600, 0, 0, 2, 1.5f, 1, 400, 300, 1200, 900},
                      RectCase{"corner_quarter", 800, 600, -1, 0.75f, 0.5f, 0.375f, 1, 0, 0, 200, 150},
                      RectCase{"small_centred", 800, 600, 0.5f, 0, 0.25f, 0.375f, 0, 550, 225, 650, 375},
                      // 1280 x 1024 is narrower than 4:3: after a reset the GUI keeps a 4:3 aspect.
                      RectCase{"full_1280", 1280, 1024, 0, 0, 2, 1.5f, 0, 0, 0, 1280, 1024},
                      RectCase{"corner_1280", 1280, 1024, -1, 0.75f, 0.5f, 0.375f, 1, 0, 0, 320, 256},
                      RectCase{"bad_align_leaves_rect", 800, 600, 0, 0, 2, 1.5f, 2, -7, -7, -7, -7},
                      // 1280 x 720 is wider than 4:3: the virtual screen is narrowed to its middle.
                      RectCase{"wide_1280x720", 1280, 720, -1, 0.75f, 2, 1.5f, 1, 160, 0, 1120, 720}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuiTest, AspectAfterResetIsLimitedToFourByThree) {
  gui->UpdateScreenSize(1280, 720);
  EXPECT_FLOAT_EQ(gui->GetHeightToWidth(), 0.5625f);
  gui->UpdateScreenSize(1280, 1024);
  EXPECT_FLOAT_EQ(gui->GetHeightToWidth(), 0.75f);
  EXPECT_FLOAT_EQ(gui->GetWidthToHeight(), 1.3333334f);
}

struct CellCase {
  int cell, edge, width;
  int left, top, right, bottom;
};

TEST_F(GuiTest, CellsRunAcrossThenDown) {
  const CellCase cases[] = {{5, 64, 256, 64, 64, 128, 128},  {0, 64, 256, 0, 0, 64, 64},
                            {3, 64, 256, 192, 0, 256, 64},   {4, 64, 256, 0, 64, 64, 128},
                            {9, 64, 128, 64, 256, 128, 320}, {2, 0, 256, 0, 0, 0, 0}};
  for (const CellCase& c : cases) {
    // The bound width is what the cell arithmetic divides by.
    DREV::GuiDrawing probe;
    probe.SetScreenSize(800, 600);
    WritePng(files.File("sheet" + std::to_string(c.width) + ".png"), unsigned(c.width), 64, 255, 255, 255);
    DREV::TextureHandle h;
    h.SetTexture(files.File("sheet" + std::to_string(c.width) + ".png"));
    probe.BindTexture(h);
    const DREV::Rect r = probe.CellRect(c.cell, c.edge);
    EXPECT_EQ(r.left, c.left) << c.cell;
    EXPECT_EQ(r.top, c.top) << c.cell;
    EXPECT_EQ(r.right, c.right) << c.cell;
    EXPECT_EQ(r.bottom, c.bottom) << c.cell;
  }
}

// The vertices of the last quad the GUI wrote to the sprite ring.
std::vector<DREV::GuiDrawing::Vertex> LastVertices(int n) {
  std::vector<DREV::GuiDrawing::Vertex> out(static_cast<size_t>(n));
  plat::VertexBuffer* vb = DREV::Sprite::Buffer();
  const int used = DREV::Sprite::UsedCount();
  if (!vb || used < n) return {};
  auto* data = static_cast<const DREV::GuiDrawing::Vertex*>(vb->Lock(0, 0, plat::LOCK_READONLY));
  if (!data) return {};
  for (int i = 0; i < n; ++i) out[size_t(i)] = data[used - n + i];
  vb->Unlock();
  return out;
}

TEST_F(GuiTest, SpriteTexelsBecomeCoordinatesOfTheBoundSize) {
  WritePng(files.File("t256.png"), 256, 256, 255, 255, 255);
  DREV::TextureHandle h;
  h.SetTexture(files.File("t256.png"));
  gui->BeginDraw();
  gui->BindTexture(h);
  gui->SetSpriteTransform(Matrix4{}, 2, 1.5f, 1);
  gui->DrawSprite(DREV::Rect{0, 0, 128, 64}, 0);
  auto v = LastVertices(4);
  ASSERT_EQ(v.size(), 4u);
  // Strip order: (left, bottom), (left, top), (right, bottom), (right, top), covering the screen.
  const float expect[4][4] = {{-1, -1, 0, 0.25f}, {-1, 1, 0, 0}, {1, -1, 0.5f, 0.25f}, {1, 1, 0.5f, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(v[size_t(i)].x, expect[i][0], 1e-5f) << i;
    EXPECT_NEAR(v[size_t(i)].y, expect[i][1], 1e-5f) << i;
    EXPECT_NEAR(v[size_t(i)].u, expect[i][2], 1e-5f) << i;
    EXPECT_NEAR(v[size_t(i)].v, expect[i][3], 1e-5f) << i;
  }
  // Without a texture the bound size is 1 x 1: texels are the coordinates.
  gui->BindNoTexture();
  gui->DrawSprite(DREV::Rect{0, 0, 3, 2}, 1);
  v = LastVertices(4);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_FLOAT_EQ(v[3].u, 3);
  EXPECT_FLOAT_EQ(v[0].v, 2);
  // An align that is neither 0 nor 1 draws nothing.
  const int before = DREV::Sprite::UsedCount();
  gui->DrawSprite(DREV::Rect{0, 0, 3, 2}, 4);
  EXPECT_EQ(DREV::Sprite::UsedCount(), before);
  gui->EndDraw();
}

TEST_F(GuiTest, FullScreenQuadMovesDownByItsOffset) {
  gui->BeginDraw();
  gui->DrawFullScreenQuad(0);
  auto v = LastVertices(4);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_FLOAT_EQ(v[1].y, 1);
  EXPECT_FLOAT_EQ(v[0].y, -1);
  gui->DrawFullScreenQuad(300);
  v = LastVertices(4);
  EXPECT_FLOAT_EQ(v[1].y, 0);
  EXPECT_FLOAT_EQ(v[0].y, -2);
  EXPECT_FLOAT_EQ(v[1].u, 0);
  EXPECT_FLOAT_EQ(v[1].v, 0);
  EXPECT_FLOAT_EQ(v[2].u, 1);
  EXPECT_FLOAT_EQ(v[2].v, 1);
  gui->EndDraw();
}

struct FrameCase {
  const char* name;
  unsigned texHeight;
  bool large;
  float border;      // GUI units
  float cutTexels;   // first cut
  float usedTexels;  // 2b + c
};

TEST_F(GuiTest, NineSliceCutsFollowTheTextureHeight) {
  const FrameCase cases[] = {{"large_256", 256, true, 0.1f, 64, 256},
                             {"small_256", 256, false, 0.05f, 32, 256},
                             {"other_128", 128, true, 0.05f, 32, 128}};
  for (const FrameCase& c : cases) {
    const std::string file = files.File(std::string(c.name) + ".png");
    WritePng(file, c.texHeight, c.texHeight, 255, 255, 255);
    DREV::TextureHandle h;
    h.SetTexture(file);
    gui->BeginDraw();
    gui->BindTexture(h);
    Device().ClearCalls();
    // A 1 x 1 frame hanging from the screen centre.
    gui->DrawFrame(1, Matrix4{}, Vector3{1, 1, 0}, c.large);
    EXPECT_EQ(Device().CountCalls("DrawPrimitive TriangleList"), 1) << c.name;
    auto v = LastVertices(54);
    ASSERT_EQ(v.size(), 54u) << c.name;
    // Cell 0 (top-left corner): its right edge is one border in, in clip x (GUI x x 1 on 4:3).
    EXPECT_NEAR(v[2].x, c.border, 1e-5f) << c.name;
    EXPECT_NEAR(v[2].u, c.cutTexels / float(c.texHeight), 1e-5f) << c.name;
    // The last cell ends at the used part of the texture and the frame's far corner.
    EXPECT_NEAR(v[53].u, c.usedTexels / float(c.texHeight), 1e-5f) << c.name;
    EXPECT_NEAR(v[53].x, 1.0f, 1e-5f) << c.name;
    EXPECT_NEAR(v[50].y, -4.0f / 3.0f, 1e-5f) << c.name;
    gui->EndDraw();
  }
}

TEST_F(GuiTest, PixelsToUnitsAndClip) {
  const Vector3 u = DREV::Widget::PixelsToUnits(80, 0);
  EXPECT_FLOAT_EQ(u.x, 0.2f);
  EXPECT_FLOAT_EQ(DREV::Widget::PixelsToUnits(0, -1).y, 1.5f / 600);
  const Vector3 c = gui->PixelToClip(400, 150);
  EXPECT_FLOAT_EQ(c.x, 0);
  EXPECT_FLOAT_EQ(c.y, 0.5f);
  EXPECT_FLOAT_EQ(c.z, 1);
}

}  // namespace
