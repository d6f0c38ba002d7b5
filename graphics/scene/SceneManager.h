#pragma once
// The scene's lists of drawable components and the console overlay's look (its slide position
// stays with the overlay that animates it). Once a frame it
// updates the models, skinned models, path controllers and particle components it lists; the
// frame's "Effects" and "Particles" passes draw through it. Parts built above the scene (models,
// particles, effects, the terrain, beams) join it through the small interfaces below.
#include <functional>
#include <string>
#include <vector>

#include "DREV/math/Color.h"
#include "DREV/math/Vector3.h"
#include "graphics/render/TextureHandle.h"

namespace DREV {

class Cog;
class RenderQueue;
class Renderable;

// A component the scene updates once a frame; it submits its items to the queue and answers
// whether it is drawn this frame.
class SceneObject {
 public:
  virtual ~SceneObject() = default;
  virtual bool Update(float frameTime, RenderQueue& queue) = 0;
};

// A particle component: updated each frame, its point and quad systems drawn in their stages.
class SceneParticles {
 public:
  virtual ~SceneParticles() = default;
  virtual void Update(float frameTime) = 0;
  virtual void DrawPoints() = 0;
  virtual void DrawQuads() = 0;
};

// An effect component: updated and drawn in the "Effects" pass, its particles in the last
// particle stage.
class SceneEffect {
 public:
  virtual ~SceneEffect() = default;
  virtual void Update(float frameTime) = 0;
  virtual void Draw() = 0;
  virtual void DrawParticles() = 0;
};

// The current terrain as the scene's commands see it.
class SceneTerrain {
 public:
  virtual ~SceneTerrain() = default;
  virtual void ToggleGeoMip() = 0;
};

// One lightning beam as the test commands ask for it.
struct BeamRequest {
  uint32_t owner = 0;
  float lifetime = 0;
  Vector3 start, end;
  float width = 0, amplitude = 0;
  int segments = 0;
  float frequency = 0;
  int kind = 0;
};

// How the particle and effect code sets up its drawing stages; each may be empty.
struct SceneStageHooks {
  std::function<void()> beginPointSprites;
  std::function<void()> beginQuads;
  std::function<void()> prepareEffectQuad;
  // Puts back the states a stage leaves behind (point sprites and scaling off, depth writes
  // on, alpha blending off; counter-clockwise culling after the quad stage).
  std::function<void(bool afterQuads)> endStage;
};

class SceneManager {
 public:
  SceneManager();
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;
  // The scene of the graphics module that runs now (made again by a restart), or null.
  static SceneManager* Current();
  // Becomes the current scene with the console look at its start values; registers the console
  // commands the first time.
  void Init();
  // Models, then skinned models, each submitting to the queue; path controllers whose path is
  // on get a spline when they have none; particle components advance.
  void Update(float frameTime, RenderQueue& queue);
  // The "Effects" pass: the shared quad, then every effect updated and drawn.
  void DrawEffects(float frameTime);
  // The "Particles" pass: point systems, quad systems, then the effects' particles.
  void DrawParticles();
  void ReleaseConsoleBack();

  // The list operations the components call when they attach and when they are destroyed.
  // Removal puts the last entry in the removed one's place, unless keepOrder.
  void AddModel(SceneObject* model, Renderable* renderable);
  void RemoveModel(SceneObject* model, Renderable* renderable);
  void AddSkinModel(SceneObject* model, Renderable* renderable);
  void RemoveSkinModel(SceneObject* model, Renderable* renderable);
  // A particle component joins the quad list and the point list when it has such systems.
  void AddParticles(SceneParticles* particles, bool quads, bool points);
  void RemoveParticles(SceneParticles* particles);
  void AddEffect(SceneEffect* effect);
  void RemoveEffect(SceneEffect* effect);
  void SetTerrain(SceneTerrain* terrain) { mTerrain = terrain; }
  SceneTerrain* GetTerrain() const { return mTerrain; }
  void SetStageHooks(SceneStageHooks hooks) { mStages = std::move(hooks); }
  // What makes the test beams; without it the commands log that there are none.
  void SetBeamMaker(std::function<void(const BeamRequest&)> maker) { mBeamMaker = std::move(maker); }
  // Ground height under a point for blob shadows; 0 while nothing answers it.
  void SetGroundHeight(std::function<bool(float x, float z, float& height)> ground) { mGround = std::move(ground); }
  float GroundHeight(float x, float z) const;
  // What runs the terrain texture generator on a settings file (the generator lives above the
  // scene); without it "GenerateTerrainTexture" logs that there is none.
  void SetTerrainTextureGenerator(std::function<bool(const std::string&)> generator) {
    mTerrainTexture = std::move(generator);
  }
  // Runs the terrain texture generator on the settings file; false (logged) when it fails.
  bool GenerateTerrainTexture(std::string settingsFile);

  // The console commands.
  void SetConsoleTransparency(float t) { ConsoleTransparency = t; }
  void SetConsoleTextColor(Color c) { ConsoleTextColor = c; }
  void SetConsoleBack(std::string file);
  void ToggleGeoMip();
  // 40 beams about the cog; nothing for no cog.
  void Zapit(Cog* cog);
  void ZapStrike(Vector3 point);

  const std::vector<SceneObject*>& Models() const { return mModels; }
  const std::vector<SceneObject*>& SkinModels() const { return mSkinModels; }
  const std::vector<Renderable*>& Renderables() const { return mRenderables; }
  const std::vector<SceneParticles*>& Particles() const { return mParticles; }
  const std::vector<SceneParticles*>& QuadParticles() const { return mQuadParticles; }
  const std::vector<SceneParticles*>& PointParticles() const { return mPointParticles; }
  const std::vector<SceneEffect*>& Effects() const { return mEffects; }

  Color ConsoleTextColor{1, 1, 1, 1};
  float ConsoleTransparency = 1.0f;
  TextureHandle ConsoleBackground;

 private:
  std::vector<SceneParticles*> mParticles;
  std::vector<SceneParticles*> mQuadParticles;
  std::vector<SceneParticles*> mPointParticles;
  std::vector<SceneObject*> mModels;
  std::vector<SceneObject*> mSkinModels;
  std::vector<Renderable*> mRenderables;
  std::vector<SceneEffect*> mEffects;
  SceneTerrain* mTerrain = nullptr;
  SceneStageHooks mStages;
  std::function<void(const BeamRequest&)> mBeamMaker;
  std::function<bool(float, float, float&)> mGround;
  std::function<bool(const std::string&)> mTerrainTexture;
};

}  // namespace DREV
