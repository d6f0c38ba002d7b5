// The GL backend on a hidden window: clears, fixed-pipeline triangles, culling, effects,
// render targets and copies, capture, reset and simulated loss. Each runs with clip control
// and with the shader remap that stands in for it.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "GLDeviceFixture.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/ImageFile.h"

using namespace gfxtest;
using namespace plat;

namespace {

// Known shapes are drawn on a hidden 64x64 window and single pixels are read back, once for each
// clip path. The tests set their states, draw, and compare pixels chosen away from shape edges, so
// rounding at an edge does not matter. Pixel returns 0xRRGGBBAA, while vertex and clear colours
// are packed as ARGB, so the same colour is written differently on the two sides. The fixture
// turns depth testing off, and culling starts as CULL_CCW, so a test that leaves culling alone
// must draw clockwise.
class GLDeviceTest : public GLDeviceFixture {
 protected:
  // RGBA of one back-buffer pixel, (0, 0) the top left.
  uint32_t Pixel(int x, int y, Surface* s = nullptr) {
    if (!s) s = device->GetBackBuffer();
    std::vector<uint8_t> px;
    EXPECT_TRUE(device->ReadSurface(s, px));
    // Rows are packed without padding, so a pixel starts at (y * width + x) * 4; the width is that
    // of the surface read, which may be smaller than the window.
    const uint8_t* p = &px[(size_t(y) * s->Width() + x) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  }
  // A triangle in clip space; clockwise on screen unless reversed.
  void DrawTriangle(uint32_t argb, bool clockwise) {
    ColorVertex v[3] = {{-1, 1, 0.5f, argb}, {1, 1, 0.5f, argb}, {-1, -1, 0.5f, argb}};
    // Swapping two corners reverses the winding but covers the same pixels, so a difference on
    // screen comes from culling alone.
    if (!clockwise) std::swap(v[1], v[2]);
    device->SetFVF(FVF_XYZ | FVF_DIFFUSE);
    // A failed ASSERT leaves only this helper; the calling test goes on to its pixel checks.
    ASSERT_TRUE(device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof(ColorVertex)));
  }
};

TEST_P(GLDeviceTest, ClearFillsTheViewportOnly) {
  ASSERT_TRUE(device->Clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, PackARGB(255, 128, 64, 32), 1.0f, 0));
  EXPECT_EQ(Pixel(5, 5), 0x804020FFu);
  // Covers columns 0 to 31 and rows 0 to 15. If rows counted from the bottom, the second clear
  // would land on rows 48 to 63 and (1, 1) would keep the first colour.
  device->SetViewport(Viewport{0, 0, 32, 16, 0, 1});
  device->Clear(CLEAR_TARGET, PackARGB(255, 0, 255, 0), 1.0f, 0);
  EXPECT_EQ(Pixel(1, 1), 0x00FF00FFu);
  EXPECT_EQ(Pixel(40, 40), 0x804020FFu);
  EXPECT_EQ(Pixel(1, 20), 0x804020FFu);  // rows count from the top
}

TEST_P(GLDeviceTest, UnlitTriangleCoversTheUpperLeftHalf) {
  device->Clear(CLEAR_TARGET, PackARGB(255, 0, 0, 0), 1.0f, 0);
  DrawTriangle(PackARGB(255, 255, 0, 0), true);
  // The long edge runs from the lower left to the upper right corner, where x + y is about 64: 4 +
  // 4 is inside, 60 + 60 outside.
  EXPECT_EQ(Pixel(4, 4), 0xFF0000FFu);
  EXPECT_EQ(Pixel(60, 60), 0x000000FFu);
}

TEST_P(GLDeviceTest, TexturedScreenQuadKeepsTheTopRowAtTheTop) {
  Image img;
  img.width = img.height = 2;
  img.rgba = {255, 0, 0,   255, 0,   255, 0,   255,   // top: red, green
              0,   0, 255, 255, 255, 255, 255, 255};  // bottom: blue, white
  auto tex = device->CreateTextureFromImage(img, false);
  ASSERT_NE(tex, nullptr);
  const uint32_t white = 0xFFFFFFFFu;
  ScreenVertex q[4] = {{0, 0, 0.5f, 1, white, 0, 0},
                       {float(kW), 0, 0.5f, 1, white, 1, 0},
                       {0, float(kH), 0.5f, 1, white, 0, 1},
                       {float(kW), float(kH), 0.5f, 1, white, 1, 1}};
  device->SetTexture(0, tex.get());
  device->SetFVF(FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1);
  device->SetRenderState(RenderState::CullMode, CULL_NONE);
  ASSERT_TRUE(device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, q, sizeof(ScreenVertex)));
  // Pixels 8 and 56 fall at about 0.13 and 0.88 of the texture, so each of the four checks lands
  // in a different texel.
  EXPECT_EQ(Pixel(8, 8), 0xFF0000FFu);
  EXPECT_EQ(Pixel(56, 8), 0x00FF00FFu);
  EXPECT_EQ(Pixel(8, 56), 0x0000FFFFu);
  EXPECT_EQ(Pixel(56, 56), 0xFFFFFFFFu);
}

TEST_P(GLDeviceTest, ANewTextureInAFreedTexturesPlaceIsBound) {
  const uint32_t white = 0xFFFFFFFFu;
  ScreenVertex q[4] = {{0, 0, 0.5f, 1, white, 0, 0},
                       {float(kW), 0, 0.5f, 1, white, 1, 0},
                       {0, float(kH), 0.5f, 1, white, 0, 1},
                       {float(kW), float(kH), 0.5f, 1, white, 1, 1}};
  device->SetFVF(FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1);
  device->SetRenderState(RenderState::CullMode, CULL_NONE);
  for (uint8_t g : {uint8_t(0), uint8_t(255)}) {
    Image img;
    img.width = img.height = 1;
    img.rgba = {uint8_t(255 - g), g, 0, 255};
    // The texture dies at the end of each round, so the second may get the address or GL name of
    // the first. A binding cache that compared only those would skip the bind, and the second
    // round would not show green.
    auto tex = device->CreateTextureFromImage(img, false);
    device->SetTexture(0, tex.get());
    ASSERT_TRUE(device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, q, sizeof(ScreenVertex)));
    EXPECT_EQ(Pixel(20, 20), g ? 0x00FF00FFu : 0xFF0000FFu);
    // Unbound while it is still alive, so the device is not left pointing at a destroyed texture.
    device->SetTexture(0, nullptr);
  }
}

TEST_P(GLDeviceTest, CullModesRemoveTheNamedWinding) {
  struct Case {
    uint32_t cull;
    bool clockwise;
    bool drawn;
  } cases[] = {{CULL_CCW, true, true}, {CULL_CCW, false, false}, {CULL_CW, true, false},
               {CULL_CW, false, true}, {CULL_NONE, true, true},  {CULL_NONE, false, true}};
  // Each mode meets both windings. A triangle disappears just when its winding is the one the mode
  // names, and CULL_NONE keeps both.
  for (const Case& c : cases) {
    device->Clear(CLEAR_TARGET, PackARGB(255, 0, 0, 0), 1.0f, 0);
    device->SetRenderState(RenderState::CullMode, c.cull);
    DrawTriangle(PackARGB(255, 0, 0, 255), c.clockwise);
    EXPECT_EQ(Pixel(4, 4), c.drawn ? 0x0000FFFFu : 0x000000FFu)
        << "cull " << c.cull << (c.clockwise ? " clockwise" : " counter-clockwise");
  }
}

TEST_P(GLDeviceTest, IndexedDrawFromBuffersWithPackedColours) {
  struct V {
    float x, y, z;
    uint32_t color;
    float u, v;
  };
  auto decl = device->CreateVertexDeclaration(StandardDeclElements(3));
  // Room for two runs of four vertices, 96 bytes each; V is 24 bytes, the record size of standard
  // format 3.
  auto vb = device->CreateVertexBuffer(sizeof(V) * 8, USAGE_DYNAMIC | USAGE_WRITEONLY, GfxPool::Default);
  auto ib = device->CreateIndexBuffer(6 * 2, USAGE_NONE, GfxFormat::Index16, GfxPool::Managed);
  const uint32_t teal = PackARGB(255, 0, 128, 255);
  V quad[4] = {
      {-1, 1, 0.5f, teal, 0, 0}, {1, 1, 0.5f, teal, 1, 0}, {-1, -1, 0.5f, teal, 0, 1}, {1, -1, 0.5f, teal, 1, 1}};
  // A first run discards, the second appends behind it without waiting.
  void* p = vb->Lock(0, sizeof quad, LOCK_DISCARD);
  ASSERT_NE(p, nullptr);
  // The first run is all zeros, so a draw that ignored the base vertex would collapse to a point
  // and leave the checked pixels black.
  std::memset(p, 0, sizeof quad);
  vb->Unlock();
  // LOCK_NOOVERWRITE promises not to touch data already handed over, which holds because this
  // range starts at byte 96, just behind the first run.
  p = vb->Lock(sizeof quad, sizeof quad, LOCK_NOOVERWRITE);
  ASSERT_NE(p, nullptr);
  std::memcpy(p, quad, sizeof quad);
  vb->Unlock();
  uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(ib->Lock(0, 0, LOCK_NONE), idx, sizeof idx);
  ib->Unlock();
  device->Clear(CLEAR_TARGET, PackARGB(255, 0, 0, 0), 1.0f, 0);
  device->SetVertexDeclaration(decl.get());
  device->SetStreamSource(vb.get(), 0, sizeof(V));
  device->SetIndices(ib.get());
  // Base vertex 4 is added to each index, so index 0 reads vertex 4, the first of the second run.
  ASSERT_TRUE(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 4, 0, 4, 0, 2));
  // Red 0, green 128 and blue 255 must arrive in that order; with red and blue swapped the pixel
  // would read 0xFF8000FF.
  EXPECT_EQ(Pixel(10, 50), 0x0080FFFFu);
  EXPECT_EQ(Pixel(50, 10), 0x0080FFFFu);
}

TEST_P(GLDeviceTest, PointSpritesScaleWithDistance) {
  device->Clear(CLEAR_TARGET, PackARGB(255, 0, 0, 0), 1.0f, 0);
  device->SetFVF(FVF_XYZ | FVF_DIFFUSE);
  ColorVertex pt{0, 0, 0.5f, PackARGB(255, 255, 255, 0)};
  // Render states hold 32-bit integers, so a float size is passed as its bit pattern. Eight pixels
  // around the centre reach 4 each way: an offset of 2 is inside, 8 is outside.
  device->SetRenderState(RenderState::PointSize, FloatBits(8.0f));
  ASSERT_TRUE(device->DrawPrimitiveUP(PrimitiveType::PointList, 1, &pt, sizeof pt));
  EXPECT_EQ(Pixel(32 + 2, 32 + 2), 0xFFFF00FFu);
  EXPECT_EQ(Pixel(32 + 8, 32), 0x000000FFu);
  // Size 0.25 at distance 0.5 on a 64-pixel viewport with factors (0, 0, 1): 32 pixels.
  device->Clear(CLEAR_TARGET, PackARGB(255, 0, 0, 0), 1.0f, 0);
  device->SetRenderState(RenderState::PointSpriteEnable, 1);
  device->SetRenderState(RenderState::PointScaleEnable, 1);
  device->SetRenderState(RenderState::PointSize, FloatBits(0.25f));
  device->SetRenderState(RenderState::PointScaleA, FloatBits(0.0f));
  device->SetRenderState(RenderState::PointScaleB, FloatBits(0.0f));
  // The size is viewport height * size / sqrt(A + B * d + C * d * d), here 64 * 0.25 / sqrt(0.25)
  // = 32 pixels. That reaches 16 from the centre, so an offset of 12 is covered and 20 is not.
  // With factors (1, 0, 0) it would be 16 pixels and miss the first check.
  device->SetRenderState(RenderState::PointScaleC, FloatBits(1.0f));
  ASSERT_TRUE(device->DrawPrimitiveUP(PrimitiveType::PointList, 1, &pt, sizeof pt));
  EXPECT_EQ(Pixel(32 + 12, 32 - 12), 0xFFFF00FFu);
  EXPECT_EQ(Pixel(32 + 20, 32), 0x000000FFu);
}

TEST_P(GLDeviceTest, TwoSidedStencilSeparatesTheWindings) {
  device->Clear(CLEAR_TARGET | CLEAR_STENCIL, PackARGB(255, 0, 0, 0), 1.0f, 0);
  device->SetRenderState(RenderState::CullMode, CULL_NONE);
  device->SetRenderState(RenderState::StencilEnable, 1);
  device->SetRenderState(RenderState::TwoSidedStencilMode, 1);
  device->SetRenderState(RenderState::StencilRef, 5);
  // In two-sided mode StencilPass serves clockwise triangles and CCWStencilPass the others. From a
  // stencil cleared to 0, the first counts up to 1 and the second writes the reference, 5.
  device->SetRenderState(RenderState::StencilPass, STENCILOP_INCRSAT);
  device->SetRenderState(RenderState::CCWStencilPass, STENCILOP_REPLACE);
  // With colour writes off, these draws mark the stencil and leave the picture black.
  device->SetRenderState(RenderState::ColorWriteEnable, 0);
  DrawTriangle(0xFFFFFFFFu, true);  // upper left, clockwise: 1
  const uint32_t w = 0xFFFFFFFFu;
  ColorVertex lowerRightCcw[3] = {{1, 1, 0.5f, w}, {-1, -1, 0.5f, w}, {1, -1, 0.5f, w}};  // 5
  // Uses the vertex format that DrawTriangle has just set.
  ASSERT_TRUE(device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, lowerRightCcw, sizeof(ColorVertex)));
  device->SetRenderState(RenderState::ColorWriteEnable, 0xF);
  device->SetRenderState(RenderState::TwoSidedStencilMode, 0);
  // The stencil must stay as marked while it is tested, or the first full-screen draw could change
  // what the second one compares with.
  device->SetRenderState(RenderState::StencilPass, STENCILOP_KEEP);
  device->SetRenderState(RenderState::StencilFunc, CMP_EQUAL);
  ColorVertex full[4] = {{-1, 1, 0.5f, 0}, {1, 1, 0.5f, 0}, {-1, -1, 0.5f, 0}, {1, -1, 0.5f, 0}};
  // The whole screen is drawn twice, red where the stencil is 1 and green where it is 5. If both
  // windings had used the same operation, the two corners would come out the same colour.
  for (uint32_t ref : {1u, 5u}) {
    for (ColorVertex& v : full) v.color = ref == 1 ? PackARGB(255, 255, 0, 0) : PackARGB(255, 0, 255, 0);
    device->SetRenderState(RenderState::StencilRef, ref);
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, full, sizeof(ColorVertex));
  }
  EXPECT_EQ(Pixel(4, 4), 0xFF0000FFu);
  EXPECT_EQ(Pixel(60, 60), 0x00FF00FFu);
}

TEST_P(GLDeviceTest, DepthAndAlphaTest) {
  device->Clear(CLEAR_TARGET | CLEAR_ZBUFFER, PackARGB(255, 0, 0, 0), 1.0f, 0);
  device->SetRenderState(RenderState::ZEnable, 1);
  ColorVertex near[3] = {{-1, 1, 0.2f, PackARGB(255, 255, 0, 0)},
                         {1, 1, 0.2f, PackARGB(255, 255, 0, 0)},
                         {-1, -1, 0.2f, PackARGB(255, 255, 0, 0)}};
  ColorVertex far[3] = {{-1, 1, 0.8f, PackARGB(255, 0, 255, 0)},
                        {1, 1, 0.8f, PackARGB(255, 0, 255, 0)},
                        {-1, -1, 0.8f, PackARGB(255, 0, 255, 0)}};
  device->SetFVF(FVF_XYZ | FVF_DIFFUSE);
  device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, near, sizeof(ColorVertex));
  // The far triangle is drawn last, so without a working depth test its green would replace the
  // red.
  device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, far, sizeof(ColorVertex));
  EXPECT_EQ(Pixel(4, 4), 0xFF0000FFu);
  // Alpha 64 fails a greater-than-128 test and leaves the pixel as it was.
  device->SetRenderState(RenderState::ZEnable, 0);
  // Depth testing has just been switched off, since a triangle at 0.5 would fail against the
  // stored 0.2 and the pixel would stay red even with a broken alpha test.
  device->SetRenderState(RenderState::AlphaTestEnable, 1);
  device->SetRenderState(RenderState::AlphaFunc, CMP_GREATER);
  device->SetRenderState(RenderState::AlphaRef, 128);
  ColorVertex faint[3] = {{-1, 1, 0.5f, PackARGB(64, 0, 0, 255)},
                          {1, 1, 0.5f, PackARGB(64, 0, 0, 255)},
                          {-1, -1, 0.5f, PackARGB(64, 0, 0, 255)}};
  device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, faint, sizeof(ColorVertex));
  EXPECT_EQ(Pixel(4, 4), 0xFF0000FFu);
}

// Both passes cover the same pixels: P0 writes the red Tint and P1 adds green with factors One and
// One. inPosition and outColor are used without being declared here, so the effect compiler has to
// supply them.
const char* kTwoPassEffect = R"(
float4 Tint = {1, 0, 0, 1};
shared float4x4 WorldViewProjection;
vertex VS
%{
void main() { gl_Position = WorldViewProjection * vec4(inPosition.xyz, 1.0); }
%}
fragment Solid
%{
void main() { outColor = Tint; }
%}
fragment Green
%{
void main() { outColor = vec4(0.0, 1.0, 0.0, 1.0); }
%}
technique Technique0
{
  pass P0 { VertexShader = VS; PixelShader = Solid; CullMode = None; }
  pass P1 { VertexShader = VS; PixelShader = Green; AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; }
}
)";

TEST_P(GLDeviceTest, TwoPassEffectBlendsAndRestoresStates) {
  // Declared before the effect, so it is destroyed after it.
  EffectPool pool;
  std::string errors;
  auto fx = Effect::Create(*device, kTwoPassEffect, "two.fx", &pool, &errors);
  ASSERT_NE(fx, nullptr) << errors;
  fx->SetMatrix(fx->GetParameterByName("WorldViewProjection"), Mat4::Identity());
  device->Clear(CLEAR_TARGET, PackARGB(255, 0, 0, 0), 1.0f, 0);
  unsigned passes = 0;
  ASSERT_TRUE(fx->Begin(&passes));
  ASSERT_EQ(passes, 2u);
  device->SetVertexDeclaration(nullptr);
  // Format 5 has 20-byte records, which match the five floats of each vertex and the stride given
  // to the draw.
  auto decl = device->CreateVertexDeclaration(StandardDeclElements(5));
  device->SetVertexDeclaration(decl.get());
  float quad[4][5] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}};
  for (unsigned p = 0; p < passes; ++p) {
    ASSERT_TRUE(fx->BeginPass(p));
    ASSERT_TRUE(device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, 20));
    fx->EndPass();
  }
  ASSERT_TRUE(fx->End());
  // Red plus green gives yellow. Without blending, the second pass would leave plain green.
  EXPECT_EQ(Pixel(32, 32), 0xFFFF00FFu);
  // P1 switched blending on and P0 switched culling off; after End both are back at the values
  // they had before Begin, and no program is bound.
  EXPECT_EQ(device->GetRenderState(RenderState::AlphaBlendEnable), 0u);
  EXPECT_EQ(device->GetRenderState(RenderState::CullMode), uint32_t(CULL_CCW));
  EXPECT_EQ(device->GetProgram(), nullptr);
  // The fixed pipeline draws again after End.
  DrawTriangle(PackARGB(255, 0, 0, 255), true);
  EXPECT_EQ(Pixel(4, 4), 0x0000FFFFu);
}

TEST_P(GLDeviceTest, ResourcesMayOutliveTheDevice) {
  auto vb = device->CreateVertexBuffer(64, USAGE_NONE, GfxPool::Managed);
  auto rt = device->CreateTexture(8, 8, 1, USAGE_RENDERTARGET, GfxPool::Default);
  ASSERT_TRUE(device->SetRenderTarget(0, rt->GetSurfaceLevel(0)));
  std::string errors;
  auto fx = Effect::Create(*device, kTwoPassEffect, "two.fx", nullptr, &errors);
  ASSERT_NE(fx, nullptr) << errors;
  // The device goes first, while the texture is still its render target, so each resource must be
  // able to release itself without it. Nothing is compared afterwards: the test passes if the
  // resets below run without a crash.
  device.reset();
  fx.reset();
  rt.reset();
  vb.reset();
}

TEST_P(GLDeviceTest, CompileErrorReturnsTheGlslLog) {
  const char* bad =
      "vertex VS %{ void main() { gl_Position = undefinedThing; } %}\n"
      "fragment PS %{ void main() { outColor = vec4(1.0); } %}\n"
      "technique T { pass P { VertexShader = VS; PixelShader = PS; } }\n";
  std::string errors;
  EXPECT_EQ(Effect::Create(*device, bad, "bad.fx", nullptr, &errors), nullptr);
  // The identifier can only come from the compiler's message and the file name from the argument
  // to Create, so the error text must combine both.
  EXPECT_NE(errors.find("undefinedThing"), std::string::npos) << errors;
  EXPECT_NE(errors.find("bad.fx"), std::string::npos) << errors;
}

TEST_P(GLDeviceTest, RenderTargetDrawsAndStretchCopies) {
  auto rt = device->CreateTexture(32, 32, 1, USAGE_RENDERTARGET, GfxPool::Default);
  ASSERT_NE(rt, nullptr);
  // Kept so that the window's target can be bound again after drawing into the texture.
  Surface* back = device->GetRenderTarget(0);
  ASSERT_TRUE(device->SetRenderTarget(0, rt->GetSurfaceLevel(0)));
  // Binding a target also sets the viewport to its size, so DrawTriangle fills half of the 32x32
  // texture.
  EXPECT_EQ(device->GetViewport().width, 32);
  device->Clear(CLEAR_TARGET | CLEAR_ZBUFFER, PackARGB(255, 0, 0, 255), 1.0f, 0);
  DrawTriangle(PackARGB(255, 255, 0, 0), true);
  EXPECT_EQ(Pixel(2, 2, rt->GetSurfaceLevel(0)), 0xFF0000FFu);
  EXPECT_EQ(Pixel(30, 30, rt->GetSurfaceLevel(0)), 0x0000FFFFu);
  // The texture has to stop being the target before it is copied from and sampled below.
  ASSERT_TRUE(device->SetRenderTarget(0, back));
  device->Clear(CLEAR_TARGET, PackARGB(255, 0, 0, 0), 1.0f, 0);
  // The upper right quarter, the same size as the source, so (34, 2) shows source pixel (2, 2) and
  // (62, 30) shows (30, 30). A copy flipped top to bottom would swap red and blue here.
  GfxRect dst{32, 0, 64, 32};
  ASSERT_TRUE(device->StretchRect(rt->GetSurfaceLevel(0), nullptr, back, &dst, FILTER_NONE));
  EXPECT_EQ(Pixel(34, 2), 0xFF0000FFu);
  EXPECT_EQ(Pixel(62, 30), 0x0000FFFFu);
  EXPECT_EQ(Pixel(2, 2), 0x000000FFu);
  // A source rectangle larger than the source is refused.
  GfxRect big{0, 0, 64, 64};
  EXPECT_FALSE(device->StretchRect(rt->GetSurfaceLevel(0), &big, back, &big, FILTER_NONE));
  // The target texture samples like any texture: its top row is v = 0.
  device->SetTexture(0, rt.get());
  const uint32_t white = 0xFFFFFFFFu;
  ScreenVertex q[4] = {{0, 0, 0.5f, 1, white, 0, 0},
                       {float(kW), 0, 0.5f, 1, white, 1, 0},
                       {0, float(kH), 0.5f, 1, white, 0, 1},
                       {float(kW), float(kH), 0.5f, 1, white, 1, 1}};
  device->SetFVF(FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1);
  device->SetRenderState(RenderState::CullMode, CULL_NONE);
  device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, q, sizeof(ScreenVertex));
  EXPECT_EQ(Pixel(2, 2), 0xFF0000FFu);
  EXPECT_EQ(Pixel(60, 60), 0x0000FFFFu);
}

TEST_P(GLDeviceTest, CaptureWritesAReadablePng) {
  device->Clear(CLEAR_TARGET, PackARGB(255, 10, 20, 30), 1.0f, 0);
  DrawTriangle(PackARGB(255, 255, 255, 255), true);
  std::string path =
      (std::filesystem::temp_directory_path() / ("gfx_capture_" + std::to_string(getpid()) + ".png")).string();
  ASSERT_TRUE(device->SaveSurfaceToFile(path, ImageFileFormat::Png, device->GetBackBuffer()));
  DecodedImage img;
  std::string error;
  ASSERT_TRUE(LoadImageFile(path, &img, &error)) << error;
  std::filesystem::remove(path);
  ASSERT_EQ(img.info.width, kW);
  const uint8_t* tl = &img.faces[0].rgba[0];
  // The last pixel of the last row lies outside the triangle and keeps the clear colour; in R, G,
  // B, A order, bytes 0 and 2 are 10 and 30.
  const uint8_t* br = &img.faces[0].rgba[(size_t(kH - 1) * kW + kW - 1) * 4];
  EXPECT_EQ(tl[0], 255);
  EXPECT_EQ(br[0], 10);
  EXPECT_EQ(br[2], 30);
  EXPECT_EQ(device->Present(), GfxResult::Ok);
}

TEST_P(GLDeviceTest, ResetChangesSizeAndSamples) {
  auto vb = device->CreateVertexBuffer(64, USAGE_DYNAMIC | USAGE_WRITEONLY, GfxPool::Default);
  PresentParams p = device->Params();
  p.backBufferWidth = 96;
  p.backBufferHeight = 48;
  EXPECT_EQ(device->Reset(p), GfxResult::InvalidCall);  // a default-pool buffer is alive
  // Managed resources need not be freed for a reset, but default-pool ones must be.
  vb.reset();
  ASSERT_EQ(device->Reset(p), GfxResult::Ok);
  EXPECT_EQ(device->GetBackBuffer()->Width(), 96u);
  EXPECT_EQ(device->GetViewport().height, 48);
  // The fixture's setting is not relied on after a reset, so depth testing is turned off again.
  device->SetRenderState(RenderState::ZEnable, 0);
  device->Clear(CLEAR_TARGET, PackARGB(255, 0, 0, 0), 1.0f, 0);
  DrawTriangle(PackARGB(255, 0, 255, 0), true);
  // Column 90 exists only in the new 96x48 buffer, so a viewport left at the old width would not
  // reach it.
  EXPECT_EQ(Pixel(90, 2), 0x00FF00FFu);
  EXPECT_EQ(Pixel(90, 46), 0x000000FFu);
  p.multiSample = 4;
  ASSERT_EQ(device->Reset(p), GfxResult::Ok);
  device->SetRenderState(RenderState::ZEnable, 0);
  device->Clear(CLEAR_TARGET, PackARGB(255, 0, 0, 0), 1.0f, 0);
  DrawTriangle(PackARGB(255, 0, 255, 0), true);
  // With four samples a pixel, the read must still give one plain colour; this pixel is well
  // inside the triangle, where all its samples agree.
  EXPECT_EQ(Pixel(4, 4), 0x00FF00FFu);
  EXPECT_EQ(device->Present(), GfxResult::Ok);
}

TEST_P(GLDeviceTest, SimulatedLossRunsTheResetPath) {
  // The count of 2 is used up by the two TestCooperativeLevel calls that report DeviceLost; the
  // Present and the early Reset do not lower it.
  device->SimulateDeviceLoss(2);
  EXPECT_EQ(device->Present(), GfxResult::DeviceLost);
  EXPECT_EQ(device->TestCooperativeLevel(), GfxResult::DeviceLost);
  EXPECT_EQ(device->Reset(device->Params()), GfxResult::DeviceLost);
  EXPECT_EQ(device->TestCooperativeLevel(), GfxResult::DeviceLost);
  // Only in this state does Reset succeed; the attempt made while the device was still lost was
  // refused.
  EXPECT_EQ(device->TestCooperativeLevel(), GfxResult::DeviceNotReset);
  ASSERT_EQ(device->Reset(device->Params()), GfxResult::Ok);
  EXPECT_EQ(device->TestCooperativeLevel(), GfxResult::Ok);
  device->SetRenderState(RenderState::ZEnable, 0);
  device->Clear(CLEAR_TARGET, PackARGB(255, 1, 2, 3), 1.0f, 0);
  EXPECT_EQ(device->Present(), GfxResult::Ok);
  // Read after Present, so the back buffer must keep its contents when it is shown.
  EXPECT_EQ(Pixel(0, 0), 0x010203FFu);
}

// False lets the device use clip control and true forces the shader remap; ClipPathName puts the
// path into the test name, so a failure tells which one broke.
INSTANTIATE_TEST_SUITE_P(ClipPaths, GLDeviceTest, ::testing::Values(false, true), ClipPathName);

}  // namespace
