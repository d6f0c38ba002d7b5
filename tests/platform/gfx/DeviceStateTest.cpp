// Sticky states, state blocks, render targets, reset and loss, and capabilities of the device,
// on the recording backend.
#include <gtest/gtest.h>

#include "platform/gfx/RecordingDevice.h"

using namespace plat;

namespace {

// Drives a RecordingDevice through its public calls and reads the outcome back through the
// matching getters. The tests share no device, so each result depends only on the calls in its own
// test. State is set directly, recorded or captured in a state block and applied later, or put
// back to defaults by Reset. Created objects are held by owning pointers, and the device has to
// notice when one is freed. Order matters most for loss, where Present, TestCooperativeLevel and
// Reset depend on what came before.
TEST(DeviceState, DefaultsMatchTheOriginalDevice) {
  RecordingDevice d;
  struct {
    RenderState state;
    // Render states are all stored as 32-bit integers, so a float state such as PointSize is
    // compared by its bit pattern.
    uint32_t value;
  } cases[] = {{RenderState::ZEnable, 1},
               {RenderState::ZWriteEnable, 1},
               {RenderState::ZFunc, CMP_LESSEQUAL},
               {RenderState::CullMode, CULL_CCW},
               {RenderState::FillMode, FILL_SOLID},
               {RenderState::AlphaBlendEnable, 0},
               {RenderState::SrcBlend, BLEND_ONE},
               {RenderState::DestBlend, BLEND_ZERO},
               {RenderState::StencilMask, 0xFFFFFFFFu},
               {RenderState::ColorWriteEnable, 0xF},
               {RenderState::PointSize, FloatBits(1.0f)}};
  for (const auto& c : cases) EXPECT_EQ(d.GetRenderState(c.state), c.value) << int(c.state);
  EXPECT_EQ(d.GetTextureStageState(0, StageState::ColorOp), uint32_t(TOP_MODULATE));
  EXPECT_EQ(d.GetTextureStageState(1, StageState::ColorOp), uint32_t(TOP_DISABLE));
  EXPECT_EQ(d.GetTransform(TransformState::World), Mat4::Identity());
  EXPECT_EQ(d.GetViewport().width, 800);
}

TEST(DeviceState, StatesStayUntilChanged) {
  RecordingDevice d;
  d.SetRenderState(RenderState::AlphaBlendEnable, 1);
  // Passes the float's bits, not its value: converting -0.0005 to an integer would give 0. Readers
  // must undo it with BitsFloat.
  d.SetRenderState(RenderState::DepthBias, FloatBits(-0.0005f));
  d.SetSamplerState(3, SamplerState::MinFilter, FILTER_LINEAR);
  Mat4 m = Mat4::Identity();
  // Makes the matrix differ from the identity; otherwise the later check could pass without
  // anything having been stored.
  m.At(3, 0) = 5.0f;
  d.SetTransform(TransformState::View, m);
  auto vb = d.CreateVertexBuffer(72, USAGE_NONE, GfxPool::Managed);
  d.SetFVF(FVF_XYZ | FVF_DIFFUSE);
  d.SetStreamSource(vb.get(), 0, 16);
  // A whole frame runs between setting and reading, since the states must survive drawing and
  // presenting. The triangle needs 3 vertices of 16 bytes, 48 of the 72 in the buffer.
  d.BeginScene();
  EXPECT_TRUE(d.DrawPrimitive(PrimitiveType::TriangleList, 0, 1));
  d.EndScene();
  EXPECT_EQ(d.Present(), GfxResult::Ok);
  EXPECT_EQ(d.GetRenderState(RenderState::AlphaBlendEnable), 1u);
  EXPECT_FLOAT_EQ(BitsFloat(d.GetRenderState(RenderState::DepthBias)), -0.0005f);
  EXPECT_EQ(d.GetSamplerState(3, SamplerState::MinFilter), uint32_t(FILTER_LINEAR));
  // Stage 2 still has its default, so the call for stage 3 touched that stage alone.
  EXPECT_EQ(d.GetSamplerState(2, SamplerState::MinFilter), uint32_t(FILTER_POINT));
  EXPECT_EQ(d.GetTransform(TransformState::View), m);
  // Out-of-range stages are ignored rather than written.
  d.SetSamplerState(kMaxTextureStages, SamplerState::MinFilter, FILTER_LINEAR);
  EXPECT_EQ(d.GetSamplerState(kMaxTextureStages, SamplerState::MinFilter), 0u);
}

TEST(DeviceState, DeclarationAndFvfReplaceEachOther) {
  RecordingDevice d;
  auto decl = d.CreateVertexDeclaration(StandardDeclElements(4));
  d.SetFVF(FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1);
  // Position with w takes 16 bytes, the colour 4 and one pair of texture coordinates 8, which
  // makes 28.
  EXPECT_EQ(d.CurrentLayout()->Stride(), 28u);
  d.SetVertexDeclaration(decl.get());
  // Only one of the two describes the layout at a time: setting a declaration zeroes the FVF, and
  // setting an FVF below clears the declaration.
  EXPECT_EQ(d.GetFVF(), 0u);
  EXPECT_EQ(d.GetVertexDeclaration(), decl.get());
  EXPECT_EQ(*d.CurrentLayout(), *decl);
  d.SetFVF(FVF_XYZ | FVF_DIFFUSE);
  EXPECT_EQ(d.GetVertexDeclaration(), nullptr);
  EXPECT_EQ(d.CurrentLayout()->Stride(), 16u);
}

TEST(DeviceState, RecordedBlockAppliesLaterOnly) {
  RecordingDevice d;
  ASSERT_TRUE(d.BeginStateBlock());
  // A second begin is refused but does not end the recording; the calls that follow still land in
  // the block.
  EXPECT_FALSE(d.BeginStateBlock());
  d.SetRenderState(RenderState::AlphaBlendEnable, 1);
  d.SetRenderState(RenderState::SrcBlend, BLEND_SRCALPHA);
  d.SetRenderState(RenderState::SrcBlend, BLEND_INVSRCALPHA);
  d.SetTextureStageState(0, StageState::ColorOp, TOP_SELECTARG2);
  auto block = d.EndStateBlock();
  ASSERT_NE(block, nullptr);
  // Four calls leave three entries, because the second SrcBlend replaces the first.
  EXPECT_EQ(block->Entries().size(), 3u);
  EXPECT_EQ(d.GetRenderState(RenderState::AlphaBlendEnable), 0u);  // recording does not apply
  block->Apply(d);
  EXPECT_EQ(d.GetRenderState(RenderState::AlphaBlendEnable), 1u);
  EXPECT_EQ(d.GetRenderState(RenderState::SrcBlend), uint32_t(BLEND_INVSRCALPHA));
  EXPECT_EQ(d.GetTextureStageState(0, StageState::ColorOp), uint32_t(TOP_SELECTARG2));
  // The recording was closed above, so there is nothing to hand out.
  EXPECT_EQ(d.EndStateBlock(), nullptr);
}

TEST(DeviceState, CapturedBlockRestoresEverything) {
  RecordingDevice d;
  auto decl = d.CreateVertexDeclaration(StandardDeclElements(6));
  d.SetVertexDeclaration(decl.get());
  d.SetRenderState(RenderState::CullMode, CULL_NONE);
  // Takes a snapshot of the current state, with no recording involved.
  auto saved = d.CreateStateBlock();
  d.SetRenderState(RenderState::CullMode, CULL_CW);
  // This state was not touched before the snapshot, yet applying the block has to put it back to
  // 0. The block therefore covers defaults as well as explicit settings.
  d.SetRenderState(RenderState::StencilEnable, 1);
  // Drops the declaration, so applying the block has to bind it again.
  d.SetFVF(FVF_XYZ);
  saved->Apply(d);
  EXPECT_EQ(d.GetRenderState(RenderState::CullMode), uint32_t(CULL_NONE));
  EXPECT_EQ(d.GetRenderState(RenderState::StencilEnable), 0u);
  EXPECT_EQ(d.GetVertexDeclaration(), decl.get());
}

TEST(DeviceState, RenderTargetsAreOnlyTargetTexturesAndResetTheViewport) {
  RecordingDevice d;
  auto plain = d.CreateTexture(64, 64, 1, USAGE_NONE, GfxPool::Managed);
  auto rt = d.CreateTexture(256, 192, 1, USAGE_RENDERTARGET, GfxPool::Default);
  ASSERT_NE(rt, nullptr);
  // A render target must live in the default pool; the managed pool gives null.
  EXPECT_EQ(d.CreateTexture(64, 64, 1, USAGE_RENDERTARGET, GfxPool::Managed), nullptr);
  // Three refusals: a texture made without the render target usage, a target index other than 0,
  // and null. To return to the screen, pass the back buffer as done below.
  EXPECT_FALSE(d.SetRenderTarget(0, plain->GetSurfaceLevel(0)));
  EXPECT_FALSE(d.SetRenderTarget(1, rt->GetSurfaceLevel(0)));
  EXPECT_FALSE(d.SetRenderTarget(0, nullptr));
  EXPECT_EQ(rt->GetSurfaceLevel(1), nullptr);
  ASSERT_TRUE(d.SetRenderTarget(0, rt->GetSurfaceLevel(0)));
  // Setting a target replaces the viewport with one covering all of it, so a custom viewport has
  // to be set afterwards.
  EXPECT_EQ(d.GetViewport(), (Viewport{0, 0, 256, 192, 0, 1}));
  EXPECT_EQ(d.GetRenderTarget(0), rt->GetSurfaceLevel(0));
  ASSERT_TRUE(d.SetRenderTarget(0, d.GetBackBuffer()));
  EXPECT_EQ(d.GetViewport().width, 800);
}

TEST(DeviceState, FreedObjectsDropOutOfTheBindings) {
  RecordingDevice d;
  auto tex = d.CreateTexture(4, 4, 1, USAGE_NONE, GfxPool::Managed);
  auto rt = d.CreateTexture(16, 16, 1, USAGE_RENDERTARGET, GfxPool::Default);
  auto vb = d.CreateVertexBuffer(64, USAGE_NONE, GfxPool::Managed);
  auto ib = d.CreateIndexBuffer(12, USAGE_NONE, GfxFormat::Index16, GfxPool::Managed);
  auto decl = d.CreateVertexDeclaration(StandardDeclElements(2));
  d.SetTexture(2, tex.get());
  d.SetStreamSource(vb.get(), 0, 24);
  d.SetIndices(ib.get());
  d.SetVertexDeclaration(decl.get());
  ASSERT_TRUE(d.SetRenderTarget(0, rt->GetSurfaceLevel(0)));
  // Keeps the old address after the texture is freed, to be passed on as a value and not read
  // through. No texture is created before its use below, since a new one could land on the same
  // address.
  BaseTexture* stale = tex.get();
  tex.reset();
  rt.reset();
  ib.reset();
  decl.reset();
  EXPECT_EQ(d.GetTexture(2), nullptr);
  EXPECT_EQ(d.GetIndices(), nullptr);
  // Freeing the bound target puts the back buffer in its place, and the viewport goes from the
  // target's 16 wide back to 800.
  EXPECT_EQ(d.GetRenderTarget(0), d.GetBackBuffer());
  EXPECT_EQ(d.GetViewport().width, 800);
  d.SetTexture(0, stale);  // a pointer to a freed texture binds nothing
  EXPECT_EQ(d.GetTexture(0), nullptr);
  // The layout was copied when set, so drawing after its declaration is gone still reads it.
  EXPECT_TRUE(d.DrawPrimitive(PrimitiveType::LineList, 0, 1));
  // Freed last because the draw above still needs it: a copied layout is enough to draw with, a
  // missing vertex buffer is not.
  vb.reset();
  EXPECT_EQ(d.GetStreamSource(), nullptr);
  EXPECT_FALSE(d.DrawPrimitive(PrimitiveType::LineList, 0, 1));
}

TEST(DeviceState, ResetIsRefusedWhileDefaultPoolObjectsLive) {
  RecordingDevice d;
  PresentParams p;
  p.backBufferWidth = 1024;
  p.backBufferHeight = 768;
  p.multiSample = 2;
  // Stays alive through the successful Reset below, as managed objects do not stand in its way.
  auto managed = d.CreateVertexBuffer(64, USAGE_NONE, GfxPool::Managed);
  auto dynamicVb = d.CreateVertexBuffer(12288, USAGE_DYNAMIC | USAGE_WRITEONLY, GfxPool::Default);
  auto block = d.CreateStateBlock();
  // Only the dynamic buffer counts here. The state block is not included in this number but blocks
  // Reset all the same.
  EXPECT_EQ(d.LiveDefaultPoolResources(), 1);
  EXPECT_EQ(d.Reset(p), GfxResult::InvalidCall);
  dynamicVb.reset();
  EXPECT_EQ(d.Reset(p), GfxResult::InvalidCall);  // the state block still lives
  block.reset();
  // Moves a state off its default so that the check after Reset can show it was put back.
  d.SetRenderState(RenderState::FillMode, FILL_WIREFRAME);
  Surface* back = d.GetBackBuffer();
  ASSERT_EQ(d.Reset(p), GfxResult::Ok);
  EXPECT_EQ(d.GetBackBuffer(), back);  // a kept pointer stays valid
  EXPECT_EQ(back->Width(), 1024u);
  EXPECT_EQ(d.Params().SampleCount(), 2u);
  EXPECT_EQ(d.GetRenderState(RenderState::FillMode), uint32_t(FILL_SOLID));  // states back to defaults
  EXPECT_EQ(d.GetRenderTarget(0), d.GetBackBuffer());
}

TEST(DeviceState, SampleCountsOtherThanTwoAndFourMeanNone) {
  // Unsupported counts are not rounded to a near one: 8 gives 0, not 4.
  for (unsigned s : {0u, 1u, 3u, 8u, 16u}) {
    PresentParams p;
    p.multiSample = s;
    EXPECT_EQ(p.SampleCount(), 0u) << s;
  }
  PresentParams p;
  p.multiSample = 4;
  EXPECT_EQ(p.SampleCount(), 4u);
}

TEST(DeviceState, SimulatedLossFollowsTheLostThenResettableOrder) {
  RecordingDevice d;
  EXPECT_EQ(d.TestCooperativeLevel(), GfxResult::Ok);
  // With 1, a single TestCooperativeLevel call answers DeviceLost once the loss is noticed, and
  // the next answers DeviceNotReset. The repeated Present in between does not use up that count.
  d.SimulateDeviceLoss(1);
  EXPECT_EQ(d.TestCooperativeLevel(), GfxResult::Ok);  // noticed at the next present
  EXPECT_EQ(d.Present(), GfxResult::DeviceLost);
  EXPECT_EQ(d.Present(), GfxResult::DeviceLost);
  EXPECT_EQ(d.TestCooperativeLevel(), GfxResult::DeviceLost);
  EXPECT_EQ(d.TestCooperativeLevel(), GfxResult::DeviceNotReset);
  auto vb = d.CreateVertexBuffer(16, USAGE_DYNAMIC, GfxPool::Default);
  // A lost device is still held back by a live default-pool object, and the refused Reset leaves
  // it lost. Free such objects first, then try again.
  EXPECT_EQ(d.Reset(d.Params()), GfxResult::InvalidCall);
  EXPECT_TRUE(d.IsLost());
  vb.reset();
  EXPECT_EQ(d.Reset(d.Params()), GfxResult::Ok);
  EXPECT_FALSE(d.IsLost());
  EXPECT_EQ(d.Present(), GfxResult::Ok);
}

TEST(DeviceState, CapabilitiesAnswerAsTheEngineExpects) {
  RecordingDevice d;
  // Folds the version into one number, so 1.1 is 11 and 2.0 is 20.
  EXPECT_GE(d.Caps().vertexShaderMajor * 10 + d.Caps().vertexShaderMinor, 11u);
  EXPECT_GE(d.Caps().pixelShaderMajor, 2u);
  EXPECT_TRUE(d.Caps().twoSidedStencil);
  EXPECT_FALSE(d.CheckTextureFormat(GfxFormat::DXT5));
  EXPECT_FALSE(d.CheckTextureFormat(GfxFormat::DXT1));
  EXPECT_TRUE(d.CheckTextureFormat(GfxFormat::A8R8G8B8));
  // A weaker device can be simulated for the fall-back paths.
  DeviceCaps weak;
  weak.pixelShaderMajor = 1;
  weak.pixelShaderMinor = 4;
  // The capabilities handed in are the ones the device reports.
  RecordingDevice old(PresentParams{}, weak);
  EXPECT_EQ(old.Caps().pixelShaderMajor, 1u);
}

TEST(DeviceState, SceneBracketsNest) {
  RecordingDevice d;
  EXPECT_FALSE(d.EndScene());
  EXPECT_TRUE(d.BeginScene());
  // A scene cannot be opened inside another. The refused call leaves the first one open, so the
  // EndScene after it succeeds.
  EXPECT_FALSE(d.BeginScene());
  EXPECT_TRUE(d.EndScene());
}

}  // namespace
