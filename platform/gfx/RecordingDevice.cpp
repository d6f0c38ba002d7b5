// The recording device and its in-memory resources.
#include "RecordingDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "DrawCapture.h"
#include "ImageFile.h"

namespace plat {

using CallLog = std::shared_ptr<std::vector<std::string>>;

const char* PrimitiveName(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::PointList: return "PointList";
    case PrimitiveType::LineList: return "LineList";
    case PrimitiveType::LineStrip: return "LineStrip";
    case PrimitiveType::TriangleList: return "TriangleList";
    case PrimitiveType::TriangleStrip: return "TriangleStrip";
    case PrimitiveType::TriangleFan: return "TriangleFan";
  }
  return "?";
}

namespace {

std::string LockText(const char* what, unsigned offset, unsigned size, uint32_t flags) {
  std::string s = std::string(what) + " " + std::to_string(offset) + " " + std::to_string(size);
  if (flags & LOCK_DISCARD) s += " discard";
  if (flags & LOCK_NOOVERWRITE) s += " nooverwrite";
  if (flags & LOCK_READONLY) s += " readonly";
  return s;
}

// Shared range logic of both buffer kinds.
uint8_t* LockRange(std::vector<uint8_t>& data, bool& locked, unsigned offset, unsigned size) {
  if (locked || offset > data.size()) return nullptr;
  if (size == 0) size = static_cast<unsigned>(data.size()) - offset;
  if (uint64_t(offset) + size > data.size()) return nullptr;
  locked = true;
  return data.data() + offset;
}

// Both buffer kinds in memory; they differ only in their base and the call name they log.
template <class Base>
class RecBuffer : public Base {
 public:
  template <class... BaseArgs>
  RecBuffer(const char* lockCall, CallLog log, std::shared_ptr<ResourceCounter> c, unsigned len, BaseArgs... args)
      : Base(std::move(c), len, args...), mLockCall(lockCall), mLog(std::move(log)), mData(len) {}
  void* Lock(unsigned offset, unsigned size, uint32_t flags) override {
    uint8_t* p = LockRange(mData, this->mLocked, offset, size);
    if (p) mLog->push_back(LockText(mLockCall, offset, size, flags));
    return p;
  }
  bool Unlock() override {
    if (!this->mLocked) return false;
    this->mLocked = false;
    return true;
  }

 private:
  const char* mLockCall;
  CallLog mLog;
  std::vector<uint8_t> mData;
};

class RecTexture : public Texture {
 public:
  RecTexture(std::shared_ptr<ResourceCounter> c, unsigned w, unsigned h, unsigned levels, uint32_t usage, GfxPool pool)
      : Texture(std::move(c), w, h, levels, usage, pool, false), mPixels(size_t(w) * h * 4, 0) {
    mSurface = std::make_unique<Surface>(w, h, this);
  }
  void* LockRect(unsigned level, const GfxRect* rect, uint32_t, int* pitch) override {
    if (level != 0 || mLocked) return nullptr;
    GfxRect r{0, 0, static_cast<int>(mWidth), static_cast<int>(mHeight)};
    if (rect) {
      if (rect->left < 0 || rect->top < 0 || rect->right > r.right || rect->bottom > r.bottom ||
          rect->left >= rect->right || rect->top >= rect->bottom)
        return nullptr;
      r = *rect;
    }
    mLocked = true;
    if (pitch) *pitch = static_cast<int>(mWidth * 4);
    return mPixels.data() + (size_t(r.top) * mWidth + r.left) * 4;
  }
  bool UnlockRect(unsigned level) override {
    if (level != 0 || !mLocked) return false;
    mLocked = false;
    return true;
  }
  std::vector<uint8_t> mPixels;  // BGRA
  bool mLocked = false;
};

class RecCubeTexture : public CubeTexture {
 public:
  using CubeTexture::CubeTexture;
};

class RecProgram : public ShaderProgram {
 public:
  using ShaderProgram::ShaderProgram;
  int Location(const std::string& name) const override {
    auto it = std::find(mNames.begin(), mNames.end(), name);
    if (it != mNames.end()) return static_cast<int>(it - mNames.begin());
    mNames.push_back(name);
    return static_cast<int>(mNames.size() - 1);
  }
  void SetUniform(int, UniformType, const void*, int) override {}
  mutable std::vector<std::string> mNames;
};

void RgbaToBgra(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  out.resize(in.size());
  for (size_t i = 0; i + 3 < in.size(); i += 4) {
    out[i] = in[i + 2];
    out[i + 1] = in[i + 1];
    out[i + 2] = in[i];
    out[i + 3] = in[i + 3];
  }
}

}  // namespace

RecordingDevice::RecordingDevice(const PresentParams& params, const DeviceCaps& caps)
    : GfxDevice(params, caps), mCalls(std::make_shared<std::vector<std::string>>()) {
  MakeBackBuffer(params);
  ResetStates();
  mCalls->clear();
}

RecordingDevice::~RecordingDevice() = default;

int RecordingDevice::CountCalls(const std::string& prefix) const {
  int n = 0;
  for (const std::string& c : *mCalls)
    if (c.compare(0, prefix.size(), prefix) == 0) ++n;
  return n;
}

bool RecordingDevice::ResetBackend(const PresentParams& p) {
  // As the GL device's renderbuffers do, a side beyond the largest one is refused (and keeps a
  // request of gigabytes from being made).
  if (p.backBufferWidth > kMaxBackBufferSide || p.backBufferHeight > kMaxBackBufferSide) {
    Log("Reset refused " + std::to_string(p.backBufferWidth) + "x" + std::to_string(p.backBufferHeight));
    return false;
  }
  MakeBackBuffer(p);
  return true;
}

void RecordingDevice::MakeBackBuffer(const PresentParams& p) {
  mBackPixels.assign(size_t(p.backBufferWidth) * p.backBufferHeight * 4, 0);
  SetBackBufferSize(p.backBufferWidth, p.backBufferHeight);
  Log("Reset " + std::to_string(p.backBufferWidth) + "x" + std::to_string(p.backBufferHeight) + " samples " +
      std::to_string(p.SampleCount()) + (p.vsync ? " vsync" : ""));
}

GfxResult RecordingDevice::PresentBackend() {
  Log("Present");
  return GfxResult::Ok;
}

std::vector<uint8_t>* RecordingDevice::Pixels(Surface* s) {
  if (!s) return nullptr;
  if (s->IsBackBuffer()) return s == GetBackBuffer() ? &mBackPixels : nullptr;
  return &static_cast<RecTexture*>(s->OwnerTexture())->mPixels;
}

bool RecordingDevice::Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) {
  if (GetCapture()) GetCapture()->OnClear(*this, flags, color, z, stencil);
  char buf[96];
  std::snprintf(buf, sizeof buf, "Clear %u %08x %g %u", flags, color, z, stencil);
  Log(buf);
  if (flags & CLEAR_TARGET) {
    Surface* rt = GetRenderTarget(0);
    std::vector<uint8_t>* px = Pixels(rt);
    if (px) {
      const Viewport& vp = GetViewport();
      uint8_t bgra[4] = {uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16), uint8_t(color >> 24)};
      for (int y = std::max(0, vp.y); y < std::min<int>(rt->Height(), vp.y + vp.height); ++y)
        for (int x = std::max(0, vp.x); x < std::min<int>(rt->Width(), vp.x + vp.width); ++x)
          std::memcpy(&(*px)[(size_t(y) * rt->Width() + x) * 4], bgra, 4);
    }
  }
  return true;
}

std::unique_ptr<VertexBuffer> RecordingDevice::CreateVertexBuffer(unsigned length, uint32_t usage, GfxPool pool) {
  if (length == 0) return nullptr;
  return std::make_unique<RecBuffer<VertexBuffer>>("LockVertexBuffer", mCalls, Counter(), length, usage, pool);
}

std::unique_ptr<IndexBuffer> RecordingDevice::CreateIndexBuffer(unsigned length, uint32_t usage, GfxFormat format,
                                                                GfxPool pool) {
  if (length == 0 || (format != GfxFormat::Index16 && format != GfxFormat::Index32)) return nullptr;
  return std::make_unique<RecBuffer<IndexBuffer>>("LockIndexBuffer", mCalls, Counter(), length, usage, format, pool);
}

static unsigned FullChain(unsigned w, unsigned h) {
  unsigned n = 1;
  for (unsigned e = std::max(w, h); e > 1; e >>= 1) ++n;
  return n;
}

std::unique_ptr<Texture> RecordingDevice::CreateTexture(unsigned w, unsigned h, unsigned levels, uint32_t usage,
                                                        GfxPool pool) {
  if (w == 0 || h == 0 || w > Caps().maxTextureWidth || h > Caps().maxTextureHeight) return nullptr;
  if ((usage & USAGE_RENDERTARGET) && (pool != GfxPool::Default || levels > 1)) return nullptr;
  unsigned full = FullChain(w, h);
  if (levels == 0 || levels > full) levels = full;
  return std::make_unique<RecTexture>(Counter(), w, h, levels, usage, pool);
}

std::unique_ptr<Texture> RecordingDevice::CreateTextureFromImage(const Image& image, bool fullChain) {
  if (image.rgba.size() != size_t(image.width) * image.height * 4) return nullptr;
  auto tex = CreateTexture(image.width, image.height, fullChain ? 0 : 1, USAGE_NONE, GfxPool::Managed);
  if (!tex) return nullptr;
  RgbaToBgra(image.rgba, static_cast<RecTexture*>(tex.get())->mPixels);
  return tex;
}

std::unique_ptr<CubeTexture> RecordingDevice::CreateCubeTextureFromImages(const Image* faces, bool fullChain) {
  if (!faces) return nullptr;
  unsigned e = faces[0].width;
  for (int i = 0; i < 6; ++i)
    if (faces[i].width != e || faces[i].height != e || e == 0 || faces[i].rgba.size() != size_t(e) * e * 4)
      return nullptr;
  return std::make_unique<RecCubeTexture>(Counter(), e, e, fullChain ? FullChain(e, e) : 1, USAGE_NONE,
                                          GfxPool::Managed, true);
}

std::unique_ptr<ShaderProgram> RecordingDevice::CreateProgram(const std::string& vs, const std::string& fs,
                                                              std::string* log) {
  if (mFailNext) {
    mFailNext = false;
    if (log) *log = mFailLog;
    return nullptr;
  }
  mSources.push_back(vs);
  mSources.push_back(fs);
  return std::make_unique<RecProgram>(Counter());
}

bool RecordingDevice::DrawBackend(PrimitiveType type, unsigned vertexCount, unsigned startVertex, int baseVertex,
                                  unsigned indexCount, unsigned startIndex) {
  char buf[128];
  if (indexCount)
    std::snprintf(buf, sizeof buf, "DrawIndexedPrimitive %s %d %u %u", PrimitiveName(type), baseVertex, startIndex,
                  indexCount);
  else
    std::snprintf(buf, sizeof buf, "DrawPrimitive %s %u %u", PrimitiveName(type), startVertex, vertexCount);
  Log(buf);
  return true;
}

bool RecordingDevice::DrawUPBackend(PrimitiveType type, unsigned vertexCount, const void*, unsigned stride,
                                    unsigned indexCount, const void*, GfxFormat) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "DrawPrimitiveUP %s %u %u %u", PrimitiveName(type), vertexCount, stride, indexCount);
  Log(buf);
  return true;
}

bool RecordingDevice::StretchRect(Surface* src, const GfxRect* srcRect, Surface* dst, const GfxRect* dstRect,
                                  GfxFilter) {
  GfxRect s, d;
  if (!src || !dst || src == dst || !ResolveRect(src, srcRect, &s) || !ResolveRect(dst, dstRect, &d)) {
    Log("StretchRect refused");
    return false;
  }
  std::vector<uint8_t>* sp = Pixels(src);
  std::vector<uint8_t>* dp = Pixels(dst);
  if (!sp || !dp) return false;
  // Nearest-sample scaling: enough for tests that check which pixels went where.
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x) {
      int sx = s.left + x * s.Width() / d.Width(), sy = s.top + y * s.Height() / d.Height();
      std::memcpy(&(*dp)[(size_t(d.top + y) * dst->Width() + d.left + x) * 4],
                  &(*sp)[(size_t(sy) * src->Width() + sx) * 4], 4);
    }
  Log("StretchRect " + std::to_string(s.Width()) + "x" + std::to_string(s.Height()) + " to " +
      std::to_string(d.Width()) + "x" + std::to_string(d.Height()));
  return true;
}

bool RecordingDevice::ReadSurface(Surface* surface, std::vector<uint8_t>& rgba) {
  std::vector<uint8_t>* px = Pixels(surface);
  if (!px) return false;
  RgbaToBgra(*px, rgba);  // the same swap both ways
  return true;
}

void RecordingDevice::BeginEvent(const std::string& name) { Log("BeginEvent " + name); }
void RecordingDevice::EndEvent() { Log("EndEvent"); }

}  // namespace plat
