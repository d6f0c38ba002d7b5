#pragma once
// Gives a cog particle effects: the systems and emitters its data lists, updated once a frame
// and drawn in the particles pass as point sprites or camera-facing quads.
#include <memory>
#include <string>
#include <vector>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Matrix4.h"
#include "graphics/particles/Emitter.h"
#include "graphics/particles/ParticleSystem.h"
#include "graphics/scene/SceneManager.h"
#include "platform/gfx/GfxDevice.h"

namespace DREV {

class ParticleComp : public Component, public SceneParticles {
 public:
  static constexpr float kCullRadius = 50.0f;
  static constexpr float kMinStep = 0.001f;
  static constexpr float kMaxStep = 0.033333335f;

  ParticleComp() = default;
  // Frees the systems (their particles go back to the pool) and emitters, and leaves the lists.
  ~ParticleComp() override;
  ParticleComp(const ParticleComp&) = delete;
  ParticleComp& operator=(const ParticleComp&) = delete;

  void Serialize(Stream& stream) override;
  // Loads and initialises the systems and emitters and joins the lists.
  void OnAttach() override;
  std::string GetTypeName() const override { return "ParticleComp"; }
  int GetCompID() const override { return COMP_PARTICLECOMP; }

  void Update(float dt) override;
  // Draws the point systems, or the quad systems; nothing when the cog is well out of view.
  void RenderPoints(plat::GfxDevice& device);
  void RenderQuads(plat::GfxDevice& device);
  // The same on the current device, as the scene's particles pass asks.
  void DrawPoints() override;
  void DrawQuads() override;

  const std::vector<ParticleSystem*>& GetSystems() const { return mSystemPtrs; }
  Emitter* GetEmitter(size_t i) const { return i < mEmitters.size() ? mEmitters[i].get() : nullptr; }
  size_t EmitterCount() const { return mEmitters.size(); }
  const Matrix4& GetWorld() const { return mWorld; }

  bool Transform = false;
  bool ExhaustDeath = false;
  std::vector<std::string> EmitterFiles;
  std::vector<std::string> SystemFiles;

 private:
  // Whether the cog's neighbourhood is outside the active camera's view; the world transform.
  bool PrepareDraw(plat::GfxDevice& device);

  std::vector<std::unique_ptr<ParticleSystem>> mSystems;
  std::vector<ParticleSystem*> mSystemPtrs;
  std::vector<std::unique_ptr<Emitter>> mEmitters;
  Matrix4 mWorld;
  bool mHasPoints = false;
  bool mHasQuads = false;
  SceneManager* mScene = nullptr;  // the scene whose lists it joined
};

class ParticleCompFactory : public TypedComponentFactory<ParticleComp> {
 public:
  static ParticleCompFactory& Instance();
};

}  // namespace DREV
