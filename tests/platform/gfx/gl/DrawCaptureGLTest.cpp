// A frame captured at the device and drawn again by the replay gives the same picture: an indexed
// draw from a buffer with a base vertex and a first index, a textured draw from memory with
// blending, and two draws of one program with different values; also after other states were
// set in between, and the capture reaches only draws made while it runs.
#include <cstring>
#include <vector>

#include "GLDeviceFixture.h"
#include "platform/gfx/DrawCapture.h"
#include "platform/gfx/ImageFile.h"

using namespace gfxtest;
using namespace plat;

namespace {

class DrawCaptureGLTest : public GLDeviceFixture {
 protected:
  std::vector<uint8_t> Picture() {
    std::vector<uint8_t> px;
    EXPECT_TRUE(device->ReadSurface(device->GetBackBuffer(), px));
    return px;
  }
  void DrawFrame() {
    device->BeginScene();
    device->Clear(CLEAR_TARGET, PackARGB(255, 20, 20, 20), 1.0f, 0);
    device->SetRenderState(RenderState::CullMode, CULL_NONE);
    // Vertices 0 and 1 would cover the whole buffer in red: the draw must reach only 2 to 5.
    const uint32_t red = PackARGB(255, 255, 0, 0), green = PackARGB(255, 0, 200, 0);
    const float w = float(kW), h = float(kH);
    ScreenVertex v[6] = {{0, 0, 0.5f, 1, red, 0, 0},       {w, h, 0.5f, 1, red, 0, 0},
                         {0, 0, 0.5f, 1, green, 0, 0},     {w / 2, 0, 0.5f, 1, green, 0, 0},
                         {0, h / 2, 0.5f, 1, green, 0, 0}, {w / 2, h / 2, 0.5f, 1, green, 0, 0}};
    if (!vb) {
      vb = device->CreateVertexBuffer(sizeof v, USAGE_WRITEONLY, GfxPool::Managed);
      std::memcpy(vb->Lock(0, 0, LOCK_NONE), v, sizeof v);
      vb->Unlock();
      const uint16_t idx[6] = {1, 2, 3, 3, 2, 4};
      ib = device->CreateIndexBuffer(sizeof idx, USAGE_WRITEONLY, GfxFormat::Index16, GfxPool::Managed);
      std::memcpy(ib->Lock(0, 0, LOCK_NONE), idx, sizeof idx);
      ib->Unlock();
      Image img;
      img.width = img.height = 2;
      img.rgba = {255, 255, 0, 255, 0, 255, 255, 255, 255, 0, 255, 255, 255, 255, 255, 255};
      texture = device->CreateTextureFromImage(img, false);
      program = device->CreateProgram(
          "uniform vec2 Shift;\nvoid main() { gl_Position = vec4(inPosition.xy + Shift, "
          "0.5, 1.0); }\n",
          "uniform vec4 Tint;\nvoid main() { outColor = Tint; }\n", nullptr);
      ASSERT_NE(program, nullptr);
    }
    device->SetFVF(FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1);
    device->SetStreamSource(vb.get(), 0, sizeof(ScreenVertex));
    device->SetIndices(ib.get());
    ASSERT_TRUE(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 1, 1, 4, 0, 2));
    // The texture, half blended over the grey, on the bottom left.
    const uint32_t white = 0x80FFFFFFu;
    ScreenVertex q[4] = {{0, h / 2, 0.5f, 1, white, 0, 0},
                         {w / 2, h / 2, 0.5f, 1, white, 1, 0},
                         {0, h, 0.5f, 1, white, 0, 1},
                         {w / 2, h, 0.5f, 1, white, 1, 1}};
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, BLEND_SRCALPHA);
    device->SetRenderState(RenderState::DestBlend, BLEND_INVSRCALPHA);
    device->SetTexture(0, texture.get());
    ASSERT_TRUE(device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, q, sizeof(ScreenVertex)));
    device->SetTexture(0, nullptr);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    // The program twice, on the right half: a blue triangle above, a yellow one below.
    ColorVertex t[3] = {{0.1f, 0.1f, 0, 0}, {0.9f, 0.1f, 0, 0}, {0.5f, 0.9f, 0, 0}};
    device->SetFVF(FVF_XYZ | FVF_DIFFUSE);
    device->SetProgram(program.get());
    const float blue[4] = {0, 0, 1, 1}, yellow[4] = {1, 1, 0, 1}, up[2] = {0, 0}, down[2] = {0, -1};
    program->SetUniform(program->Location("Tint"), UniformType::Float4, blue, 1);
    program->SetUniform(program->Location("Shift"), UniformType::Float2, up, 1);
    ASSERT_TRUE(device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, t, sizeof(ColorVertex)));
    program->SetUniform(program->Location("Tint"), UniformType::Float4, yellow, 1);
    program->SetUniform(program->Location("Shift"), UniformType::Float2, down, 1);
    ASSERT_TRUE(device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, t, sizeof(ColorVertex)));
    device->SetProgram(nullptr);
    device->EndScene();
  }
  std::unique_ptr<VertexBuffer> vb;
  std::unique_ptr<IndexBuffer> ib;
  std::unique_ptr<Texture> texture;
  std::unique_ptr<ShaderProgram> program;
};

TEST_P(DrawCaptureGLTest, TheReplayDrawsTheCapturedPicture) {
  DrawCapture capture;
  capture.Start(*device);
  DrawFrame();
  capture.Stop();
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<uint8_t> drawn = Picture();
  EXPECT_EQ(capture.Draws().size(), 4u);
  EXPECT_EQ(capture.Events().size(), 5u);  // the clear too
  EXPECT_EQ(capture.Triangles(), 6u);
  EXPECT_EQ(capture.Skipped(), 0);
  // Each quarter got what it was drawn with (the frame is not trivially one colour).
  auto at = [&](const std::vector<uint8_t>& px, int x, int y) { return px[(size_t(y) * kW + size_t(x)) * 4 + 1]; };
  EXPECT_EQ(at(drawn, 10, 10), 200);                      // green, not the red of vertices 0 and 1
  EXPECT_GT(drawn[(size_t(20) * kW + 48) * 4 + 2], 200);  // blue above on the right

  DrawReplay replay(*device, capture);
  // Other states and another picture in between: the replay still draws the same.
  device->Clear(CLEAR_TARGET, PackARGB(255, 255, 255, 255), 1.0f, 0);
  device->SetRenderState(RenderState::AlphaBlendEnable, 1);
  device->SetRenderState(RenderState::CullMode, CULL_CW);
  replay.Prime();
  for (int frame = 0; frame < 3; ++frame) {
    replay.Frame();
    EXPECT_EQ(Picture(), drawn) << "frame " << frame;
  }
  // Nothing drawn after the capture stopped reached it.
  DrawFrame();
  EXPECT_EQ(capture.Draws().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(ClipPaths, DrawCaptureGLTest, ::testing::Bool(), ClipPathName);

}  // namespace
