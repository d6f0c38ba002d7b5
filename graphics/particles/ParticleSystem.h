#pragma once
// A list of live particles from the pool, moved and recoloured each frame by one of seven
// update rules and drawn as point sprites, camera-facing quads or streaks. Read from a "System"
// element of its own XML stream file.
#include <cstdint>
#include <string>

#include "DREV/math/Matrix4.h"
#include "DREV/math/Vector3.h"
#include "graphics/particles/ColorStream.h"
#include "graphics/particles/ParticlePool.h"
#include "graphics/render/TextureHandle.h"

namespace DREV {

class Stream;

class ParticleSystem {
 public:
  enum UpdateRule {
    RULE_FADE,
    RULE_COLOR_ONLY,
    RULE_STREAM,
    RULE_DUST,
    RULE_CONVERGE,
    RULE_SWIRL,
    RULE_RAIN,
    kUpdateRules
  };
  enum BlendKind { BLEND_ADDITIVE = 0, BLEND_ALPHA = 1 };
  enum DrawMode { DRAW_POINTS = 0, DRAW_QUADS = 1, DRAW_STREAKS = 2 };
  static constexpr int kQuadBlockVertices = 510;  // 85 quads of the sprite ring
  static constexpr int kMaxStreaks = 85;
  static constexpr float kDustRed = 0.4902f, kDustGreen = 0.3137f, kDustBlue = 0.1255f;

  ParticleSystem() = default;
  // Returns every particle to the pool.
  ~ParticleSystem();
  ParticleSystem(const ParticleSystem&) = delete;
  ParticleSystem& operator=(const ParticleSystem&) = delete;

  void Serialize(Stream& stream);
  // The texture and the colour stream of the file's names.
  void Init();

  // Links p at the head while the list is below maxParticles, else gives it back to the pool.
  void AddParticle(Particle* p);
  void ReleaseAll();
  // Ages, removes and advances every particle by the update rule; the number still alive.
  int Update(float dt);

  // Point sprites: the states of the stage, the system's particles, the end of the stage.
  static void BeginPoints(plat::GfxDevice& device);
  void RenderPoints(plat::GfxDevice& device);
  static void EndPoints(plat::GfxDevice& device);
  // Camera-facing quads through the sprite ring.
  static void BeginQuads(plat::GfxDevice& device);
  void RenderQuads(plat::GfxDevice& device);
  static void EndQuads(plat::GfxDevice& device);
  // Up to 511 particles into the point buffer in one lock; their draw.
  bool FillPoints();
  void DrawFilledPoints(plat::GfxDevice& device);
  // Up to 85 streaks into the sprite ring; their draw.
  bool FillStreaks();
  void DrawFilledQuads(plat::GfxDevice& device);
  // The blend and texture of the system on stage 0.
  void SetRenderStates(plat::GfxDevice& device);

  Particle* First() const { return mList; }
  int Count() const { return mCount; }
  int DrawnVertices() const { return mFilled; }

  uint32_t maxParticles = 0;
  int32_t UpdaterType = 0;
  TextureHandle texture;
  int32_t BlendMode = 0;
  Vector3 Force;
  Vector3 origin;
  float ParticleSize = 0;
  int32_t AnimationIndex = -1;
  int32_t AnimationMode = 0;
  std::string fileStream;
  ColorStream stream;
  int32_t QuadRender = 0;
  float RotateSpeed = 0;
  float ScaleSpeed = 0;

 private:
  void FollowStream(Particle& p, float dt);
  // The camera's right and up, for facing quads; false without a camera.
  static bool CameraAxes(Vector3& right, Vector3& up, Vector3& look);

  Particle* mList = nullptr;
  int mCount = 0;
  int mOffset = 0;
  int mFilled = 0;
  int mFirstSprite = 0;
};

// Reads a system file (root "System", XML form). A missing or unreadable file is reported once
// by name and leaves the system's defaults; false then.
bool LoadParticleSystemFile(ParticleSystem& system, const std::string& fileName);

}  // namespace DREV
