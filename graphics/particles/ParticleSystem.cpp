/*
 * Owns a singly linked list of pooled particles, moves them by one of several update rules and
 * draws them as point sprites or camera-facing quads. Update also unlinks the dead and gives them
 * back to the pool. Drawing works in two ways: RenderPoints and RenderQuads write and draw in one
 * go, while the Fill methods write vertices that a later DrawFilled call submits. That pair shares
 * mFilled, which counts points after FillPoints but vertices after FillStreaks, so each fill must
 * be followed by its own draw.
 */
#include "graphics/particles/ParticleSystem.h"

#include <cmath>

#include "DREV/base/Assert.h"
#include "DREV/base/Files.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"
#include "graphics/overlay/Sprite.h"
#include "graphics/particles/LoadReport.h"
#include "graphics/render/RenderContext.h"
#include "graphics/scene/Camera.h"

namespace DREV {

namespace {

// The layout of the sprite ring's vertices.
struct QuadVertex {
  // The field order must match the position, diffuse and one texture coordinate format set before
  // the quads are drawn.
  float x, y, z;
  uint32_t color;
  float u, v;
};

void CountParticle() {
  if (RenderContext* g = RenderContext::Current()) ++g->Stats.ParticleCount;
}

bool WireframeWanted() {
  RenderContext* g = RenderContext::Current();
  return g && g->Toggles.Wireframe;
}

// The vectors right and up are half edges, already rotated and scaled, so the corners lie at c
// plus or minus each. The two triangles share the (-,+) and (+,-) corners.
void WriteQuad(QuadVertex* v, const Vector3& c, const Vector3& right, const Vector3& up, uint32_t color) {
  // (-,-), (-,+), (+,-) and (+,-), (-,+), (+,+) with their texture corners.
  const float corners[6][4] = {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, -1, 1, 1},
                               {1, -1, 1, 1},  {-1, 1, 0, 0}, {1, 1, 1, 0}};
  for (int i = 0; i < 6; ++i) {
    Vector3 p = c + right * corners[i][0] + up * corners[i][1];
    v[i] = QuadVertex{p.x, p.y, p.z, color, corners[i][2], corners[i][3]};
  }
}

}  // namespace

ParticleSystem::~ParticleSystem() { ReleaseAll(); }

void ParticleSystem::Serialize(Stream& s) {
  SerializeLeaf(s, "AnimationIndex", AnimationIndex);
  SerializeLeaf(s, "AnimationMode", AnimationMode);
  SerializeEnumInt(s, "UpdaterType", "UpdateTypes", UpdaterType);
  SerializeEnumInt(s, "BlendMode", "BlendModes", BlendMode);
  SerializeLeaf(s, "QuadRender", QuadRender);
  texture.Serialize(s, "texture");
  SerializeField(s, "Force", Force);
  SerializeLeaf(s, "maxParticles", maxParticles, ValueRange{0, 100000});
  SerializeLeaf(s, "ParticleSize", ParticleSize);
  SerializeLeaf(s, "RotateSpeed", RotateSpeed);
  SerializeLeaf(s, "ScaleSpeed", ScaleSpeed);
  SerializeTextLeaf(s, "file", 1, "fileStream", fileStream);
}

bool LoadParticleSystemFile(ParticleSystem& system, const std::string& fileName) {
  if (!Exists(fileName)) {
    ReportBadFileOnce("Particle system file not found", fileName);
    return false;
  }
  XMLLoader loader(fileName);
  bool ok = loader.IsValid() && loader.StartElement("System", nullptr, false, 1, &system);
  if (ok) {
    system.Serialize(loader);
    loader.EndElement("System", false);
    // Validity is asked again because damage may show only while the elements are read. Fields
    // read before that keep their new values even when the result is false.
    ok = loader.IsValid();
  }
  loader.Close();
  if (!ok) ReportBadFileOnce("Particle system file could not be read", fileName);
  return ok;
}

void ParticleSystem::Init() {
  // A missing texture is reported here rather than stopping the program: the system still runs.
  if (DataFilePresent("Particle texture", texture.name)) texture.Load();
  if (!fileStream.empty()) stream.Load(fileStream);
}

// Takes over the particle. At the limit it goes straight back to the pool, so the caller must have
// filled it in beforehand and must not use it afterwards. A maxParticles of 0 refuses every
// particle.
void ParticleSystem::AddParticle(Particle* p) {
  if (!p) return;
  if (uint32_t(mCount) < maxParticles) {
    p->next = mList;
    mList = p;
    ++mCount;
  } else {
    ParticlePool::Return(p);
  }
}

void ParticleSystem::ReleaseAll() {
  while (mList) {
    Particle* p = mList;
    // The next link is read before Return, which overwrites it with the free list's head.
    mList = p->next;
    ParticlePool::Return(p);
  }
  mCount = 0;
}

// Leads the colour from key to key, with keyIndex as the key being approached. With keys at 0, 1
// and 2 s, a particle of index 0 and age 0.1 moves on to key 1 and takes a slope from its present
// colour; later calls add that slope until age 1, when key 2 becomes the target. From 2 s on it
// holds the last colour. One call advances by at most one key.
void ParticleSystem::FollowStream(Particle& p, float dt) {
  const std::vector<ColorKey>& keys = stream.ColorKeys;
  if (keys.empty()) return;  // without keys the start colour stays
  // An index outside the list is set to the last key, so the lookups below stay in range.
  if (p.keyIndex < 0 || size_t(p.keyIndex) >= keys.size()) p.keyIndex = int32_t(keys.size()) - 1;
  if (keys[size_t(p.keyIndex)].Time <= p.age) {
    if (p.age >= keys.back().Time) {
      p.color = keys.back().color;
      p.rate = Color{};
    } else {
      ++p.keyIndex;
      p.rate = stream.SlopeToKey(p.keyIndex, p.color, p.age);
    }
  } else {
    p.color += p.rate * dt;
  }
}

int ParticleSystem::Update(float dt) {
  // Holds the address of the pointer that leads to the current particle, so unlinking works the
  // same at the head and in the middle. It moves on only past a survivor.
  Particle** link = &mList;
  while (Particle* p = *link) {
    p->age += dt;
    // Under the stream rule a particle dies on reaching its lifetime, under the others only once
    // it has passed it.
    const bool dead = UpdaterType == RULE_STREAM ? p->age >= p->lifetime : p->age > p->lifetime;
    if (dead) {
      *link = p->next;
      ParticlePool::Return(p);
      --mCount;
      continue;
    }
    switch (UpdaterType) {
      case RULE_FADE:
        p->color += p->rate * dt;
        p->position += p->velocity * dt;
        break;
      case RULE_COLOR_ONLY: p->color += p->rate * dt; break;
      case RULE_STREAM:
        FollowStream(*p, dt);
        p->position += p->velocity * dt;
        p->velocity += Force;
        p->rotation += dt * float(p->spinSign) * RotateSpeed;
        p->size += dt * ScaleSpeed;
        break;
      case RULE_DUST:
        // Opaque for the first second, then fading evenly: alpha is 0.5 at 1.5 s and 0 at 2 s.
        p->color.a = p->age > 1 ? 2 - p->age : 1;
        p->color.r = kDustRed;
        p->color.g = kDustGreen;
        p->color.b = kDustBlue;
        p->position += p->velocity * dt;
        p->velocity += Force;
        // Drag acts only above a speed of 1, so slow dust keeps drifting.
        if (Dot(p->velocity, p->velocity) > 1) p->velocity -= p->velocity * dt;
        p->rotation += 0.01f * dt;
        p->size += 4 * dt;
        break;
      case RULE_CONVERGE:
        FollowStream(*p, dt);
        // The position is worked out afresh from the origin instead of being accumulated. With
        // velocity (3, 0, 0) and 2 s left the particle is 6 units away, and the distance shrinks
        // to nothing as its lifetime runs out.
        p->position = origin + p->velocity * (p->lifetime - p->age);
        // Adds a vector at right angles to the horizontal velocity, which turns it about the
        // vertical axis by roughly 16 radians a second at small steps and makes the path a spiral.
        p->velocity += Vector3{p->velocity.z, 0, -p->velocity.x} * (16 * dt);
        break;
      case RULE_SWIRL:
        // Here rate is no colour change: r is the phase in radians and g its speed. The 1.2 offset
        // between x and z makes the particle circle instead of swinging along a line.
        p->rate.r += dt * p->rate.g;
        p->position.x += 3 * dt * std::cos(p->rate.r);
        p->position.y -= dt * p->velocity.y;
        p->position.z += 3 * dt * std::cos(p->rate.r + 1.2f);
        break;
      case RULE_RAIN: p->position.y -= 40 * dt; break;
      default: break;
    }
    link = &p->next;
  }
  return mCount;
}

// --- drawing ---

void ParticleSystem::SetRenderStates(plat::GfxDevice& d) {
  d.SetRenderState(plat::RenderState::AlphaBlendEnable, 1);
  // Both factors are set, so the result does not depend on the draw before.
  d.SetRenderState(plat::RenderState::SrcBlend, plat::BLEND_SRCALPHA);
  // Every mode other than BLEND_ALPHA adds to the picture.
  d.SetRenderState(plat::RenderState::DestBlend, BlendMode == BLEND_ALPHA ? plat::BLEND_INVSRCALPHA : plat::BLEND_ONE);
  d.SetTexture(0, texture.GetD3DTexture());
}

void ParticleSystem::BeginPoints(plat::GfxDevice& d) {
  d.SetTransform(plat::TransformState::World, plat::Mat4::Identity());
  d.SetTexture(0, nullptr);
  d.SetTexture(1, nullptr);
  d.SetTextureStageState(0, plat::StageState::ColorOp, plat::TOP_MODULATE);
  d.SetTextureStageState(0, plat::StageState::AlphaOp, plat::TOP_MODULATE);
  d.SetRenderState(plat::RenderState::ZEnable, 1);
  // Particles are hidden by nearer solid things but write no depth, so they do not cut holes in
  // each other. EndPoints turns writing on again.
  d.SetRenderState(plat::RenderState::ZWriteEnable, 0);
  d.SetRenderState(plat::RenderState::AlphaBlendEnable, 1);
  d.SetRenderState(plat::RenderState::PointSpriteEnable, 1);
  d.SetRenderState(plat::RenderState::PointScaleEnable, 1);
  // With factors 0, 0 and 1 the sprite shrinks in proportion to distance, so ParticleSize is a
  // length in the scene and not in pixels. Size 2 at distance 4 in a view 600 pixels high gives
  // 600 * 2 / 4 = 300 pixels.
  d.SetRenderState(plat::RenderState::PointScaleA, plat::FloatBits(0.0f));
  d.SetRenderState(plat::RenderState::PointScaleB, plat::FloatBits(0.0f));
  d.SetRenderState(plat::RenderState::PointScaleC, plat::FloatBits(1.0f));
  d.SetProgram(nullptr);
  d.SetStreamSource(ParticlePool::Buffer(), 0, ParticlePool::kPointVertexSize);
  d.SetFVF(plat::FVF_XYZ | plat::FVF_DIFFUSE);
}

void ParticleSystem::EndPoints(plat::GfxDevice& d) {
  d.SetRenderState(plat::RenderState::PointSpriteEnable, 0);
  d.SetRenderState(plat::RenderState::PointScaleEnable, 0);
  d.SetRenderState(plat::RenderState::ZWriteEnable, 1);
  d.SetRenderState(plat::RenderState::AlphaBlendEnable, 0);
}

void ParticleSystem::RenderPoints(plat::GfxDevice& d) {
  plat::VertexBuffer* vb = ParticlePool::Buffer();
  mFilled = 0;
  if (!vb || !mList) return;
  // One size serves the whole system; the particles' own sizes count only for quads and streaks.
  d.SetRenderState(plat::RenderState::PointSize, plat::FloatBits(ParticleSize));
  SetRenderStates(d);
  d.SetStreamSource(vb, 0, ParticlePool::kPointVertexSize);
  d.SetFVF(plat::FVF_XYZ | plat::FVF_DIFFUSE);
  constexpr int kBatch = ParticlePool::kFlushSize;
  constexpr int kRing = ParticlePool::kPointVertices;
  // The buffer is used as a ring of four batches of 512. The first lock discards the old contents
  // and later ones append without waiting for the device. 1200 particles go out as 512 at offset
  // 0, 512 at 512 and 176 at 1024; after a fourth full batch the offset returns to 0 with a new
  // discard.
  mOffset = 0;
  bool discard = true;
  auto lock = [&]() {
    void* p =
        vb->Lock(unsigned(mOffset * ParticlePool::kPointVertexSize), unsigned(kBatch * ParticlePool::kPointVertexSize),
                 discard ? plat::LOCK_DISCARD : plat::LOCK_NOOVERWRITE);
    discard = false;
    return static_cast<PointVertex*>(p);
  };
  PointVertex* out = lock();
  if (!out) return;
  int inBatch = 0;
  for (Particle* p = mList; p; p = p->next) {
    out[inBatch++] = PointVertex{p->position.x, p->position.y, p->position.z, p->color.ToARGB()};
    CountParticle();
    ++mFilled;
    if (inBatch == kBatch) {
      vb->Unlock();
      d.DrawPrimitive(plat::PrimitiveType::PointList, unsigned(mOffset), unsigned(kBatch));
      mOffset += kBatch;
      if (mOffset + kBatch > kRing) {
        mOffset = 0;
        discard = true;
      }
      inBatch = 0;
      // When the list ends exactly on a full batch, leaving here avoids locking a batch that would
      // stay empty.
      if (!p->next) return;
      out = lock();
      if (!out) return;
    }
  }
  vb->Unlock();
  if (inBatch) d.DrawPrimitive(plat::PrimitiveType::PointList, unsigned(mOffset), unsigned(inBatch));
}

void ParticleSystem::BeginQuads(plat::GfxDevice& d) {
  d.SetRenderState(plat::RenderState::CullMode, plat::CULL_NONE);
  d.SetRenderState(plat::RenderState::PointSpriteEnable, 0);
  d.SetTextureStageState(0, plat::StageState::ColorOp, plat::TOP_MODULATE);
  d.SetTextureStageState(0, plat::StageState::AlphaOp, plat::TOP_MODULATE);
  d.SetSamplerState(0, plat::SamplerState::MinFilter, plat::FILTER_LINEAR);
  d.SetSamplerState(0, plat::SamplerState::MagFilter, plat::FILTER_LINEAR);
  d.SetSamplerState(0, plat::SamplerState::MipFilter, plat::FILTER_NONE);
  d.SetRenderState(plat::RenderState::ZWriteEnable, 0);
  d.SetRenderState(plat::RenderState::ZEnable, 1);
  d.SetRenderState(plat::RenderState::AlphaBlendEnable, 1);
  d.SetRenderState(plat::RenderState::FillMode, WireframeWanted() ? plat::FILL_WIREFRAME : plat::FILL_SOLID);
  d.SetProgram(nullptr);
}

void ParticleSystem::EndQuads(plat::GfxDevice& d) {
  d.SetRenderState(plat::RenderState::CullMode, plat::CULL_CCW);
  d.SetRenderState(plat::RenderState::ZWriteEnable, 1);
  d.SetRenderState(plat::RenderState::AlphaBlendEnable, 0);
}

bool ParticleSystem::CameraAxes(Vector3& right, Vector3& up, Vector3& look) {
  RenderContext* g = RenderContext::Current();
  Camera* camera = g ? g->GetActiveCamera() : nullptr;
  if (!camera) return false;
  const Matrix4& b = camera->GetBillboard();
  // The first two rows of the billboard matrix are the camera's right and up directions in the
  // world.
  right = Vector3{b.m[0][0], b.m[0][1], b.m[0][2]};
  up = Vector3{b.m[1][0], b.m[1][1], b.m[1][2]};
  look = camera->GetLookDirection();
  return true;
}

void ParticleSystem::RenderQuads(plat::GfxDevice& d) {
  mFilled = 0;
  Vector3 right, up, look;
  if (!mList || !CameraAxes(right, up, look)) return;
  SetRenderStates(d);
  d.SetFVF(plat::FVF_XYZ | plat::FVF_DIFFUSE | plat::FVF_TEX1);
  Particle* p = mList;
  while (p) {
    int count = 0;
    // The lock needs the size in advance, so the vertices of this block are counted first. The
    // writing loop then walks the same particles with p, which leaves p at the start of the next
    // block.
    for (Particle* q = p; q && count < kQuadBlockVertices; q = q->next) count += 6;
    int first = 0;
    auto* v = static_cast<QuadVertex*>(Sprite::LockVertices(count, &first));
    if (!v) return;
    for (int i = 0; i < count; i += 6, p = p->next) {
      const float h = p->size * 0.5f, c = std::cos(p->rotation), s = std::sin(p->rotation);
      // Turns the two axes within the plane facing the camera. At rotation 0 they are right and
      // up; after a quarter turn they are up and minus right. A size of 2 gives half edges of 1.
      const Vector3 r = (right * c + up * s) * h;
      const Vector3 u = (up * c - right * s) * h;
      WriteQuad(v + i, p->position, r, u, p->color.ToARGB());
      CountParticle();
    }
    Sprite::Unlock();
    Sprite::SetStream();
    Sprite::DrawList(unsigned(count / 3), unsigned(first));
    mFilled += count;
  }
}

// Writes the whole system at the start of the shared buffer, discarding what was there, so it must
// be drawn before another system fills or renders points. Up to 511 particles fit; 512 raises the
// assert and fails. An empty system succeeds with nothing to draw.
bool ParticleSystem::FillPoints() {
  mFilled = 0;
  plat::VertexBuffer* vb = ParticlePool::Buffer();
  if (!vb) return false;
  int dwNumParticlesToRender = mCount;
  if (!(dwNumParticlesToRender < ParticlePool::kFlushSize)) {
    if (ReportAssert("dwNumParticlesToRender < FlushSize", "ParticleSystem", 276, "Error Filling Particle System"))
      DebugBreak();
    return false;
  }
  if (!mList) return true;
  auto* out =
      static_cast<PointVertex*>(vb->Lock(0, unsigned(mCount * ParticlePool::kPointVertexSize), plat::LOCK_DISCARD));
  if (!out) return false;
  for (Particle* p = mList; p; p = p->next)
    out[mFilled++] = PointVertex{p->position.x, p->position.y, p->position.z, p->color.ToARGB()};
  vb->Unlock();
  return true;
}

void ParticleSystem::DrawFilledPoints(plat::GfxDevice& d) {
  if (!mFilled || !ParticlePool::Buffer()) return;
  d.SetRenderState(plat::RenderState::PointSize, plat::FloatBits(ParticleSize));
  SetRenderStates(d);
  d.SetStreamSource(ParticlePool::Buffer(), 0, ParticlePool::kPointVertexSize);
  d.SetFVF(plat::FVF_XYZ | plat::FVF_DIFFUSE);
  for (int i = 0; i < mFilled; ++i) CountParticle();
  d.DrawPrimitive(plat::PrimitiveType::PointList, 0, unsigned(mFilled));
}

bool ParticleSystem::FillStreaks() {
  mFilled = 0;
  Vector3 right, up, look;
  if (!mList || !CameraAxes(right, up, look)) return false;
  // Streaks lie along the horizontal across the view direction.
  Vector3 across = Cross(Vector3{0, 1, 0}, look).NormalizedOrZero();
  // Looking straight up or down makes the cross product zero, and the camera's right axis stands
  // in.
  if (across.IsNearZero()) across = right;
  int count = 0;
  // Particles beyond kMaxStreaks are left out; as new ones join at the head, those are the ones
  // added earliest.
  for (Particle* q = mList; q && count < kMaxStreaks * 6; q = q->next) count += 6;
  auto* v = static_cast<QuadVertex*>(Sprite::LockVertices(count, &mFirstSprite));
  if (!v) return false;
  const uint32_t color = Color{0.678f, 0.82f, 0.949f, 0.5f}.ToARGB();
  Particle* p = mList;
  for (int i = 0; i < count; i += 6, p = p->next) {
    const float c = std::cos(p->rotation), s = std::sin(p->rotation);
    // The width comes from the system's ParticleSize and the length from the particle's own size.
    // The colour is one fixed pale blue at half opacity, whatever the particle holds.
    const Vector3 r = (across * c + up * s) * (ParticleSize * 0.5f);
    const Vector3 u = (up * c - across * s) * (p->size * 0.5f);
    WriteQuad(v + i, p->position, r, u, color);
  }
  Sprite::Unlock();
  mFilled = count;
  return true;
}

// Sets and restores its own quad states, so no BeginQuads is needed around it. Each particle has
// six vertices: 60 filled vertices count as 10 particles and draw 20 triangles, starting where
// FillStreaks was given room.
void ParticleSystem::DrawFilledQuads(plat::GfxDevice& d) {
  if (!mFilled) return;
  BeginQuads(d);
  SetRenderStates(d);
  d.SetFVF(plat::FVF_XYZ | plat::FVF_DIFFUSE | plat::FVF_TEX1);
  Sprite::SetStream();
  for (int i = 0; i < mFilled / 6; ++i) CountParticle();
  Sprite::DrawList(unsigned(mFilled / 3), unsigned(mFirstSprite));
  EndQuads(d);
}

}  // namespace DREV
