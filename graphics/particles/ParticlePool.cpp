/*
 * Hands out particles from one fixed array by popping and pushing the head of a free list threaded
 * through the records, so taking and returning allocate nothing. It also holds the point vertex
 * buffer that the systems share, with the device that made it.
 */
#include "graphics/particles/ParticlePool.h"

#include <vector>

namespace DREV {

namespace {
std::vector<Particle>& Array() {
  static std::vector<Particle> particles;
  return particles;
}
Particle* gFree = nullptr;
int gInUse = 0;
std::unique_ptr<plat::VertexBuffer> gBuffer;
plat::GfxDevice* gDevice = nullptr;
bool gPointSize = false;
}  // namespace

void ParticlePool::Init() {
  if (!Array().empty()) return;
  // The size must not change after this, as the lists hold raw pointers into the array.
  Array().resize(kPoolSize);
  ResetAll();
}

void ParticlePool::ResetAll() {
  Init();
  std::vector<Particle>& a = Array();
  gFree = nullptr;
  // Chained from the back, so the first Take gives element 0.
  for (int i = kPoolSize - 1; i >= 0; --i) {
    a[size_t(i)] = Particle{};
    a[size_t(i)].next = gFree;
    gFree = &a[size_t(i)];
  }
  gInUse = 0;
}

Particle* ParticlePool::Take() {
  Init();
  Particle* p = gFree;
  if (!p) return nullptr;
  gFree = p->next;
  p->next = nullptr;
  ++gInUse;
  return p;
}

void ParticlePool::Return(Particle* p) {
  if (!p) return;
  // Only the link changes: the old values stay until the next taker overwrites them.
  p->next = gFree;
  gFree = p;
  --gInUse;
}

int ParticlePool::InUse() { return gInUse; }

bool ParticlePool::CreateBuffer(plat::GfxDevice& device) {
  Init();
  gDevice = &device;
  gPointSize = device.Caps().pointSizePerVertex;
  gBuffer = device.CreateVertexBuffer(kPointVertices * kPointVertexSize,
                                      plat::USAGE_DYNAMIC | plat::USAGE_WRITEONLY | plat::USAGE_POINTS,
                                      plat::GfxPool::Default);
  return gBuffer != nullptr;
}

void ParticlePool::ReleaseBuffer() {
  // The buffer is unbound first if the device still streams from it.
  if (gDevice && gBuffer && gDevice->GetStreamSource() == gBuffer.get()) gDevice->SetStreamSource(nullptr, 0, 0);
  gBuffer.reset();
  gDevice = nullptr;
}

plat::VertexBuffer* ParticlePool::Buffer() { return gBuffer.get(); }
plat::GfxDevice* ParticlePool::Device() { return gDevice; }
bool ParticlePool::PointSizePerVertex() { return gPointSize; }

}  // namespace DREV
