/*
 * Runs the life of one effect, from loading its files to queuing its cog for destruction. OnAttach
 * joins the scene's effect list and loads particles, animation, textures and colour streams;
 * Update then advances a private clock, the animation paths and the particles. Draw reads that
 * clock to sample colours and looks up path matrices by index to place sprites and scale texts.
 * PrepareQuad must run before Draw, since the sprites share one mesh held in a file-wide pointer.
 * Particles are drawn separately, and a weather effect takes its own route through both Update and
 * DrawParticles.
 */
#include "graphics/effects/Effect.h"

#include <algorithm>
#include <cmath>

#include "DREV/base/Files.h"
#include "DREV/base/TextUtil.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
#include "DREV/stream/Serialization.h"
#include "graphics/model/Mesh.h"
#include "graphics/model/ModelContext.h"
#include "graphics/model/Skeleton.h"
#include "graphics/overlay/BitmapFont.h"
#include "graphics/overlay/GuiDrawing.h"
#include "graphics/particles/LoadReport.h"
#include "graphics/render/GfxMath.h"
#include "graphics/render/RenderContext.h"
#include "graphics/render/ShaderMethod.h"
#include "graphics/render/Texture.h"
#include "graphics/scene/Camera.h"

namespace DREV {

namespace {

constexpr int kSpriteRecordSize = 1;
constexpr float kRadToDeg = 57.29578f;
Mesh* gQuad = nullptr;  // the shared quad; the mesh manager holds it

// Types other than 0 and 1 all share the last technique.
const char* TechniqueFor(int32_t type) {
  if (type == 0) return "TechniqueBasic";
  if (type == 1) return "TechniqueFlash";
  return "TechniqueFree";
}

void SerializeSprite(Stream& s, EffectSprite& e) {
  SerializeLeaf(s, "AnimIndex", e.AnimIndex);
  SerializeLeaf(s, "EffectType", e.EffectType);
  SerializeLeaf(s, "TTL", e.TTL);
  SerializeTextLeaf(s, "texture", 0, "texture", e.texture);
  SerializeTextLeaf(s, "file", 1, "fileStream", e.fileStream);
}

void SerializeFont(Stream& s, FontEffect& f) {
  SerializeLeaf(s, "AnimIndex", f.AnimIndex);
  SerializeLeaf(s, "FontIndex", f.FontIndex);
  SerializeLeaf(s, "FontAnim", f.FontAnim);
  SerializeLeaf(s, "Scale", f.Scale);
  SerializeField(s, "Postion", f.Postion);
  SerializeField(s, "AnimScale", f.AnimScale);
  SerializeLeaf(s, "Text", f.Text);
  SerializeLeaf(s, "fileStream", f.fileStream);
}

void SerializeLight(Stream& s, LocalLight& l) {
  SerializeLeaf(s, "AnimIndex", l.AnimIndex);
  SerializeTextLeaf(s, "file", 1, "ColorStream", l.ColorStreamFile);
}

// When StartElement declines the field, the vector is left untouched and no matching EndElement is
// due.
template <class T, class Fn>
void RecordList(Stream& s, const char* field, const char* type, std::vector<T>& v, Fn fn) {
  if (s.StartElement("list", field, false, 1, &v)) {
    SerializeContainer(s, v, type, false, kSpriteRecordSize, fn);
    s.EndElement("list", false);
  }
}

void FileList(Stream& s, const char* field, std::vector<std::string>& v) {
  if (s.StartElement("list", field, false, 1, &v)) {
    SerializeList(s, v, "file", 1);
    s.EndElement("list", false);
  }
}

// Gives the angle of the view line, not of its direction, so opposite views agree: (1,0,1) gives
// 45, and (-1,0,-1) gives -135, which folds to 45. WeatherCells uses the signs of the view to tell
// them apart.
float Facing(const Vector3& look) {
  // atan2 folded into atan's range, so a view straight down gives 0 rather than NaN.
  float a = std::atan2(look.x, look.z) * kRadToDeg;
  if (a > 90)
    a -= 180;
  else if (a < -90)
    a += 180;
  return a;
}

}  // namespace

Effect::~Effect() {
  mSystems.clear();  // their particles go back to the pool
  mSystemPtrs.clear();
  mEmitters.clear();
  if (mSkeleton) mSkeleton->Release();
  mSkeleton = nullptr;
  // The scene is compared with the current one before it is touched, so a scene that has since
  // been replaced is not called through an old pointer.
  if (mScene && mScene == SceneManager::Current()) mScene->RemoveEffect(this);
  for (EffectSprite& s : EffectSprites)
    if (s.loaded) s.loaded->Release();
}

// Covers the authored settings only. The clock, loaded textures and colour stream contents are
// left out and are rebuilt by OnAttach.
void Effect::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "TTL", TTL);
  SerializeLeaf(s, "Rate", Rate);
  SerializeLeaf(s, "Transform", Transform);
  SerializeTextLeaf(s, "file", 1, "ModelFile", ModelFile);
  RecordList(s, "EffectSprites", "EffectSprite", EffectSprites, SerializeSprite);
  RecordList(s, "FontEffects", "FontEffect", FontEffects, SerializeFont);
  RecordList(s, "LocalLights", "LocalLight", LocalLights, SerializeLight);
  FileList(s, "EmitterFiles", EmitterFiles);
  FileList(s, "SystemFiles", SystemFiles);
  SerializeTextLeaf(s, "file", 1, "AnimationFile", AnimationFile);
}

void Effect::OnAttach() {
  mTime = 0;
  mPending = 0;
  // A repeated attach does not join the list twice.
  if (!mScene) {
    mScene = SceneManager::Current();
    if (mScene) mScene->AddEffect(this);
  }
  LoadParticles();
  InitParticles();
  RenderContext* g = RenderContext::Current();
  if (g && !AnimationFile.empty() && Exists(AnimationFile)) {
    ModelContext* models = ModelContext::Current();
    mSkeleton = models ? models->GetSkeletons().Get(AnimationFile) : nullptr;
    // One key and one matrix per bone. Without a skeleton both arrays are sized to zero, and
    // PathMatrix answers the identity for an index that has no matrix.
    const size_t paths = mSkeleton ? mSkeleton->BoneCount : 0;
    mAnimation.CurrentKeys.assign(paths, 0);
    mAnimation.Matrices.assign(paths, Matrix4{});
    mAnimation.Load(AnimationFile);
  } else if (!AnimationFile.empty()) {
    ReportBadFileOnce("Effect animation file not found", AnimationFile);
  }
  for (EffectSprite& s : EffectSprites) {
    // A texture already held is kept, so attaching again does not take a second reference that the
    // destructor would not release.
    if (g && !s.loaded && DataFilePresent("Effect sprite texture", s.texture))
      s.loaded = g->GetTextures().Get(s.texture, [](const std::string& p) { return Texture::Create(p); });
    if (!s.fileStream.empty()) s.stream.Load(s.fileStream);
  }
  for (FontEffect& f : FontEffects)
    if (!f.fileStream.empty()) f.stream.Load(f.fileStream);
  // Both checks are needed: the first animation is read by index, and posing it needs matrices to
  // write to.
  if (!mAnimation.Matrices.empty() && !mAnimation.Animations.empty())
    mAnimation.PlayAnimation(mAnimation.Animations[0], true);
}

// Rebuilds everything from the file lists. The plain pointers mirror the owning vector in the same
// order and are what the emitters receive; they stay valid as that vector grows because each
// system is allocated on its own.
void Effect::LoadParticles() {
  mSystems.clear();
  mSystemPtrs.clear();
  mEmitters.clear();
  for (const std::string& f : SystemFiles) {
    auto sys = std::make_unique<ParticleSystem>();
    LoadParticleSystemFile(*sys, f);
    mSystemPtrs.push_back(sys.get());
    mSystems.push_back(std::move(sys));
  }
  for (const std::string& f : EmitterFiles) {
    auto e = std::make_unique<Emitter>();
    LoadEmitterFile(*e, f);
    e->Index = uint32_t(mEmitters.size());
    mEmitters.push_back(std::move(e));
  }
  // The first emitter alone decides whether the whole effect is weather. In that case Update runs
  // only the first emitter and the first system.
  mWeather = !mEmitters.empty() && mEmitters[0]->EmitBehavior == Emitter::BEHAVIOR_WEATHER;
}

void Effect::InitParticles() {
  for (auto& s : mSystems) s->Init();
  for (auto& e : mEmitters) e->Init();
}

// The cog is queued rather than destroyed on the spot, because Update is still running on this
// object when it calls here. The flag is set even without an owner.
void Effect::QueueDeath() {
  if (mOwner) CogManager::Instance().QueueDestroy(mOwner);
  mQueued = true;
}

Matrix4 Effect::PathMatrix(int32_t index) const {
  if (index < 0 || size_t(index) >= mAnimation.Matrices.size()) return Matrix4{};
  return mAnimation.Matrices[size_t(index)];
}

// Must agree with the world matrix that DrawParticles sets. With Transform on, particles stay in
// local space and the cog's matrix is applied when drawing; otherwise they are placed in the world
// as they are emitted and drawn with the identity. Applying both would move them twice. Path 0
// takes precedence over the cog's own matrix.
Matrix4 Effect::ParticleMatrix() const {
  if (Transform) return Matrix4{};
  if (!mAnimation.Matrices.empty()) return mAnimation.Matrices[0];
  return mPositional ? mPositional->WorldMatrix : Matrix4{};
}

// Translation sits in the fourth row, so multiplying on the left applies m before the path's own
// transform. An index with no path is ignored.
void Effect::ApplyPathTransform(uint32_t path, const Matrix4& m) {
  if (path < mAnimation.Matrices.size()) mAnimation.Matrices[path] = m * mAnimation.Matrices[path];
}

void Effect::Update(float dt) {
  // The world matrix is rebuilt from the position alone, so any rotation or scale written to it is
  // lost here. This happens even on frames too short to make a step, so the drawn position stays
  // current.
  if (mPositional) {
    mPositional->WorldMatrix = Matrix4{};
    mPositional->WorldMatrix.m[3][0] = mPositional->Position.x;
    mPositional->WorldMatrix.m[3][1] = mPositional->Position.y;
    mPositional->WorldMatrix.m[3][2] = mPositional->Position.z;
  }
  // Very short frames add up until they make a step, so the effect still ages at high rates.
  mPending += dt;
  if (mPending < kMinStep) return;
  // With frames of 0.0004 seconds the third one makes a step of 0.0012. A stall of half a second
  // advances the effect by only a thirtieth, and the rest is dropped, not caught up later.
  dt = std::min(mPending, kMaxStep);
  mPending = 0;
  mTime += dt;
  // A TTL of zero or less means no time limit.
  if (mTime > TTL && TTL > 0) {
    QueueDeath();
    return;
  }
  // Rate changes the speed of the animation only; the clock and the particles keep normal time.
  mAnimation.Advance(dt * Rate);
  RenderContext* g = RenderContext::Current();
  if ((!g || g->Toggles.ProcessAnimations) && mSkeleton && !mAnimation.Matrices.empty())
    mAnimation.PoseRigid(Matrix4{}, *mSkeleton);
  // Effects without emitters, or with particles switched off, leave here, so a particle count of
  // zero cannot end them and only TTL does.
  if (mEmitters.empty() || !ParticlesOn) return;
  int alive = 0;
  if (!mWeather) {
    const Matrix4 m = ParticleMatrix();
    for (auto& s : mSystems) alive += s->Update(dt);
    for (auto& e : mEmitters) alive += e->Update(Transform, m, dt, mSystemPtrs);
  } else {
    if (!mSystems.empty()) alive += mSystems[0]->Update(dt);
    // Weather is emitted around the origin, not the cog, because DrawWeather places copies of it
    // around the camera.
    alive += mEmitters[0]->Update(Transform, Matrix4{}, dt, mSystemPtrs);
  }
  // Both systems and emitters add to the count, so an emitter that still reports itself alive
  // keeps the effect going while no particles are in the air.
  if (alive == 0) QueueDeath();
}

// If the mesh file or the model context is missing the pointer becomes null, and Draw then skips
// its sprites but still draws its texts.
void Effect::PrepareQuad(plat::GfxDevice& device) {
  RenderContext* g = RenderContext::Current();
  if (!g) return;
  if (!DataFilePresent("Effect quad mesh", kQuadMesh)) {
    gQuad = nullptr;
    return;
  }
  ModelContext* models = ModelContext::Current();
  gQuad = models ? models->GetMeshes().Get(kQuadMesh) : nullptr;
  if (gQuad) {
    gQuad->Bind(device);
    gQuad->Release();  // the manager keeps it
  }
}

void Effect::Draw(plat::GfxDevice& device) {
  if (!mPositional || !mPositional->Visible) return;
  RenderContext* g = RenderContext::Current();
  Camera* camera = g ? g->GetActiveCamera() : nullptr;
  ShaderMethod* quad = g ? g->GetShaderControl().GetMethod("Quad") : nullptr;
  if (!camera || !quad) return;
  const Vector3 v = mPositional->Position - camera->GetPosition();
  quad->SetWorld(mPositional->WorldMatrix);
  // Compares squared distances: an offset of (30,0,10) gives 1000 and is skipped, while (32,0,0)
  // gives 1024 and is drawn.
  if (Dot(v, v) < kNearSquared) return;
  // The HUD and the beams leave their own scale in the shared quad effect: a sprite's size is
  // its path matrix's alone.
  quad->SetFloat("Scale", 1.0f);
  for (EffectSprite& s : EffectSprites) {
    // A sprite with TTL 0 shows for as long as the effect lives.
    if (!(mTime < s.TTL || s.TTL == 0)) continue;
    if (!gQuad) break;
    quad->SetTechnique(TechniqueFor(s.EffectType));
    gQuad->Bind(device);
    quad->SetMatrix("Effect", PathMatrix(s.AnimIndex));
    const Color c = s.stream.Sample(0, mTime);
    const float diffuse[4] = {c.r, c.g, c.b, c.a};
    quad->SetColor(ShaderMethod::DIFFUSE, diffuse);
    quad->SetTexture(ShaderMethod::DIFFUSE_MAP, s.loaded ? s.loaded->GetD3DTexture() : nullptr);
    const unsigned passes = quad->Begin();
    for (unsigned p = 0; p < passes; ++p) {
      quad->BeginPass(p);
      gQuad->DrawSubMesh(device, 0);
      quad->EndPass();
    }
    quad->End();
  }
  GuiDrawing* gui = g->GetGuiDrawing();
  for (FontEffect& f : FontEffects) {
    BitmapFont* font =
        (gui && f.FontIndex >= 0 && f.FontIndex < gui->FontCount()) ? gui->GetFont(f.FontIndex) : nullptr;
    if (!font) {
      ReportBadFileOnce("Effect text names a font that does not exist", "font " + ToString(int(f.FontIndex)));
      continue;
    }
    const Color c = f.stream.Sample(0, mTime);
    // Takes the camera's facing rotation but puts the cog's position in place of its translation,
    // so the text turns to the viewer where the cog stands.
    Matrix4 world = camera->GetBillboard();
    world.m[3][0] = mPositional->Position.x;
    world.m[3][1] = mPositional->Position.y;
    world.m[3][2] = mPositional->Position.z;
    float scale = f.Scale;
    // Only the first entry of the path matrix is used, so a path scales the text but does not move
    // or turn it. Index -1 means no path.
    if (f.AnimIndex != -1) scale *= PathMatrix(f.AnimIndex).m[0][0];
    device.SetTransform(plat::TransformState::World, ToDeviceMatrix(world));
    font->DrawText3D(f.Text, f.Postion.x, f.Postion.y, c.ToARGB(), scale, 0);
  }
  device.SetTransform(plat::TransformState::World, plat::Mat4::Identity());
}

// Chooses a four-by-four block that lies ahead of the camera. With the eye at x and z 100 the cell
// is 2,2; looking along +z gives an offset of 0,2 and a first cell of 0,2, so rows 2 to 5 are
// covered. Looking along -z gives a first cell of 0,-1 and rows -1 to 2.
void Effect::WeatherCells(const Vector3& eye, const Vector3& look, int& firstX, int& firstZ, float& heading) {
  int cellX = int(std::trunc(eye.x * 0.025f)), cellZ = int(std::trunc(eye.z * 0.025f));
  float h = Facing(look) - 11.25f;
  heading = h;
  bool flipped = false;
  // Angles just past the negative end wrap to the last sector, and the flag records that the line
  // was reversed. The published heading keeps the value from before the wrap.
  if (h < -90) {
    h += 180;
    flipped = true;
  }
  int dx, dz;
  if (h < -67.5f)
    dx = -2, dz = 1;
  else if (h < -45)
    dx = -2, dz = 2;
  else if (h < -22.5f)
    dx = -1, dz = 2;
  else if (h < 0)
    dx = 0, dz = 2;
  else if (h < 22.5f)
    dx = 1, dz = 2;
  else if (h < 45)
    dx = 2, dz = 2;
  else if (h < 67.5f)
    dx = 2, dz = 1;
  else
    dx = 2, dz = 0;
  // Keeps the camera's own cell inside the block when looking towards negative axes. In the -z
  // example, rows would otherwise run from -2 to 1 and miss row 2.
  if (look.x < 0) cellX += 1;
  if (look.z < 0) cellZ += 1;
  // The table describes only half a turn, so the offset is negated when the camera looks the other
  // way along the line.
  if ((look.z < 0 && !flipped) || (look.z > 0 && flipped)) {
    dx = -dx;
    dz = -dz;
  }
  firstX = dx + cellX - 2;
  firstZ = dz + cellZ - 2;
}

void Effect::DrawWeather(plat::GfxDevice& device) {
  RenderContext* g = RenderContext::Current();
  Camera* camera = g ? g->GetActiveCamera() : nullptr;
  if (!camera || mSystems.empty()) return;
  ParticleSystem& sys = *mSystems[0];
  sys.SetRenderStates(device);
  int firstX = 0, firstZ = 0;
  float heading = 0;
  WeatherCells(camera->GetPosition(), camera->GetLookDirection(), firstX, firstZ, heading);
  Console::Instance().DebugValue("zeta", ToString(heading));
  // The same particles are drawn sixteen times, and only the world matrix differs. Cell 2 is
  // centred at 100, which is 40 times 2 plus 20; the height is fixed.
  for (int z = firstZ; z < firstZ + 4; ++z)
    for (int x = firstX; x < firstX + 4; ++x) {
      Matrix4 world;
      world.m[3][0] = kWeatherCell * float(x) + 20;
      world.m[3][1] = 70;
      world.m[3][2] = kWeatherCell * float(z) + 20;
      device.SetTransform(plat::TransformState::World, ToDeviceMatrix(world));
      sys.RenderPoints(device);
    }
  device.SetTransform(plat::TransformState::World, plat::Mat4::Identity());
}

void Effect::DrawParticles(plat::GfxDevice& device) {
  device.SetTransform(plat::TransformState::World,
                      Transform && mPositional ? ToDeviceMatrix(mPositional->WorldMatrix) : plat::Mat4::Identity());
  if (!mPositional || !mPositional->Visible || !ParticlesOn) return;
  if (mWeather) {
    DrawWeather(device);
    return;
  }
  for (auto& s : mSystems) {
    switch (s->QuadRender) {
      case ParticleSystem::DRAW_POINTS: s->RenderPoints(device); break;
      case ParticleSystem::DRAW_QUADS: {
        // The world matrix is saved and set again after each switch between point and quad
        // drawing, so both these quads and the systems that follow keep the right transform. Point
        // drawing is expected to be active on entry and is active again on exit.
        const plat::Mat4 world = device.GetTransform(plat::TransformState::World);
        ParticleSystem::EndPoints(device);
        ParticleSystem::BeginQuads(device);
        device.SetTransform(plat::TransformState::World, world);
        s->RenderQuads(device);
        ParticleSystem::EndQuads(device);
        ParticleSystem::BeginPoints(device);
        device.SetTransform(plat::TransformState::World, world);
        break;
      }
      default:
        // The quads are drawn only when FillStreaks reports success, so it must run first.
        if (s->FillStreaks()) s->DrawFilledQuads(device);
        break;
    }
  }
}

void Effect::PrepareQuad() {
  RenderContext* g = RenderContext::Current();
  if (g && g->GetDevice()) PrepareQuad(*g->GetDevice());
}

void Effect::Draw() {
  RenderContext* g = RenderContext::Current();
  if (g && g->GetDevice()) Draw(*g->GetDevice());
}

void Effect::DrawParticles() {
  RenderContext* g = RenderContext::Current();
  if (g && g->GetDevice()) DrawParticles(*g->GetDevice());
}

// Created on first use and shared from then on.
EffectFactory& EffectFactory::Instance() {
  static EffectFactory factory;
  return factory;
}

}  // namespace DREV
