#pragma once
// The engine-wide pool of particles: one array allocated at once whose records move between
// singly linked lists (the free list and each system's live list), and the dynamic vertex
// buffer point sprites are streamed through.
#include <cstdint>
#include <memory>

#include "DREV/math/Color.h"
#include "DREV/math/Vector3.h"
#include "platform/gfx/GfxDevice.h"

namespace DREV {

struct Particle {
  Vector3 position;
  Vector3 velocity;
  Color color{1, 1, 1, 1};
  float rotation = 0;
  float size = 0;
  Color rate{1, 1, 1, 1};  // colour change per second, slope to the next key, or swirl phase and speed
  float age = 0;
  float lifetime = 0;
  Particle* next = nullptr;
  int32_t keyIndex = 0;
  int32_t spinSign = 1;
};

// One point-sprite vertex: position and packed colour.
struct PointVertex {
  float x, y, z;
  uint32_t color;
};

class ParticlePool {
 public:
  static constexpr int kPoolSize = 5000;
  static constexpr int kPointVertices = 2048;
  static constexpr int kPointVertexSize = 16;
  static constexpr int kFlushSize = 512;

  // Allocates and chains the particles (once; a second call keeps them).
  static void Init();
  // A free particle, or null when every one is in use.
  static Particle* Take();
  static void Return(Particle* p);
  static int InUse();
  static int Free() { return kPoolSize - InUse(); }
  // Every particle back to its first state and onto the free list (tests; no system may hold any).
  static void ResetAll();

  // The point buffer with the device's resources; dropped at device loss, made again at reset.
  static bool CreateBuffer(plat::GfxDevice& device);
  static void ReleaseBuffer();
  static plat::VertexBuffer* Buffer();
  static plat::GfxDevice* Device();
  static bool PointSizePerVertex();
};

}  // namespace DREV
