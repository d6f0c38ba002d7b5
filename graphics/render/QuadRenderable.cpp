/*
 * Draws textured unit quads placed by their world matrices, either singly or as a batched run.
 * Draw leaves the corners in a static buffer and gives the matrix to the shader. DrawRun
 * transforms the corners on the processor and appends them to a dynamic ring, so many quads share
 * one draw. Both buffers belong to the file, not to a quad, and Ready makes them before they are
 * used.
 */
#include "graphics/render/QuadRenderable.h"

#include <algorithm>
#include <cstring>

#include "graphics/render/RenderContext.h"
#include "graphics/render/RenderItem.h"
#include "graphics/render/ShaderMethod.h"
#include "platform/gfx/GfxDevice.h"

namespace DREV {

namespace {

// Field order and size must match kVertexFormat and kStride: the buffers are sized and bound by
// the stride but written as this struct.
struct QuadVertex {
  float x, y, z, nx, ny, nz, u, v;
};

// The unit quad as two triangles, wound as the strip (0,0) (0,1) (1,0) (1,1) was.
constexpr QuadVertex kCorners[6] = {{0, 0, 0, 0, 0, -1, 0, 1}, {0, 1, 0, 0, 0, -1, 0, 0}, {1, 0, 0, 0, 0, -1, 1, 1},
                                    {1, 0, 0, 0, 0, -1, 1, 1}, {0, 1, 0, 0, 0, -1, 0, 0}, {1, 1, 0, 0, 0, -1, 1, 0}};

// Made on first use on the device that draws; the frame's loss and shutdown free them.
struct Buffers {
  // Not owned; it is compared with the drawing device to notice a change.
  plat::GfxDevice* device = nullptr;
  std::unique_ptr<plat::VertexBuffer> unit;   // static: the six corners
  std::unique_ptr<plat::VertexBuffer> batch;  // dynamic ring of world-space corners
  unsigned used = 0;                          // vertices of the ring handed out
};
Buffers gBuffers;

bool Ready(plat::GfxDevice& device) {
  // Buffers made by another device cannot be used on this one, so they are dropped before new ones
  // are made.
  if (gBuffers.device != &device) {
    QuadRenderable::ReleaseBuffers();
    gBuffers.device = &device;
  }
  if (!gBuffers.unit) {
    gBuffers.unit = device.CreateVertexBuffer(sizeof(kCorners), plat::USAGE_WRITEONLY, plat::GfxPool::Managed);
    if (void* p = gBuffers.unit ? gBuffers.unit->Lock(0, sizeof(kCorners), 0) : nullptr) {
      std::memcpy(p, kCorners, sizeof(kCorners));
      gBuffers.unit->Unlock();
    }
  }
  // Either buffer is made only if it is missing, so a failed creation is tried again on the next
  // call. A new ring is filled from its start.
  if (!gBuffers.batch) {
    gBuffers.batch = device.CreateVertexBuffer(QuadRenderable::kBatchQuads * 6 * QuadRenderable::kStride,
                                               plat::USAGE_DYNAMIC | plat::USAGE_WRITEONLY, plat::GfxPool::Default);
    gBuffers.used = 0;
  }
  return gBuffers.unit && gBuffers.batch;
}

void SetFormat() {
  if (RenderContext* g = RenderContext::Current()) g->SetVertexFormat(QuadRenderable::kVertexFormat);
}

void RunPasses(plat::GfxDevice& device, ShaderMethod& method, unsigned first, unsigned triangles) {
  // The triangles are submitted once per pass, with first counted in vertices of the bound stream.
  for (unsigned p = 0; p < method.GetPassCount(); ++p) {
    method.BeginPass(p);
    device.DrawPrimitive(plat::PrimitiveType::TriangleList, first, triangles);
    method.EndPass();
  }
}

}  // namespace

void Renderable::DrawRun(plat::GfxDevice& device, float frameTime, ShaderMethod& method, RenderItem* const* items,
                         size_t count) {
  // The general form draws items one by one; a renderable that can merge its items overrides it,
  // as QuadRenderable does.
  for (size_t i = 0; i < count; ++i) items[i]->renderable->Draw(device, frameTime, method, *items[i]);
}

void QuadRenderable::ReleaseBuffers() {
  gBuffers.unit.reset();
  gBuffers.batch.reset();
  // The write position goes back to 0 with the ring, and clearing the device makes the next Ready
  // start afresh.
  gBuffers.used = 0;
  gBuffers.device = nullptr;
}

void QuadRenderable::BindGeometry(plat::GfxDevice& device, uint16_t, int, bool) {
  if (Ready(device)) device.SetStreamSource(gBuffers.unit.get(), 0, kStride);
}

void QuadRenderable::Draw(plat::GfxDevice& device, float, ShaderMethod& method, RenderItem&) {
  if (!Ready(device)) return;
  // Without culling, a quad shows from both sides, even when its matrix mirrors it.
  device.SetRenderState(plat::RenderState::CullMode, plat::CULL_NONE);
  SetFormat();
  device.SetStreamSource(gBuffers.unit.get(), 0, kStride);
  method.SetWorld(World);
  method.SetTexture(ShaderMethod::DIFFUSE_MAP, Texture);
  method.CommitChanges();
  RunPasses(device, method, 0, 2);
}

// The texture of this object is used for the entire run, and each item is cast to QuadRenderable
// unchecked. The caller must therefore pass only quads that share this texture.
void QuadRenderable::DrawRun(plat::GfxDevice& device, float, ShaderMethod& method, RenderItem* const* items,
                             size_t count) {
  if (!Ready(device) || count == 0) return;
  device.SetRenderState(plat::RenderState::CullMode, plat::CULL_NONE);
  SetFormat();
  // The vertices are already in world space, so the shader gets the identity; a quad's own matrix
  // here would be applied twice.
  method.SetWorld(Matrix4{});
  method.SetTexture(ShaderMethod::DIFFUSE_MAP, Texture);
  method.CommitChanges();
  device.SetStreamSource(gBuffers.batch.get(), 0, kStride);
  const unsigned ring = kBatchQuads * 6;
  for (size_t done = 0; done < count;) {
    // A run longer than the ring is split: kBatchQuads + 10 quads take two rounds, the second with
    // 10.
    const unsigned quads = unsigned(std::min<size_t>(count - done, kBatchQuads));
    const unsigned vertices = quads * 6;
    // Appended behind what the frame drew already; the ring starts over (discarding) when full.
    uint32_t flags = plat::LOCK_NOOVERWRITE;
    // A batch is never wrapped around the end, because one draw needs its vertices in a row.
    // Filling the ring exactly is still allowed. Discarding lets the driver supply new memory
    // while earlier draws may still read the old.
    if (gBuffers.used + vertices > ring) {
      gBuffers.used = 0;
      flags = plat::LOCK_DISCARD;
    }
    auto* out = static_cast<QuadVertex*>(gBuffers.batch->Lock(gBuffers.used * kStride, vertices * kStride, flags));
    if (!out) return;
    for (unsigned q = 0; q < quads; ++q) {
      const Matrix4& w = static_cast<const QuadRenderable*>(items[done + q]->renderable)->World;
      for (const QuadVertex& c : kCorners) {
        // Row vectors: p x W, the normal by the upper 3 x 3 (the shader's World x (n, 0)).
        out->x = c.x * w.m[0][0] + c.y * w.m[1][0] + c.z * w.m[2][0] + w.m[3][0];
        out->y = c.x * w.m[0][1] + c.y * w.m[1][1] + c.z * w.m[2][1] + w.m[3][1];
        out->z = c.x * w.m[0][2] + c.y * w.m[1][2] + c.z * w.m[2][2] + w.m[3][2];
        // The translation row is left out, as a normal is only a direction. The length is not
        // restored: a world matrix that scales z by 2 turns (0, 0, -1) into (0, 0, -2).
        out->nx = c.nx * w.m[0][0] + c.ny * w.m[1][0] + c.nz * w.m[2][0];
        out->ny = c.nx * w.m[0][1] + c.ny * w.m[1][1] + c.nz * w.m[2][1];
        out->nz = c.nx * w.m[0][2] + c.ny * w.m[1][2] + c.nz * w.m[2][2];
        out->u = c.u;
        out->v = c.v;
        ++out;
      }
    }
    gBuffers.batch->Unlock();
    // Drawn before the position advances, so it starts at this batch. With 12 vertices used and 3
    // quads, it draws 6 triangles from vertex 12, and the next batch begins at 30.
    RunPasses(device, method, gBuffers.used, quads * 2);
    gBuffers.used += vertices;
    done += quads;
  }
}

}  // namespace DREV
