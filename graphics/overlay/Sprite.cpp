/*
 * Hands out runs of vertices from one shared dynamic buffer and draws from it. CreateBuffer comes
 * first; then each user locks a run, fills it, unlocks, sets the stream and draws, using the first
 * index it was given. Without a buffer, locking gives null and drawing gives false.
 */
#include "graphics/overlay/Sprite.h"

#include "DREV/base/Assert.h"

namespace DREV {

namespace {
std::unique_ptr<plat::VertexBuffer> gBuffer;
plat::GfxDevice* gDevice = nullptr;
int gUsed = 0;
}  // namespace

bool Sprite::CreateBuffer(plat::GfxDevice& device) {
  gDevice = &device;
  gUsed = 0;
  gBuffer =
      device.CreateVertexBuffer(kBufferBytes, plat::USAGE_DYNAMIC | plat::USAGE_WRITEONLY, plat::GfxPool::Default);
  return gBuffer != nullptr;
}

void Sprite::ReleaseBuffer() {
  // The device must not be left with a stream pointing at a freed buffer.
  if (gDevice && gBuffer && gDevice->GetStreamSource() == gBuffer.get()) gDevice->SetStreamSource(nullptr, 0, 0);
  gBuffer.reset();
  // The device may go next (shutdown); nothing may reach it until a buffer is made again.
  gDevice = nullptr;
}

void* Sprite::LockVertices(int Count, int* first) {
  if (!(Count <= SpriteBufferSize)) {
    if (ReportAssert("Count <= SpriteBufferSize", "Sprite.cpp", __LINE__, "Bad Buffer Size")) DebugBreak();
    return nullptr;
  }
  if (!gBuffer || Count <= 0) return nullptr;
  void* p;
  // A run has to be contiguous, so it is never split over the end. With 12 vertices wanted, a used
  // count of 500 still fits exactly, while 501 restarts at 0.
  if (gUsed > SpriteBufferSize - Count) {
    gUsed = 0;
    p = gBuffer->Lock(0, unsigned(Count * kVertexSize), plat::LOCK_DISCARD);
  } else {
    // This flag promises the driver that vertices already handed out stay untouched, so it need
    // not wait for draws still reading them.
    p = gBuffer->Lock(unsigned(gUsed * kVertexSize), unsigned(Count * kVertexSize), plat::LOCK_NOOVERWRITE);
  }
  if (!p) return nullptr;
  if (first) *first = gUsed;
  gUsed += Count;
  return p;
}

void Sprite::Unlock() {
  if (gBuffer && gBuffer->IsLocked()) gBuffer->Unlock();
}

void Sprite::SetStream() {
  if (gDevice && gBuffer) gDevice->SetStreamSource(gBuffer.get(), 0, kVertexSize);
}

bool Sprite::DrawStrip(unsigned triangles, unsigned first) {
  return gDevice && gBuffer && gDevice->DrawPrimitive(plat::PrimitiveType::TriangleStrip, first, triangles);
}

bool Sprite::DrawList(unsigned triangles, unsigned first) {
  return gDevice && gBuffer && gDevice->DrawPrimitive(plat::PrimitiveType::TriangleList, first, triangles);
}

int Sprite::UsedCount() { return gUsed; }
plat::VertexBuffer* Sprite::Buffer() { return gBuffer.get(); }

}  // namespace DREV
