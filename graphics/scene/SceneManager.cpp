/*
 * Keeps lists of pointers to components that register themselves, and walks them for the frame's
 * updates and for two drawing passes. It owns none of them, so a component has to be removed
 * before it is destroyed. Init makes a scene the current one, and the console commands look that
 * scene up when they run. Terrain, beams, ground height and drawing stages are supplied from
 * outside and may be absent, in which case the operation is skipped, logged or answered with 0.
 */
#include "graphics/scene/SceneManager.h"

#include <algorithm>
#include <cmath>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogCallArgs.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
#include "DREV/console/ForwardCommand.h"
#include "DREV/math/Random.h"
#include "graphics/scene/PathController.h"

namespace DREV {

namespace {

// Returned by reference so that Init and the destructor can write the one shared pointer; the
// local static is null until a scene takes it.
SceneManager*& CurrentScene() {
  static SceneManager* scene = nullptr;
  return scene;
}

// Fills the gap with the last entry, so nothing is shifted but order changes: removing B from A,
// B, C, D leaves A, D, C. It removes the first match, and an absent item is no error, which
// RemoveParticles relies on.
template <class T>
void RemoveSwapped(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return;
  *it = list.back();
  list.pop_back();
}

}  // namespace

SceneManager::SceneManager() = default;

SceneManager* SceneManager::Current() { return CurrentScene(); }

void SceneManager::Init() {
  CurrentScene() = this;
  ConsoleTextColor = Color{1, 1, 1, 1};
  ConsoleTransparency = 1.0f;
  Console& c = Console::Instance();
  // Commands are bound to the lookup function and not to this object, so a command registered once
  // still reaches the scene that replaces this one.
  constexpr auto scene = &SceneManager::Current;
  c.AddCommandOnce("ConsoleTrans", MakeForwardProcedure<scene, &SceneManager::SetConsoleTransparency>(),
                   "Sets the Console Transparency");
  c.AddCommandOnce("TextColor", MakeForwardProcedure<scene, &SceneManager::SetConsoleTextColor>(),
                   "Sets the Console Text Color");
  c.AddCommandOnce("ConsoleBack", MakeForwardProcedure<scene, &SceneManager::SetConsoleBack>(),
                   "Sets the Console Background");
  c.AddCommandOnce("GeoMip", MakeForwardProcedure<scene, &SceneManager::ToggleGeoMip>(), "GeoMip");
  c.AddCommandOnce("Zapit", MakeForwardProcedure<scene, &SceneManager::Zapit>(), "Zapit");
  c.AddCommandOnce("ZapStrike", MakeForwardProcedure<scene, &SceneManager::ZapStrike>(), "ZapStrike");
  c.AddCommandOnce("GenerateTerrainTexture", MakeForwardCommand<scene, &SceneManager::GenerateTerrainTexture>(),
                   "Generates a Terrain Texture from a Settings File");
}

bool SceneManager::GenerateTerrainTexture(std::string settingsFile) {
  Console& c = Console::Instance();
  if (!mTerrainTexture) {
    c.Log("GenerateTerrainTexture: no terrain texture generator", LOG_ERROR);
    return false;
  }
  if (!mTerrainTexture(settingsFile)) {
    c.Log("GenerateTerrainTexture: no terrain texture made from " + settingsFile, LOG_ERROR);
    return false;
  }
  c.Log("GenerateTerrainTexture: terrain texture made from " + settingsFile, LOG_GENERAL);
  return true;
}

SceneManager::~SceneManager() {
  // A newer scene may have called Init before this one is destroyed; its pointer must survive.
  if (CurrentScene() == this) CurrentScene() = nullptr;
}

// The loops iterate the member vectors directly, so an Update that adds to or removes from the
// list being walked would invalidate the iteration. Effects are not advanced here but in
// DrawEffects.
void SceneManager::Update(float dt, RenderQueue& queue) {
  for (SceneObject* m : mModels) m->Update(dt, queue);
  for (SceneObject* m : mSkinModels) m->Update(dt, queue);
  for (PathController* p : PathController::List())
    if (p->IsPathEnabled() && !p->GetSpline()) p->CreateSpline();
  for (SceneParticles* p : mParticles) p->Update(dt);
}

// Each effect is updated immediately before it is drawn, so effects stand still in a frame that
// skips this pass.
void SceneManager::DrawEffects(float dt) {
  if (mStages.prepareEffectQuad) mStages.prepareEffectQuad();
  for (SceneEffect* e : mEffects) {
    e->Update(dt);
    e->Draw();
  }
}

void SceneManager::DrawParticles() {
  // Calling an empty std::function throws, hence the test before each hook.
  auto begin = [](const std::function<void()>& f) {
    if (f) f();
  };
  auto end = [this](bool afterQuads) {
    if (mStages.endStage) mStages.endStage(afterQuads);
  };
  begin(mStages.beginPointSprites);
  for (SceneParticles* p : mPointParticles) p->DrawPoints();
  end(false);
  begin(mStages.beginQuads);
  for (SceneParticles* p : mQuadParticles) p->DrawQuads();
  end(true);
  // The point sprite stage is entered a second time because the end hook of each earlier stage has
  // already reset the states.
  begin(mStages.beginPointSprites);
  for (SceneEffect* e : mEffects) e->DrawParticles();
  end(false);
}

void SceneManager::ReleaseConsoleBack() { ConsoleBackground.Release(); }

void SceneManager::AddModel(SceneObject* model, Renderable* renderable) {
  mModels.push_back(model);
  mRenderables.push_back(renderable);
}

// The two lists are searched separately: skinned models share mRenderables and removals reorder
// it, so an index in one list says nothing about the other.
void SceneManager::RemoveModel(SceneObject* model, Renderable* renderable) {
  RemoveSwapped(mModels, model);
  RemoveSwapped(mRenderables, renderable);
}

void SceneManager::AddSkinModel(SceneObject* model, Renderable* renderable) {
  mSkinModels.push_back(model);
  mRenderables.push_back(renderable);
}

void SceneManager::RemoveSkinModel(SceneObject* model, Renderable* renderable) {
  // The other skinned models keep their order.
  mSkinModels.erase(std::remove(mSkinModels.begin(), mSkinModels.end(), model), mSkinModels.end());
  // Erased in place, so the remaining renderables keep their order too, unlike after RemoveModel.
  auto it = std::find(mRenderables.begin(), mRenderables.end(), renderable);
  if (it != mRenderables.end()) mRenderables.erase(it);
}

void SceneManager::AddParticles(SceneParticles* p, bool quads, bool points) {
  mParticles.push_back(p);
  if (quads) mQuadParticles.push_back(p);
  if (points) mPointParticles.push_back(p);
}

// The component need not say which lists it joined; searching one that lacks it does nothing.
void SceneManager::RemoveParticles(SceneParticles* p) {
  RemoveSwapped(mParticles, p);
  RemoveSwapped(mQuadParticles, p);
  RemoveSwapped(mPointParticles, p);
}

void SceneManager::AddEffect(SceneEffect* e) { mEffects.push_back(e); }
void SceneManager::RemoveEffect(SceneEffect* e) { RemoveSwapped(mEffects, e); }

float SceneManager::GroundHeight(float x, float z) const {
  float h = 0;
  // An answer that is NaN or infinite counts as no ground, so it cannot spread into the caller's
  // positions.
  if (mGround && mGround(x, z, h) && std::isfinite(h)) return h;
  return 0;
}

void SceneManager::SetConsoleBack(std::string file) { ConsoleBackground.SetTexture(file); }

void SceneManager::ToggleGeoMip() {
  if (mTerrain) mTerrain->ToggleGeoMip();
}

void SceneManager::Zapit(Cog* cog) {
  // The cast is unchecked: it relies on COMP_POSITIONAL identifying a Positional component.
  Positional* p = cog ? static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL)) : nullptr;
  if (!p) return;
  if (!mBeamMaker) {
    Console::Instance().Log("Zapit: no beams can be made", LOG_ERROR);
    return;
  }
  const float pi = 3.14159265f;
  for (int i = 0; i < 40; ++i) {
    BeamRequest b;
    const float theta = RandFloat(-pi, pi), h = RandFloat(0, 30), m = RandFloat(-0.5f, 0.5f);
    // m is the vertical part of a unit direction and o the horizontal part that completes it: m =
    // 0.5 gives o = 0.866. Since m stays within half a unit, the root is real, and each beam is 10
    // units long with at most 5 of rise or fall.
    const float o = std::sqrt(1 - m * m);
    b.owner = cog->GetID();
    b.start = Vector3{p->Position.x, p->Position.y + h, p->Position.z};
    b.end = b.start + Vector3{o * std::cos(theta), m, o * std::sin(theta)} * 10.0f;
    b.lifetime = 3.0f, b.width = 0.3f, b.amplitude = 0.2f, b.segments = 8, b.frequency = 100, b.kind = 2;
    mBeamMaker(b);
  }
}

void SceneManager::ZapStrike(Vector3 point) {
  if (!mBeamMaker) {
    Console::Instance().Log("ZapStrike: no beams can be made", LOG_ERROR);
    return;
  }
  BeamRequest b;
  b.owner = 0;
  b.lifetime = 0.5f;
  // The beam comes down from 100 units above the target and 10 to the side on x and z, so it is
  // slightly slanted and about 101 units long.
  b.start = point + Vector3{10, 100, 10};
  b.end = point;
  b.width = 1.0f, b.amplitude = 0.8f, b.segments = 20, b.frequency = 80, b.kind = 5;
  mBeamMaker(b);
}

}  // namespace DREV
