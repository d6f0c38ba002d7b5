// The backend-independent half of the device: sticky states, state blocks, loss and reset
// book-keeping, draw range checks, and capture to image files.
#include "GfxDevice.h"

#include <cstdio>

#include "DrawCapture.h"
#include "ImageFile.h"

namespace plat {

Mat4 Multiply(const Mat4& a, const Mat4& b) {
  Mat4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a.At(i, k) * b.At(k, j);
      r.At(i, j) = s;
    }
  return r;
}

uint32_t VertexCountFor(PrimitiveType type, uint32_t n) {
  if (n == 0) return 0;
  switch (type) {
    case PrimitiveType::PointList: return n;
    case PrimitiveType::LineList: return n * 2;
    case PrimitiveType::LineStrip: return n + 1;
    case PrimitiveType::TriangleList: return n * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan: return n + 2;
  }
  return 0;
}

uint32_t DefaultRenderState(RenderState s) {
  switch (s) {
    case RenderState::ZEnable: return 1;
    case RenderState::ZWriteEnable: return 1;
    case RenderState::ZFunc: return CMP_LESSEQUAL;
    case RenderState::SrcBlend: return BLEND_ONE;
    case RenderState::DestBlend: return BLEND_ZERO;
    case RenderState::BlendOp: return BLENDOP_ADD;
    case RenderState::AlphaFunc: return CMP_ALWAYS;
    case RenderState::CullMode: return CULL_CCW;
    case RenderState::FillMode: return FILL_SOLID;
    case RenderState::StencilFunc:
    case RenderState::CCWStencilFunc: return CMP_ALWAYS;
    case RenderState::StencilMask:
    case RenderState::StencilWriteMask: return 0xFFFFFFFFu;
    case RenderState::StencilFail:
    case RenderState::StencilZFail:
    case RenderState::StencilPass:
    case RenderState::CCWStencilFail:
    case RenderState::CCWStencilZFail:
    case RenderState::CCWStencilPass: return STENCILOP_KEEP;
    case RenderState::ColorWriteEnable: return 0xF;
    case RenderState::PointSize: return FloatBits(1.0f);
    case RenderState::PointSizeMin: return FloatBits(1.0f);
    case RenderState::PointSizeMax: return FloatBits(64.0f);
    case RenderState::PointScaleA: return FloatBits(1.0f);
    case RenderState::PointScaleB:
    case RenderState::PointScaleC: return FloatBits(0.0f);
    case RenderState::TextureFactor: return 0xFFFFFFFFu;
    default: return 0;
  }
}

GfxDevice::GfxDevice(const PresentParams& params, const DeviceCaps& caps)
    : mParams(params),
      mCaps(caps),
      mCounter(std::make_shared<ResourceCounter>()),
      mBlockCount(std::make_shared<int>(0)) {
  mCounter->device = this;
  ResetStates();
}

GfxDevice::~GfxDevice() { mCounter->device = nullptr; }

uint32_t GfxDevice::GetRenderState(RenderState state) const {
  int i = static_cast<int>(state);
  return (i >= 0 && i < kRenderStateCount) ? mRS[i] : 0;
}

const Mat4& GfxDevice::GetTransform(TransformState which) const {
  int i = static_cast<int>(which);
  return mTransforms[(i >= 0 && i < kTransformCount) ? i : 0];
}

void GfxDevice::ForgetResource(const GfxResource* r) {
  for (BaseTexture*& t : mTextures)
    if (t && static_cast<const GfxResource*>(t) == r) t = nullptr;
  if (mStream && static_cast<const GfxResource*>(mStream) == r) mStream = nullptr;
  if (mIndices && static_cast<const GfxResource*>(mIndices) == r) mIndices = nullptr;
  if (mProgram && static_cast<const GfxResource*>(mProgram) == r) mProgram = nullptr;
  // The dying texture's surface is already gone: compare owners only.
  if (mRenderTargetOwner && mRenderTargetOwner == r) SetRenderTarget(0, mBackBuffer.get());
}

bool GfxDevice::CheckTextureFormat(GfxFormat f) const { return f == GfxFormat::A8R8G8B8 || f == GfxFormat::X8R8G8B8; }

void GfxDevice::ResetStates() {
  for (int i = 0; i < kRenderStateCount; ++i) mRS[i] = DefaultRenderState(static_cast<RenderState>(i));
  for (int s = 0; s < kMaxTextureStages; ++s) {
    mSampler[s][static_cast<int>(SamplerState::AddressU)] = ADDRESS_WRAP;
    mSampler[s][static_cast<int>(SamplerState::AddressV)] = ADDRESS_WRAP;
    mSampler[s][static_cast<int>(SamplerState::AddressW)] = ADDRESS_WRAP;
    mSampler[s][static_cast<int>(SamplerState::MagFilter)] = FILTER_POINT;
    mSampler[s][static_cast<int>(SamplerState::MinFilter)] = FILTER_POINT;
    mSampler[s][static_cast<int>(SamplerState::MipFilter)] = FILTER_NONE;
    mStage[s][static_cast<int>(StageState::ColorOp)] = s == 0 ? TOP_MODULATE : TOP_DISABLE;
    mStage[s][static_cast<int>(StageState::AlphaOp)] = s == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
    mStage[s][static_cast<int>(StageState::TextureTransformFlags)] = TTF_DISABLE;
    mTextures[s] = nullptr;
  }
  for (Mat4& m : mTransforms) m = Mat4::Identity();
  mDecl = nullptr;
  mDeclCopy.reset();
  mFvf = 0;
  mFvfLayout.reset();
  mStream = nullptr;
  mStreamOffset = mStreamStride = 0;
  mIndices = nullptr;
  mProgram = nullptr;
  mRenderTarget = mBackBuffer.get();
  mRenderTargetOwner = nullptr;
  mViewport =
      Viewport{0, 0, static_cast<int>(mParams.backBufferWidth), static_cast<int>(mParams.backBufferHeight), 0.0f, 1.0f};
}

void GfxDevice::SetBackBufferSize(unsigned w, unsigned h) {
  if (!mBackBuffer) {
    mBackBuffer = std::make_unique<Surface>(w, h, nullptr);
  } else {
    mBackBuffer->mWidth = w;
    mBackBuffer->mHeight = h;
  }
  if (!mRenderTarget) mRenderTarget = mBackBuffer.get();
}

bool GfxDevice::BeginScene() {
  if (mInScene) return false;
  mInScene = true;
  return true;
}

bool GfxDevice::EndScene() {
  if (!mInScene) return false;
  mInScene = false;
  return true;
}

GfxResult GfxDevice::Present() {
  if (mLossPending) {
    mLossPending = false;
    mLost = true;
  }
  if (mLost) return GfxResult::DeviceLost;
  return PresentBackend();
}

GfxResult GfxDevice::TestCooperativeLevel() {
  if (!mLost) return GfxResult::Ok;
  if (mLostChecks > 0) {
    --mLostChecks;
    return GfxResult::DeviceLost;
  }
  return GfxResult::DeviceNotReset;
}

void GfxDevice::SimulateDeviceLoss(int lostChecks) {
  mLossPending = true;
  mLostChecks = lostChecks < 0 ? 0 : lostChecks;
}

GfxResult GfxDevice::Reset(const PresentParams& params) {
  if (mLost && mLostChecks > 0) return GfxResult::DeviceLost;
  if (mCounter->liveDefaultPool > 0 || *mBlockCount > 0 || mRecording) return GfxResult::InvalidCall;
  if (params.backBufferWidth == 0 || params.backBufferHeight == 0) return GfxResult::InvalidCall;
  PresentParams old = mParams;
  mParams = params;
  if (!ResetBackend(params)) {
    mParams = old;
    ResetBackend(old);
    ResetStates();
    return GfxResult::Failed;
  }
  mLost = false;
  mLossPending = false;
  mInScene = false;
  ResetStates();
  return GfxResult::Ok;
}

bool GfxDevice::Recording(StateBlock::Entry e) {
  if (!mRecording) return false;
  mRecording->Record(e);
  return true;
}

void GfxDevice::SetRenderState(RenderState state, uint32_t value) {
  int i = static_cast<int>(state);
  if (i < 0 || i >= kRenderStateCount) return;
  StateBlock::Entry e{StateBlock::Entry::Render};
  e.index = i;
  e.value = value;
  if (Recording(e)) return;
  mRS[i] = value;
}

void GfxDevice::SetSamplerState(int stage, SamplerState state, uint32_t value) {
  int i = static_cast<int>(state);
  if (stage < 0 || stage >= kMaxTextureStages || i < 0 || i >= kSamplerStateCount) return;
  StateBlock::Entry e{StateBlock::Entry::Sampler};
  e.stage = stage;
  e.index = i;
  e.value = value;
  if (Recording(e)) return;
  mSampler[stage][i] = value;
}

uint32_t GfxDevice::GetSamplerState(int stage, SamplerState state) const {
  int i = static_cast<int>(state);
  if (stage < 0 || stage >= kMaxTextureStages || i < 0 || i >= kSamplerStateCount) return 0;
  return mSampler[stage][i];
}

void GfxDevice::SetTextureStageState(int stage, StageState state, uint32_t value) {
  int i = static_cast<int>(state);
  if (stage < 0 || stage >= kMaxTextureStages || i < 0 || i >= kStageStateCount) return;
  StateBlock::Entry e{StateBlock::Entry::Stage};
  e.stage = stage;
  e.index = i;
  e.value = value;
  if (Recording(e)) return;
  mStage[stage][i] = value;
}

uint32_t GfxDevice::GetTextureStageState(int stage, StageState state) const {
  int i = static_cast<int>(state);
  if (stage < 0 || stage >= kMaxTextureStages || i < 0 || i >= kStageStateCount) return 0;
  return mStage[stage][i];
}

void GfxDevice::SetTransform(TransformState which, const Mat4& m) {
  int i = static_cast<int>(which);
  if (i < 0 || i >= kTransformCount) return;
  StateBlock::Entry e{StateBlock::Entry::Transform};
  e.index = i;
  e.matrix = m;
  if (Recording(e)) return;
  mTransforms[i] = m;
}

void GfxDevice::SetTexture(int stage, BaseTexture* texture) {
  if (stage < 0 || stage >= kMaxTextureStages) return;
  StateBlock::Entry e{StateBlock::Entry::Texture};
  e.stage = stage;
  e.texture = texture;
  if (Recording(e)) return;
  mTextures[stage] = (texture && IsLiveTexture(texture)) ? texture : nullptr;
}

BaseTexture* GfxDevice::GetTexture(int stage) const {
  return (stage >= 0 && stage < kMaxTextureStages) ? mTextures[stage] : nullptr;
}

void GfxDevice::SetViewport(const Viewport& vp) {
  StateBlock::Entry e{StateBlock::Entry::ViewportK};
  e.viewport = vp;
  if (Recording(e)) return;
  mViewport = vp;
}

void GfxDevice::SetVertexDeclaration(const VertexDecl* decl) {
  StateBlock::Entry e{StateBlock::Entry::Decl};
  e.decl = decl;
  if (Recording(e)) return;
  mDecl = decl;
  mDeclCopy = decl ? std::make_unique<VertexDecl>(decl->Elements()) : nullptr;
  if (decl) {
    mFvf = 0;
    mFvfLayout.reset();
  }
}

void GfxDevice::SetFVF(uint32_t fvf) {
  StateBlock::Entry e{StateBlock::Entry::Fvf};
  e.value = fvf;
  if (Recording(e)) return;
  mFvf = fvf;
  if (fvf) {
    mDecl = nullptr;
    mDeclCopy.reset();
    mFvfLayout = std::make_unique<VertexDecl>(FvfElements(fvf));
  } else {
    mFvfLayout.reset();
  }
}

const VertexDecl* GfxDevice::CurrentLayout() const { return mDeclCopy ? mDeclCopy.get() : mFvfLayout.get(); }

void GfxDevice::SetStreamSource(VertexBuffer* vb, unsigned offsetBytes, unsigned stride) {
  mStream = vb;
  mStreamOffset = offsetBytes;
  mStreamStride = stride;
}

void GfxDevice::SetIndices(IndexBuffer* ib) { mIndices = ib; }

void GfxDevice::SetProgram(ShaderProgram* program) { mProgram = program; }

bool GfxDevice::CanRender(const Surface* s) const {
  if (!s) return false;
  if (s->IsBackBuffer()) return s == mBackBuffer.get();
  return (s->OwnerTexture()->Usage() & USAGE_RENDERTARGET) != 0;
}

bool GfxDevice::SetRenderTarget(int index, Surface* surface) {
  if (index != 0 || !CanRender(surface)) return false;
  mRenderTarget = surface;
  mRenderTargetOwner = surface->OwnerTexture();
  mViewport = Viewport{0, 0, static_cast<int>(surface->Width()), static_cast<int>(surface->Height()), 0.0f, 1.0f};
  return true;
}

bool GfxDevice::BeginStateBlock() {
  if (mRecording) return false;
  mRecording = std::make_unique<StateBlock>(mBlockCount);
  return true;
}

std::unique_ptr<StateBlock> GfxDevice::EndStateBlock() { return std::move(mRecording); }

std::unique_ptr<StateBlock> GfxDevice::CreateStateBlock() const {
  auto block = std::make_unique<StateBlock>(mBlockCount);
  using E = StateBlock::Entry;
  for (int i = 0; i < kRenderStateCount; ++i) {
    E e{E::Render};
    e.index = i;
    e.value = mRS[i];
    block->Record(e);
  }
  for (int s = 0; s < kMaxTextureStages; ++s) {
    for (int i = 0; i < kSamplerStateCount; ++i) {
      E e{E::Sampler};
      e.stage = s;
      e.index = i;
      e.value = mSampler[s][i];
      block->Record(e);
    }
    for (int i = 0; i < kStageStateCount; ++i) {
      E e{E::Stage};
      e.stage = s;
      e.index = i;
      e.value = mStage[s][i];
      block->Record(e);
    }
    E t{E::Texture};
    t.stage = s;
    t.texture = mTextures[s];
    block->Record(t);
  }
  for (int i = 0; i < kTransformCount; ++i) {
    E e{E::Transform};
    e.index = i;
    e.matrix = mTransforms[i];
    block->Record(e);
  }
  E v{E::ViewportK};
  v.viewport = mViewport;
  block->Record(v);
  if (mDecl) {
    E d{E::Decl};
    d.decl = mDecl;
    block->Record(d);
  } else {
    E f{E::Fvf};
    f.value = mFvf;
    block->Record(f);
  }
  return block;
}

int GfxDevice::LiveStateBlocks() const { return *mBlockCount; }

std::unique_ptr<VertexDecl> GfxDevice::CreateVertexDeclaration(const std::vector<VertexElement>& elements) const {
  if (elements.empty()) return nullptr;
  for (const VertexElement& e : elements)
    if (e.offset % 4 != 0) return nullptr;
  return std::make_unique<VertexDecl>(elements);
}

bool GfxDevice::DrawPrimitive(PrimitiveType type, unsigned startVertex, unsigned primitiveCount) {
  const VertexDecl* layout = CurrentLayout();
  unsigned count = VertexCountFor(type, primitiveCount);
  if (!layout || !mStream || mStreamStride == 0 || count == 0 || mStream->IsLocked()) return false;
  uint64_t end = mStreamOffset + (uint64_t(startVertex) + count - 1) * mStreamStride + layout->Stride();
  if (end > mStream->Length()) return false;
  if (mCapture)
    mCapture->OnDraw(*this, type, primitiveCount, nullptr, 0, startVertex, count, nullptr, GfxFormat::Index16, 0, 0, 0);
  return DrawBackend(type, count, startVertex, 0, 0, 0);
}

bool GfxDevice::DrawIndexedPrimitive(PrimitiveType type, int baseVertex, unsigned minIndex, unsigned numVertices,
                                     unsigned startIndex, unsigned primitiveCount) {
  const VertexDecl* layout = CurrentLayout();
  unsigned count = VertexCountFor(type, primitiveCount);
  if (!layout || !mStream || !mIndices || mStreamStride == 0 || count == 0 || mStream->IsLocked() ||
      mIndices->IsLocked())
    return false;
  if (uint64_t(startIndex + count) * mIndices->IndexSize() > mIndices->Length()) return false;
  // The vertices the indices may reach, as the caller declared them.
  int64_t first = int64_t(baseVertex) + minIndex;
  if (first < 0 || numVertices == 0) return false;
  uint64_t end = mStreamOffset + (uint64_t(first) + numVertices - 1) * mStreamStride + layout->Stride();
  if (end > mStream->Length()) return false;
  if (mCapture)
    mCapture->OnDraw(*this, type, primitiveCount, nullptr, 0, first, numVertices, nullptr, GfxFormat::Index16,
                     startIndex, count, minIndex);
  return DrawBackend(type, count, 0, baseVertex, count, startIndex);
}

bool GfxDevice::DrawPrimitiveUP(PrimitiveType type, unsigned primitiveCount, const void* vertices, unsigned stride) {
  const VertexDecl* layout = CurrentLayout();
  unsigned count = VertexCountFor(type, primitiveCount);
  if (!layout || !vertices || stride < layout->Stride() || count == 0) return false;
  mStream = nullptr;
  mStreamOffset = mStreamStride = 0;
  if (mCapture)
    mCapture->OnDraw(*this, type, primitiveCount, vertices, stride, 0, count, nullptr, GfxFormat::Index16, 0, 0, 0);
  return DrawUPBackend(type, count, vertices, stride, 0, nullptr, GfxFormat::Index16);
}

bool GfxDevice::DrawIndexedPrimitiveUP(PrimitiveType type, unsigned minIndex, unsigned numVertices,
                                       unsigned primitiveCount, const void* indices, GfxFormat indexFormat,
                                       const void* vertices, unsigned stride) {
  const VertexDecl* layout = CurrentLayout();
  unsigned count = VertexCountFor(type, primitiveCount);
  if (!layout || !vertices || !indices || stride < layout->Stride() || count == 0 || numVertices == 0) return false;
  if (indexFormat != GfxFormat::Index16 && indexFormat != GfxFormat::Index32) return false;
  // Every index must fall within the vertices given.
  for (unsigned i = 0; i < count; ++i) {
    uint32_t idx = indexFormat == GfxFormat::Index16 ? static_cast<const uint16_t*>(indices)[i]
                                                     : static_cast<const uint32_t*>(indices)[i];
    if (idx < minIndex || idx >= minIndex + numVertices) return false;
  }
  mStream = nullptr;
  mStreamOffset = mStreamStride = 0;
  if (mCapture)
    mCapture->OnDraw(*this, type, primitiveCount, vertices, stride, minIndex, numVertices, indices, indexFormat, 0,
                     count, minIndex);
  return DrawUPBackend(type, minIndex + numVertices, vertices, stride, count, indices, indexFormat);
}

bool GfxDevice::ResolveRect(const Surface* s, const GfxRect* in, GfxRect* out) {
  if (!s) return false;
  if (!in) {
    *out = GfxRect{0, 0, static_cast<int>(s->Width()), static_cast<int>(s->Height())};
    return true;
  }
  if (in->left < 0 || in->top < 0 || in->right > static_cast<int>(s->Width()) ||
      in->bottom > static_cast<int>(s->Height()) || in->left >= in->right || in->top >= in->bottom)
    return false;
  *out = *in;
  return true;
}

bool GfxDevice::SaveSurfaceToFile(const std::string& path, ImageFileFormat format, Surface* surface) {
  if (!surface) return false;
  Image img;
  img.width = surface->Width();
  img.height = surface->Height();
  if (!ReadSurface(surface, img.rgba)) return false;
  return SaveImageFile(path, format, img);
}

void GfxDevice::BeginEvent(const std::string&) {}
void GfxDevice::EndEvent() {}

}  // namespace plat
