#pragma once
// Turns a cog into a short-lived visual effect: textured quads whose colour follows colour
// streams, floating 3-D text, and particle systems driven by emitters, optionally moved along
// the paths of an animation file. It keeps its own clock and queues its cog for destruction when
// its time-to-live runs out or every particle system and emitter has finished.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Matrix4.h"
#include "DREV/math/Vector3.h"
#include "graphics/model/AnimationObj.h"
#include "graphics/particles/ColorStream.h"
#include "graphics/particles/Emitter.h"
#include "graphics/particles/ParticleSystem.h"
#include "graphics/scene/SceneManager.h"
#include "platform/gfx/GfxDevice.h"

namespace DREV {

class Mesh;
class Skeleton;
class Texture;

struct EffectSprite {
  int32_t AnimIndex = 0;
  int32_t EffectType = 0;
  float TTL = 0;
  std::string texture;
  std::string fileStream;
  ColorStream stream;
  Texture* loaded = nullptr;
};

struct FontEffect {
  int32_t AnimIndex = -1;
  int32_t FontIndex = 0;
  int32_t FontAnim = 0;
  float Scale = 1;
  Vector3 Postion;
  Vector3 AnimScale;
  std::string Text;
  std::string fileStream;
  ColorStream stream;
};

struct LocalLight {
  int32_t AnimIndex = 0;
  std::string ColorStreamFile;
  uint32_t runtime = 0;
};

class Effect : public Component, public SceneEffect {
 public:
  static constexpr float kMinStep = 0.001f;
  static constexpr float kMaxStep = 0.033333335f;
  static constexpr float kNearSquared = 1024.0f;  // sprites and texts are skipped closer than 32
  static constexpr const char* kQuadMesh = "Models\\Plane.dmf";
  static constexpr float kWeatherCell = 40.0f;

  Effect() = default;
  // Gives its particles back, frees systems and emitters, lets textures and skeleton go and
  // leaves the effect list.
  ~Effect() override;
  Effect(const Effect&) = delete;
  Effect& operator=(const Effect&) = delete;

  void Serialize(Stream& stream) override;
  void OnAttach() override;
  std::string GetTypeName() const override { return "Effect"; }
  int GetCompID() const override { return COMP_EFFECT; }

  void LoadParticles();
  void InitParticles();
  void Update(float dt) override;
  void Draw(plat::GfxDevice& device);
  void DrawParticles(plat::GfxDevice& device);
  // The same on the current device, as the scene's passes ask.
  void Draw() override;
  void DrawParticles() override;
  void ApplyPathTransform(uint32_t path, const Matrix4& m);

  // The shared quad mesh, got once per effects pass.
  static void PrepareQuad(plat::GfxDevice& device);
  // The shared quad on the current device (the scene's effects pass asks for it first).
  static void PrepareQuad();
  // The four-by-four block of weather cells around the camera: the first cell and the
  // published heading. Exposed for the tests.
  static void WeatherCells(const Vector3& eye, const Vector3& look, int& firstX, int& firstZ, float& heading);

  float GetTime() const { return mTime; }
  bool IsWeather() const { return mWeather; }
  bool IsQueued() const { return mQueued; }
  const std::vector<ParticleSystem*>& GetSystems() const { return mSystemPtrs; }
  Emitter* GetEmitter(size_t i) const { return i < mEmitters.size() ? mEmitters[i].get() : nullptr; }
  AnimationObj& GetAnimation() { return mAnimation; }
  // The matrix of an animation path, or the identity for an index with none.
  Matrix4 PathMatrix(int32_t index) const;

  float TTL = 10.0f;
  float Rate = 1.0f;
  bool Transform = false;
  std::string ModelFile;
  std::vector<EffectSprite> EffectSprites;
  std::vector<FontEffect> FontEffects;
  std::vector<LocalLight> LocalLights;
  std::vector<std::string> EmitterFiles;
  std::vector<std::string> SystemFiles;
  std::string AnimationFile;
  bool ParticlesOn = true;

 private:
  void QueueDeath();
  Matrix4 ParticleMatrix() const;
  void DrawWeather(plat::GfxDevice& device);

  AnimationObj mAnimation;
  float mTime = 0;
  float mPending = 0;  // frame time below the minimum step, kept until it adds up
  bool mWeather = false;
  bool mQueued = false;
  SceneManager* mScene = nullptr;  // the scene whose list it joined
  std::vector<std::unique_ptr<ParticleSystem>> mSystems;
  std::vector<ParticleSystem*> mSystemPtrs;
  std::vector<std::unique_ptr<Emitter>> mEmitters;
  Skeleton* mSkeleton = nullptr;
};

class EffectFactory : public TypedComponentFactory<Effect> {
 public:
  static EffectFactory& Instance();
};

}  // namespace DREV
