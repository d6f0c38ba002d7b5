/*
 * Redirects the scene into an off-screen buffer and has a script function turn it into the final
 * picture. BeginFrame makes buffer 1 the render target, and Compose lends the back buffer to slot
 * 0 and calls the function named by the effect, which runs passes between buffers by index. A
 * non-null mSavedBackBuffer marks the time between those two calls. Passes need a device, the quad
 * made by CreateQuad and filled by FillQuad, and the "Post" shader method.
 */
#include "graphics/render/PostProcessor.h"

#include "DREV/base/Assert.h"
#include "DREV/console/Console.h"
#include "DREV/console/ForwardCommand.h"
#include "DREV/script/ScriptSystem.h"
#include "graphics/render/RenderContext.h"
#include "graphics/render/ShaderControl.h"

namespace DREV {

namespace {

PostProcessor* Current() {
  RenderContext* g = RenderContext::Current();
  return g ? g->GetPostProcessor() : nullptr;
}

struct QuadVertex {
  float x, y, z, u, v;
};
// The constant serves as buffer size and stream stride, while the data is copied as QuadVertex, so
// the two must agree.
static_assert(sizeof(QuadVertex) == PostProcessor::kQuadVertexSize);

float GameSeconds() {
  RenderContext* g = RenderContext::Current();
  return g ? g->GetGameSeconds() : 0.0f;
}

}  // namespace

PostProcessor::PostProcessor() = default;

void PostProcessor::RegisterCommands() {
  Console& c = Console::Instance();
  c.AddCommandOnce("PostP", MakeForwardCommand<&Current, &PostProcessor::SetEffect>(), "Enable a Post Process Effect");
  c.AddCommandOnce("DoPostPass", MakeForwardProcedure<&Current, &PostProcessor::DoPostPass>(), "DoPostPass");
  c.AddCommandOnce("BlurBuffer", MakeForwardProcedure<&Current, &PostProcessor::BlurBuffer>(), "BlurBuffer");
}

// The quad lives in the default pool and is lost on a device reset. It has no contents until
// FillQuad runs. An active effect gets its buffers again here, at the new back-buffer size.
void PostProcessor::CreateQuad() {
  if (!mDevice) return;
  mScreenWidth = mDevice->Params().backBufferWidth;
  mScreenHeight = mDevice->Params().backBufferHeight;
  mQuad = mDevice->CreateVertexBuffer(4 * kQuadVertexSize, plat::USAGE_WRITEONLY, plat::GfxPool::Default);
  DREV_ASSERT_AS(mQuad != nullptr, "SUCCEEDED(hr)", "Failed to Create Post Process Quad");
  if (mActive) CreateBuffers();
}

void PostProcessor::FillQuad() {
  if (!mQuad) return;
  void* p = mQuad->Lock(0, 0, plat::LOCK_NONE);
  if (!p) return;
  // Four corners in strip order: top left, top right, bottom left, bottom right. The v coordinate
  // runs downwards while y runs upwards, so (-1, 1) takes texture corner (0, 0).
  const QuadVertex v[4] = {{-1, 1, 0.9f, 0, 0}, {1, 1, 0.9f, 1, 0}, {-1, -1, 0.9f, 0, 1}, {1, -1, 0.9f, 1, 1}};
  std::memcpy(p, v, sizeof v);
  mQuad->Unlock();
}

void PostProcessor::CreateBuffer(PostBuffer& b, uint32_t w, uint32_t h, uint32_t tag) {
  b.tag = tag;
  b.width = w;
  b.height = h;
  b.widthF = float(w);
  b.heightF = float(h);
  b.texture = mDevice->CreateTexture(w, h, 1, plat::USAGE_RENDERTARGET, plat::GfxPool::Default);
  DREV_ASSERT_AS(b.texture != nullptr, "SUCCEEDED(hr)", "Failed to Create Post Process Buffer");
  // The surface is a plain pointer into the texture, so it must be cleared whenever the texture is
  // freed.
  b.surface = b.texture ? b.texture->GetSurfaceLevel(0) : nullptr;
}

void PostProcessor::CreateBuffers() {
  if (!mDevice) return;
  ReleaseBuffers();
  mBuffers.resize(kBuffers);
  unsigned w = mDevice->Params().backBufferWidth, h = mDevice->Params().backBufferHeight;
  // Slot 0 gets no texture, since it only borrows the back buffer. For a 1280 x 720 screen, slot 1
  // is 1280 x 720 and slots 2 to 4 are 320 x 180.
  CreateBuffer(mBuffers[1], w, h, 4);
  for (int i = 2; i < kBuffers; ++i) CreateBuffer(mBuffers[size_t(i)], w / 4, h / 4, 4);
}

void PostProcessor::ReleaseBuffers() {
  // Nothing may keep pointing at the textures about to go: the "Post" sources, the stages
  // they were bound to, and render target 0.
  RenderContext* g = RenderContext::Current();
  if (ShaderMethod* post = g ? g->GetShaderControl().GetMethod("Post") : nullptr)
    for (const char* s : {"Source0", "Source1", "Source2", "Source3"}) post->SetTexture(s, nullptr);
  for (size_t i = 1; i < mBuffers.size() && mDevice; ++i) {
    plat::Texture* t = mBuffers[i].texture.get();
    if (!t) continue;
    for (int stage = 0; stage < plat::kMaxTextureStages; ++stage)
      if (mDevice->GetTexture(stage) == t) mDevice->SetTexture(stage, nullptr);
    if (mDevice->GetRenderTarget(0) == mBuffers[i].surface) mDevice->SetRenderTarget(0, mDevice->GetBackBuffer());
  }
  for (size_t i = 1; i < mBuffers.size(); ++i) {
    mBuffers[i].surface = nullptr;
    mBuffers[i].texture.reset();
  }
  if (!mBuffers.empty()) mBuffers[0].surface = nullptr;
}

void PostProcessor::Release() {
  mQuad.reset();
  // mActive stays set, which is how CreateQuad knows to make the buffers again after a reset.
  if (mActive) ReleaseBuffers();
}

void PostProcessor::SetEffect(const std::string& name) {
  if (name == "None") {
    // The effect name is kept, so only mActive tells whether an effect is running.
    if (mActive) ReleaseBuffers();
    mActive = false;
    return;
  }
  // A second effect reuses the buffers the first one made.
  bool made = mActive && mBuffers.size() == size_t(kBuffers) && mBuffers[1].texture;
  if (!made) CreateBuffers();
  mEffectName = name;
  mActive = true;
}

void PostProcessor::BeginFrame() {
  // Cleared first, so that an inactive frame makes Compose return at once.
  mSavedBackBuffer = nullptr;
  if (!mActive || !mDevice || mBuffers.size() != size_t(kBuffers)) return;
  // The frame ends on the back buffer: a pass run between frames may have left a post buffer
  // as the target, and one kept here would be stale once the buffers go.
  mSavedBackBuffer = mDevice->GetBackBuffer();
  if (mBuffers[1].surface) mDevice->SetRenderTarget(0, mBuffers[1].surface);
}

void PostProcessor::DrawQuadPasses(ShaderMethod& method) {
  unsigned passes = method.Begin();
  for (unsigned p = 0; p < passes; ++p) {
    method.BeginPass(p);
    mDevice->SetStreamSource(mQuad.get(), 0, kQuadVertexSize);
    mDevice->DrawPrimitive(plat::PrimitiveType::TriangleStrip, 0, 2);
    method.EndPass();
  }
  method.End();
}

void PostProcessor::Compose() {
  if (!mActive || !mDevice || !mSavedBackBuffer) return;
  RenderContext* g = RenderContext::Current();
  // In wireframe mode the full-screen quad would show only its edges.
  mDevice->SetRenderState(plat::RenderState::FillMode, plat::FILL_SOLID);
  if (g) g->SetVertexFormat(5);
  // Lets the effect function name the back buffer as destination 0 while this call lasts.
  mBuffers[0].surface = mSavedBackBuffer;
  bool ran;
  {
    ArgumentCursor args = ArgumentBuffer::Acquire();
    ran = ScriptSystem::Instance().CallFunction(mEffectName, args);
  }
  if (!ran) {
    Console::Instance().Log("Bad Post Process Effect", LOG_ERROR);
    // The failed frame is still passed on from buffer 1 to the screen. This must come before
    // SetEffect("None"), which frees that buffer. Switching the effect off also keeps the error
    // from being logged every frame.
    DoPass("Display", mBuffers[1], mBuffers[1], mBuffers[0]);
    SetEffect("None");
  }
  // What follows (the GUI, the overlay) draws into the back buffer whatever the effect did.
  mDevice->SetRenderTarget(0, mSavedBackBuffer);
  if (!mBuffers.empty()) mBuffers[0].surface = nullptr;
  mSavedBackBuffer = nullptr;
}

// Slot 0 is valid only while Compose lends it a surface. The other slots need a texture, so every
// index fails before the buffers are made or after they are released.
bool PostProcessor::ValidIndex(int i) const {
  return i >= 0 && i < int(mBuffers.size()) &&
         (i == 0 ? mBuffers[0].surface != nullptr : mBuffers[size_t(i)].texture != nullptr);
}

bool PostProcessor::DoPostPass(const std::string& technique, int s0, int s1, int d) {
  if (!ValidIndex(s0) || !ValidIndex(s1) || !ValidIndex(d)) {
    Console::Instance().Log("DoPostPass: no post process buffer " + std::to_string(s0) + ", " + std::to_string(s1) +
                                " or " + std::to_string(d),
                            LOG_ERROR);
    return false;
  }
  DoPass(technique, mBuffers[size_t(s0)], mBuffers[size_t(s1)], mBuffers[size_t(d)]);
  LeavePostBuffers();
  return true;
}

void PostProcessor::LeavePostBuffers() {
  // Between frames nothing may stay drawn into a post buffer: it goes with the buffers.
  if (!mSavedBackBuffer && mDevice) mDevice->SetRenderTarget(0, mDevice->GetBackBuffer());
}

void PostProcessor::DoPass(const std::string& technique, PostBuffer& s0, PostBuffer& s1, PostBuffer& d) {
  RenderContext* g = RenderContext::Current();
  ShaderMethod* post = g ? g->GetShaderControl().GetMethod("Post") : nullptr;
  if (!mDevice || !post || !d.surface || !mQuad) return;
  mDevice->SetRenderTarget(0, d.surface);
  g->SetVertexFormat(5);
  post->SetTechnique(technique);
  post->SetFloat("FrameTime", GameSeconds());
  // Both source sizes travel in one array: width and height of the first, then of the second.
  const float quad[4] = {s0.widthF, s0.heightF, s1.widthF, s1.heightF};
  post->SetFloatArray("QuadScreenSize", quad, 4);
  const float dest[2] = {d.widthF, d.heightF};
  post->SetFloatArray("DestScreenSize", dest, 2);
  post->SetTexture("Source0", s0.texture.get());
  post->SetTexture("Source1", s1.texture.get());
  DrawQuadPasses(*post);
}

bool PostProcessor::BlurBuffer(int b, int n) {
  // Index 0 is refused even during Compose, because the back buffer has no texture to sample.
  if (b < 1 || !ValidIndex(b)) {
    Console::Instance().Log("BlurBuffer: no post process buffer " + std::to_string(b), LOG_ERROR);
    return false;
  }
  RenderContext* g = RenderContext::Current();
  ShaderMethod* post = g ? g->GetShaderControl().GetMethod("Post") : nullptr;
  PostBuffer& B = mBuffers[size_t(b)];
  // The last buffer is the scratch target, so blurring another one overwrites what it held.
  PostBuffer& work = mBuffers[4];
  float w = float(B.width), h = float(B.height);
  float du = 1 / w, dv = 1 / h, hu = 0.5f / w, hv = 0.5f / h;
  mDevice->SetRenderTarget(0, work.surface);
  if (!post || !mQuad) {
    LeavePostBuffers();
    return false;
  }
  for (int i = 0; i < n; ++i) {
    float fi = float(i);
    // The two arrays hold four x, y offsets a quarter turn apart, widening with each round. For i
    // = 2 they are, in texels, (1.5, 2.5), (-2.5, 1.5), (-1.5, -2.5) and (2.5, -1.5). The half
    // texel keeps the offsets from being zero in round 0.
    const float o1[4] = {0.5f * fi * du + hu, fi * dv + hv, -fi * du - hu, 0.5f * fi * dv + hv};
    const float o2[4] = {-0.5f * fi * du - hu, -fi * dv - hv, fi * du + hu, -0.5f * fi * dv - hv};
    post->SetFloatArray("vOffset01", o1, 4);
    post->SetFloatArray("vOffset02", o2, 4);
    post->SetTechnique(std::string("GlareBlur"));
    for (const char* s : {"Source0", "Source1", "Source2", "Source3"}) post->SetTexture(s, B.texture.get());
    g->SetVertexFormat(5);
    DrawQuadPasses(*post);
    plat::GfxRect r{0, 0, int(B.width), int(B.height)};
    // The result is copied back so that the next round blurs the already blurred picture.
    if (&B != &work && !mDevice->StretchRect(work.surface, &r, B.surface, &r, plat::FILTER_NONE))
      Console::Instance().Log("Blur Error", LOG_ERROR);
  }
  LeavePostBuffers();
  return true;
}

// Draws over whatever render target is current, without changing it, and unbinds the source
// textures first. It does not depend on an active effect.
void PostProcessor::RenderShadow() {
  RenderContext* g = RenderContext::Current();
  ShaderMethod* post = g ? g->GetShaderControl().GetMethod("Post") : nullptr;
  if (!post || !mDevice || !mQuad) return;
  post->SetTechnique(std::string("RenderShadow"));
  for (const char* s : {"Source0", "Source1", "Source2", "Source3"}) post->SetTexture(s, nullptr);
  mDevice->SetTexture(0, nullptr);
  mDevice->SetRenderState(plat::RenderState::FillMode, plat::FILL_SOLID);
  g->SetVertexFormat(5);
  DrawQuadPasses(*post);
}

}  // namespace DREV
