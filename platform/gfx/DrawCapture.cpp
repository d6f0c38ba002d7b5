// Frame capture and replay through the device.
#include "DrawCapture.h"

#include <cstring>
#include <map>

namespace plat {

namespace {

unsigned TrianglesOf(PrimitiveType type, unsigned primitives) {
  return (type == PrimitiveType::TriangleList || type == PrimitiveType::TriangleStrip ||
          type == PrimitiveType::TriangleFan)
             ? primitives
             : 0;
}

bool SameLayout(const std::vector<VertexElement>& a, const std::vector<VertexElement>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].offset != b[i].offset || a[i].type != b[i].type || a[i].usage != b[i].usage ||
        a[i].usageIndex != b[i].usageIndex)
      return false;
  return true;
}

}  // namespace

DrawCapture::~DrawCapture() { Stop(); }

void DrawCapture::Start(GfxDevice& device) {
  Stop();
  mDraws.clear();
  mEvents.clear();
  mSkipped = 0;
  mDevice = &device;
  device.SetCapture(this);
}

void DrawCapture::Stop() {
  if (mDevice && mDevice->GetCapture() == this) mDevice->SetCapture(nullptr);
  mDevice = nullptr;
}

unsigned DrawCapture::Triangles() const {
  unsigned n = 0;
  for (const Draw& d : mDraws) n += TrianglesOf(d.type, d.primitives);
  return n;
}

void DrawCapture::OnClear(const GfxDevice& d, uint32_t flags, uint32_t color, float z, uint32_t stencil) {
  if (!d.GetRenderTarget(0) || !d.GetRenderTarget(0)->IsBackBuffer()) {
    ++mSkipped;
    return;
  }
  Event e;
  e.clear = true;
  e.flags = flags;
  e.color = color;
  e.z = z;
  e.stencil = stencil;
  e.viewport = d.GetViewport();
  mEvents.push_back(e);
}

void DrawCapture::OnDraw(const GfxDevice& d, PrimitiveType type, unsigned primitives, const void* memVertices,
                         unsigned memStride, int64_t first, unsigned count, const void* memIndices, GfxFormat memFormat,
                         unsigned startIndex, unsigned indexCount, unsigned minIndex) {
  const VertexDecl* layout = d.CurrentLayout();
  if (!layout || !d.GetRenderTarget(0) || !d.GetRenderTarget(0)->IsBackBuffer() || first < 0 || count == 0) {
    ++mSkipped;
    return;
  }
  Draw w;
  w.type = type;
  w.primitives = primitives;
  w.vertexCount = count;
  w.layout = layout->Elements();
  w.stride = memVertices ? memStride : d.StreamStride();
  const size_t bytes = size_t(count - 1) * w.stride + layout->Stride();
  w.vertices.assign(size_t(count) * w.stride, 0);
  if (memVertices) {
    std::memcpy(w.vertices.data(), static_cast<const uint8_t*>(memVertices) + size_t(first) * w.stride, bytes);
    w.streamed = true;
  } else {
    VertexBuffer* vb = d.GetStreamSource();
    void* p = vb->Lock(unsigned(d.StreamOffset() + size_t(first) * w.stride), unsigned(bytes), LOCK_READONLY);
    if (!p) {
      ++mSkipped;
      return;
    }
    std::memcpy(w.vertices.data(), p, bytes);
    vb->Unlock();
    w.streamed = (vb->Usage() & USAGE_DYNAMIC) != 0;
  }
  if (indexCount) {
    const void* src = memIndices;
    IndexBuffer* ib = memIndices ? nullptr : d.GetIndices();
    w.indexFormat = ib ? ib->Format() : memFormat;
    const unsigned size = w.indexFormat == GfxFormat::Index32 ? 4 : 2;
    if (ib) {
      src = ib->Lock(startIndex * size, indexCount * size, LOCK_READONLY);
      if (!src) {
        ++mSkipped;
        return;
      }
      w.streamed = w.streamed || (ib->Usage() & USAGE_DYNAMIC) != 0;
    }
    w.indices.resize(size_t(indexCount) * size);
    for (unsigned i = 0; i < indexCount; ++i) {
      if (size == 4) {
        const uint32_t v = static_cast<const uint32_t*>(src)[i] - minIndex;
        std::memcpy(&w.indices[size_t(i) * 4], &v, 4);
      } else {
        const uint16_t v = uint16_t(static_cast<const uint16_t*>(src)[i] - minIndex);
        std::memcpy(&w.indices[size_t(i) * 2], &v, 2);
      }
    }
    if (ib) ib->Unlock();
  }
  w.program = d.GetProgram();
  if (w.program) w.program->GetValues(w.values);
  for (int s = 0; s < kMaxTextureStages; ++s) {
    w.textures[s] = d.GetTexture(s);
    for (int i = 0; i < kSamplerStateCount; ++i) w.samplers[s][i] = d.GetSamplerState(s, SamplerState(i));
    for (int i = 0; i < kStageStateCount; ++i) w.stages[s][i] = d.GetTextureStageState(s, StageState(i));
  }
  for (int i = 0; i < kRenderStateCount; ++i) w.renderStates[i] = d.GetRenderState(RenderState(i));
  for (int i = 0; i < kTransformCount; ++i) w.transforms[i] = d.GetTransform(TransformState(i));
  w.viewport = d.GetViewport();
  Event e;
  e.draw = mDraws.size();
  mDraws.push_back(std::move(w));
  mEvents.push_back(e);
}

// What one event changes on the device: for a draw only what differs from the draw before it in
// the frame (the frame's last draw for its first), and for program values from that program's
// use before.
struct DrawReplay::Step {
  const DrawCapture::Event* event = nullptr;
  const DrawCapture::Draw* draw = nullptr;
  VertexBuffer* vb = nullptr;
  IndexBuffer* ib = nullptr;
  const VertexDecl* layout = nullptr;
  std::vector<std::pair<int, uint32_t>> renderStates;
  std::vector<std::pair<int, BaseTexture*>> textures;
  struct Indexed {
    int stage, index;
    uint32_t value;
  };
  std::vector<Indexed> samplers, stages;
  std::vector<int> transforms;
  std::vector<const UniformValue*> values;
};

DrawReplay::DrawReplay(GfxDevice& device, const DrawCapture& capture) : mDevice(device), mCapture(capture) {
  const auto& draws = capture.Draws();
  std::map<ShaderProgram*, size_t> lastUse;  // each program's last draw in the frame
  for (size_t i = 0; i < draws.size(); ++i) lastUse[draws[i].program] = i;
  std::map<ShaderProgram*, size_t> before = lastUse;
  for (const DrawCapture::Event& e : capture.Events()) {
    Step s;
    s.event = &e;
    if (e.clear) {
      mSteps.push_back(std::move(s));
      continue;
    }
    const DrawCapture::Draw& w = draws[e.draw];
    s.draw = &w;
    for (const auto& l : mLayouts)
      if (SameLayout(l->Elements(), w.layout)) s.layout = l.get();
    if (!s.layout) {
      mLayouts.push_back(std::make_unique<VertexDecl>(w.layout));
      s.layout = mLayouts.back().get();
    }
    if (!w.streamed) {
      auto vb = device.CreateVertexBuffer(unsigned(w.vertices.size()), USAGE_WRITEONLY, GfxPool::Managed);
      if (void* p = vb ? vb->Lock(0, 0, LOCK_NONE) : nullptr) {
        std::memcpy(p, w.vertices.data(), w.vertices.size());
        vb->Unlock();
      }
      s.vb = vb.get();
      mVertexBuffers.push_back(std::move(vb));
      if (!w.indices.empty()) {
        auto ib =
            device.CreateIndexBuffer(unsigned(w.indices.size()), USAGE_WRITEONLY, w.indexFormat, GfxPool::Managed);
        if (void* p = ib ? ib->Lock(0, 0, LOCK_NONE) : nullptr) {
          std::memcpy(p, w.indices.data(), w.indices.size());
          ib->Unlock();
        }
        s.ib = ib.get();
        mIndexBuffers.push_back(std::move(ib));
      }
    }
    const DrawCapture::Draw& prev = draws[e.draw == 0 ? draws.size() - 1 : e.draw - 1];
    for (int i = 0; i < kRenderStateCount; ++i)
      if (w.renderStates[i] != prev.renderStates[i]) s.renderStates.push_back({i, w.renderStates[i]});
    for (int st = 0; st < kMaxTextureStages; ++st) {
      if (w.textures[st] != prev.textures[st]) s.textures.push_back({st, w.textures[st]});
      for (int i = 0; i < kSamplerStateCount; ++i)
        if (w.samplers[st][i] != prev.samplers[st][i]) s.samplers.push_back({st, i, w.samplers[st][i]});
      for (int i = 0; i < kStageStateCount; ++i)
        if (w.stages[st][i] != prev.stages[st][i]) s.stages.push_back({st, i, w.stages[st][i]});
    }
    for (int i = 0; i < kTransformCount; ++i)
      if (std::memcmp(w.transforms[i].m, prev.transforms[i].m, sizeof(Mat4)) != 0) s.transforms.push_back(i);
    const DrawCapture::Draw& last = draws[before[w.program]];
    for (const UniformValue& v : w.values) {
      bool same = false;
      for (const UniformValue& o : last.values)
        if (o.location == v.location) same = o == v;
      if (!same) s.values.push_back(&v);
    }
    before[w.program] = e.draw;
    mSteps.push_back(std::move(s));
  }
}

DrawReplay::~DrawReplay() = default;

void DrawReplay::Prime() { mPrimed = false; }

void DrawReplay::Apply(const Step& s) {
  const DrawCapture::Draw& w = *s.draw;
  if (!mPrimed) {
    // The whole state of the first draw, and every program's values as its last draw left them.
    mPrimed = true;
    mDevice.SetRenderTarget(0, mDevice.GetBackBuffer());
    for (int i = 0; i < kRenderStateCount; ++i) mDevice.SetRenderState(RenderState(i), w.renderStates[i]);
    for (int st = 0; st < kMaxTextureStages; ++st) {
      mDevice.SetTexture(st, w.textures[st]);
      for (int i = 0; i < kSamplerStateCount; ++i) mDevice.SetSamplerState(st, SamplerState(i), w.samplers[st][i]);
      for (int i = 0; i < kStageStateCount; ++i) mDevice.SetTextureStageState(st, StageState(i), w.stages[st][i]);
    }
    for (int i = 0; i < kTransformCount; ++i) mDevice.SetTransform(TransformState(i), w.transforms[i]);
    for (const DrawCapture::Draw& d : mCapture.Draws())
      if (d.program)
        for (const UniformValue& v : d.values) d.program->SetUniform(v.location, v.type, v.bytes.data(), v.count);
    mDevice.SetVertexDeclaration(s.layout);
  } else {
    for (const auto& [i, v] : s.renderStates) mDevice.SetRenderState(RenderState(i), v);
    for (const auto& [st, t] : s.textures) mDevice.SetTexture(st, t);
    for (const Step::Indexed& x : s.samplers) mDevice.SetSamplerState(x.stage, SamplerState(x.index), x.value);
    for (const Step::Indexed& x : s.stages) mDevice.SetTextureStageState(x.stage, StageState(x.index), x.value);
    for (int i : s.transforms) mDevice.SetTransform(TransformState(i), w.transforms[i]);
  }
  if (!(mDevice.GetViewport() == w.viewport)) mDevice.SetViewport(w.viewport);
  if (mDevice.GetProgram() != w.program) mDevice.SetProgram(w.program);
  if (w.program)
    for (const UniformValue* v : s.values) w.program->SetUniform(v->location, v->type, v->bytes.data(), v->count);
  if (mDevice.GetVertexDeclaration() != s.layout) mDevice.SetVertexDeclaration(s.layout);
}

void DrawReplay::Frame() {
  mDevice.BeginScene();
  for (const Step& s : mSteps) {
    const DrawCapture::Event& e = *s.event;
    if (e.clear) {
      if (!(mDevice.GetViewport() == e.viewport)) mDevice.SetViewport(e.viewport);
      mDevice.Clear(e.flags, e.color, e.z, e.stencil);
      continue;
    }
    Apply(s);
    const DrawCapture::Draw& w = *s.draw;
    if (s.vb) {
      mDevice.SetStreamSource(s.vb, 0, w.stride);
      if (s.ib) {
        mDevice.SetIndices(s.ib);
        mDevice.DrawIndexedPrimitive(w.type, 0, 0, w.vertexCount, 0, w.primitives);
      } else {
        mDevice.DrawPrimitive(w.type, 0, w.primitives);
      }
    } else if (!w.indices.empty()) {
      mDevice.DrawIndexedPrimitiveUP(w.type, 0, w.vertexCount, w.primitives, w.indices.data(), w.indexFormat,
                                     w.vertices.data(), w.stride);
    } else {
      mDevice.DrawPrimitiveUP(w.type, w.primitives, w.vertices.data(), w.stride);
    }
  }
  mDevice.EndScene();
  mDevice.Present();
}

}  // namespace plat
