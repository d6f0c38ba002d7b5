/*
 * Builds particle systems and emitters from lists of files when the component is attached, then
 * joins the current scene's particle lists. An update refreshes the world matrix, ages the systems
 * and lets the emitters add to them, in that order. Drawing comes back from the scene through
 * DrawPoints and DrawQuads, which test one sphere around the cog and then draw the systems of the
 * matching kind.
 */
#include "graphics/particles/ParticleComp.h"

#include <algorithm>

#include "DREV/cog/Positional.h"
#include "DREV/stream/Serialization.h"
#include "graphics/render/GfxMath.h"
#include "graphics/render/RenderContext.h"
#include "graphics/scene/Camera.h"

namespace DREV {

ParticleComp::~ParticleComp() {
  // The scene may have gone first (a restart makes it again): only the current one is left.
  if (mScene && mScene == SceneManager::Current()) mScene->RemoveParticles(this);
}

void ParticleComp::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "Transform", Transform);
  SerializeLeaf(s, "ExhaustDeath", ExhaustDeath);
  if (s.StartElement("list", "EmitterFiles", false, 1, &EmitterFiles)) {
    SerializeList(s, EmitterFiles, "file", 1);
    s.EndElement("list", false);
  }
  if (s.StartElement("list", "SystemFiles", false, 1, &SystemFiles)) {
    SerializeList(s, SystemFiles, "file", 1);
    s.EndElement("list", false);
  }
}

void ParticleComp::OnAttach() {
  // Without system files nothing is loaded, the emitters included, since they would have no
  // target. A component that already joined a scene keeps what it has.
  if (SystemFiles.empty() || mScene) return;
  for (const std::string& f : SystemFiles) {
    auto sys = std::make_unique<ParticleSystem>();
    LoadParticleSystemFile(*sys, f);
    // This list keeps the order of SystemFiles, because an emitter picks its target by index into
    // it.
    mSystemPtrs.push_back(sys.get());
    mSystems.push_back(std::move(sys));
  }
  for (const std::string& f : EmitterFiles) {
    auto e = std::make_unique<Emitter>();
    LoadEmitterFile(*e, f);
    e->Index = uint32_t(mEmitters.size());
    mEmitters.push_back(std::move(e));
  }
  for (auto& sys : mSystems) {
    sys->Init();
    if (sys->QuadRender == ParticleSystem::DRAW_QUADS)
      mHasQuads = true;
    else
      mHasPoints = true;
  }
  for (auto& e : mEmitters) e->Init();
  mScene = SceneManager::Current();
  if (mScene) mScene->AddParticles(this, mHasQuads, mHasPoints);
}

void ParticleComp::Update(float dt) {
  if (mPositional) {
    mWorld = Matrix4::FromRotationTranslation(mPositional->Position, mPositional->Orientation);
    mPositional->WorldMatrix = mWorld;
  }
  // A step under a millisecond moves the matrix but no particles. A long frame is cut, so a 0.1 s
  // pause advances the effect by only 0.033 s.
  if (dt < kMinStep) return;
  if (dt > kMaxStep) dt = kMaxStep;
  // Systems go first: dead particles are back in the pool before the emitters draw on it, and new
  // ones are not aged until the next update.
  for (auto& sys : mSystems) sys->Update(dt);
  for (auto& e : mEmitters) e->Update(Transform, mWorld, dt, mSystemPtrs);
}

bool ParticleComp::PrepareDraw(plat::GfxDevice& device) {
  RenderContext* g = RenderContext::Current();
  Camera* camera = g ? g->GetActiveCamera() : nullptr;
  const Vector3 at = mPositional ? mPositional->Position : mWorld.GetTranslation();
  if (camera && camera->IsSphereCulled(at.x, at.y, at.z, kCullRadius)) return false;
  device.SetTransform(plat::TransformState::World, Transform ? ToDeviceMatrix(mWorld) : plat::Mat4::Identity());
  return true;
}

void ParticleComp::RenderPoints(plat::GfxDevice& device) {
  if (!PrepareDraw(device)) return;
  for (auto& sys : mSystems)
    if (sys->QuadRender == ParticleSystem::DRAW_POINTS) sys->RenderPoints(device);
}

void ParticleComp::RenderQuads(plat::GfxDevice& device) {
  if (!PrepareDraw(device)) return;
  for (auto& sys : mSystems)
    if (sys->QuadRender == ParticleSystem::DRAW_QUADS) sys->RenderQuads(device);
}

void ParticleComp::DrawPoints() {
  RenderContext* g = RenderContext::Current();
  if (g && g->GetDevice()) RenderPoints(*g->GetDevice());
}

void ParticleComp::DrawQuads() {
  RenderContext* g = RenderContext::Current();
  if (g && g->GetDevice()) RenderQuads(*g->GetDevice());
}

ParticleCompFactory& ParticleCompFactory::Instance() {
  static ParticleCompFactory factory;
  return factory;
}

}  // namespace DREV
