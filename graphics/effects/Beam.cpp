/*
 * Keeps a list of textured ribbons and draws each one as a run of camera-facing quads. Create and
 * CreateMoving put a beam on the list, which then owns it, and DrawBeams later ages it, draws it
 * and deletes it. For each beam the drawing path is Polyline for the points, Sides for a sideways
 * vector per segment, SegmentJoint for matching corners, then BuildBeamQuad for four vertices in
 * the shared sprite buffer. The texture is chosen again for each segment, because the last one may
 * differ from the rest.
 */
#include "graphics/effects/Beam.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "DREV/base/UnorderedErase.h"
#include "DREV/cog/CogManager.h"
#include "DREV/console/Console.h"
#include "DREV/math/Matrix4.h"
#include "DREV/math/ValueNoise.h"
#include "graphics/overlay/Sprite.h"
#include "graphics/particles/LoadReport.h"
#include "graphics/render/RenderContext.h"
#include "graphics/render/ShaderMethod.h"
#include "graphics/render/Texture.h"
#include "graphics/scene/Camera.h"
#include "platform/sys/Random.h"

namespace DREV {

namespace {

constexpr const char* kBlueGlow = "Textures\\BlueGlow.dds";
constexpr const char* kLaser = "Textures\\LaserBlast.dds";
constexpr const char* kRedBeam = "Textures\\RedBeam.dds";
constexpr const char* kSpike = "Textures\\spike.dds";
constexpr int kSpriteFormat = 6;

// BuildBeamQuad writes these straight into the locked sprite buffer, so the field order and sizes
// must agree with the vertex format that DrawBeams sets.
struct BeamVertex {
  float x, y, z;
  uint32_t color;
  float u, v;
};

// Null when the file is missing. Otherwise the caller holds a reference and must release it, as
// DrawBeams does.
Texture* GetTexture(RenderContext& g, const char* name) {
  if (!DataFilePresent("Beam texture", name)) return nullptr;
  return g.GetTextures().Get(name, [](const std::string& p) { return Texture::Create(p); });
}

}  // namespace

void BeamList::DeleteAll() {
  for (Beam* b : beams) delete b;
  beams.clear();
}

Beam::Beam(float life, const Vector3& s, const Vector3& e, float w, float amp, int32_t segs, float freq, int32_t k)
    : lifetime(life), start(s), end(e), width(w), segments(segs), frequency(freq), amplitude(amp), kind(k) {
  direction = e - s;
  length = direction.Length();
  direction = direction.NormalizedOrZero();
  // The guard matters because the constructor is public and does not itself refuse a segment count
  // of zero.
  segmentLength = segs > 0 ? length / float(segs) : 0;
  const Vector3& d = direction;
  // Picks a unit vector at right angles to the beam from z and the larger of x and y, so the
  // divisor is zero only for a beam of no length. Direction (1,0,0) gives side (0,0,1), and
  // (0,1,0) gives (0,0,-1).
  if (std::fabs(d.y) <= std::fabs(d.x)) {
    const float r = std::sqrt(d.x * d.x + d.z * d.z);
    side = r > 0 ? Vector3{-d.z / r, 0, d.x / r} : Vector3{};
  } else {
    const float r = std::sqrt(d.y * d.y + d.z * d.z);
    side = r > 0 ? Vector3{0, d.z / r, -d.y / r} : Vector3{};
  }
  side2 = Cross(d, side);
  // A random offset into the noise, so beams created together do not wobble in step.
  phase = float(plat::Random15()) / float(plat::kRandMax) * 100.0f;
}

Beam* Beam::Create(BeamList& list, uint32_t owner, float lifetime, float sx, float sy, float sz, float ex, float ey,
                   float ez, float width, float amplitude, int32_t segments, float frequency, int32_t kind) {
  return CreateMoving(list, owner, lifetime, sx, sy, sz, ex, ey, ez, width, amplitude, segments, frequency, kind, 0);
}

Beam* Beam::CreateMoving(BeamList& list, uint32_t owner, float lifetime, float sx, float sy, float sz, float ex,
                         float ey, float ez, float width, float amplitude, int32_t segments, float frequency,
                         int32_t kind, float move) {
  if (segments < kMinSegments) {
    Console::Instance().Log("Beam refused: it needs at least two segments, not " + std::to_string(segments), LOG_ERROR);
    return nullptr;
  }
  auto* b = new Beam(lifetime, Vector3{sx, sy, sz}, Vector3{ex, ey, ez}, width, amplitude, segments, frequency, kind);
  b->owner = owner;
  b->move = move;
  // From here the list owns the beam. The returned pointer dies when DrawBeams expires the beam,
  // so callers must not delete it or keep it for long.
  list.beams.push_back(b);
  return b;
}

std::vector<Vector3> Beam::Polyline(const Vector3& look) const {
  std::vector<Vector3> points;
  points.push_back(start);
  // The segment count is really the number of points. With length 100 and 10 segments the points
  // lie at 0, 10 and so on to 80, then at 100, giving nine quads of which the last is 20 long.
  for (int32_t i = 1; i <= segments - 2; ++i) {
    const Vector3 a = start + direction * (float(i) * segmentLength);
    // Neighbouring points sample the noise 10 apart, while age slides all the samples along
    // together.
    const float n = ValueNoise::BeamSum1D(frequency * age + phase + 10.0f * float(i)) * amplitude;
    switch (kind) {
      case WOBBLE:
      case WOBBLE_SPIKE: points.push_back(a + side * n); break;
      // The offset lies across the view and is not normalised, so it shrinks as the beam turns
      // towards the view direction.
      case WOBBLE_VIEW: points.push_back(a + Cross(look, direction) * n); break;
      case STRAIGHT:
      case LASER:
      case RED_BEAM: points.push_back(a); break;
      // An unknown kind adds no inner points and becomes one straight quad from start to end.
      default: break;
    }
  }
  points.push_back(end);
  return points;
}

std::vector<Vector3> Beam::Sides(const std::vector<Vector3>& p, const Vector3& eye) {
  std::vector<Vector3> sides;
  for (size_t k = 0; k + 1 < p.size(); ++k) sides.push_back(Cross(p[k + 1] - p[k], eye - p[k]).Normalized());
  return sides;
}

// Needs at least one side and k within range. Dividing by the dot product keeps the ribbon's width
// through a bend: sides (1,0) and (0,1) average to (0.5,0.5), the dot is 0.5, and the half-width
// doubles to put the corner at (w,w). Both segments at a joint compute the same corner, so their
// quads meet without a gap.
Beam::Joint Beam::SegmentJoint(const std::vector<Vector3>& sides, size_t k, float w) {
  Joint j;
  const size_t last = sides.size() - 1;
  j.s0 = j.s1 = sides[k];
  if (sides.size() > 1) {
    if (k > 0) j.s0 = (sides[k - 1] + sides[k]) * 0.5f;
    if (k < last) j.s1 = (sides[k] + sides[k + 1]) * 0.5f;
  }
  j.w0 = w / std::max(Dot(j.s0, sides[k]), kMinMitre);
  j.w1 = w / std::max(Dot(j.s1, sides[k]), kMinMitre);
  return j;
}

const char* Beam::SegmentTexture(size_t k, size_t count) const {
  switch (kind) {
    case LASER: return kLaser;
    case RED_BEAM: return kRedBeam;
    case WOBBLE_SPIKE:
    case WOBBLE_VIEW: return k + 1 == count ? kSpike : kBlueGlow;
    default: return kBlueGlow;
  }
}

// Returns -1 when the buffer cannot be locked. The widths are applied to both sides of the centre
// line, so the ribbon is twice as wide as the value given; u runs along the segment and v across
// it.
int BuildBeamQuad(const Vector3& s0, const Vector3& s1, const Vector3& p0, const Vector3& p1, float w0, float w1) {
  int first = 0;
  auto* v = static_cast<BeamVertex*>(Sprite::LockVertices(4, &first));
  if (!v) return -1;
  const uint32_t white = 0xFFFFFFFFu;
  const Vector3 c[4] = {p0 - s0 * w0, p0 + s0 * w0, p1 - s1 * w1, p1 + s1 * w1};
  const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) v[i] = BeamVertex{c[i].x, c[i].y, c[i].z, white, uv[i][0], uv[i][1]};
  Sprite::Unlock();
  return first;
}

void DrawBeams(BeamList& list, float dt) {
  RenderContext* g = RenderContext::Current();
  plat::GfxDevice* device = g ? g->GetDevice() : nullptr;
  if (!device) return;
  // Expired beams and beams whose owner is gone leave first (a refilled slot is looked at again).
  for (size_t i = 0; i < list.beams.size();) {
    Beam* b = list.beams[i];
    // Age is tested before it advances, so a beam with lifetime 0 is still drawn once. Owner 0
    // means that no cog is tied to the beam.
    if (b->lifetime < b->age || (b->owner != 0 && !CogManager::Instance().AccessCog(b->owner))) {
      delete b;
      UnorderedEraseAt(list.beams, i);
      continue;
    }
    ++i;
  }
  if (list.beams.empty()) return;
  Camera* camera = g->GetActiveCamera();
  ShaderMethod* quad = g->GetShaderControl().GetMethod("Quad");
  if (!camera || !quad) {
    // Beams that cannot be drawn still age, so they do not pile up while there is no camera.
    for (Beam* b : list.beams) b->age += dt;
    return;
  }
  Texture* glow = GetTexture(*g, kBlueGlow);
  quad->SetTechnique("TechniqueADD");
  quad->SetWorld(Matrix4{});
  g->SetVertexFormat(kSpriteFormat);
  quad->SetFloat("Scale", 10.0f);
  quad->SetMatrix("Effect", Matrix4{});
  quad->SetTexture(ShaderMethod::DIFFUSE_MAP, glow ? glow->GetD3DTexture() : nullptr);
  const Vector3 eye = camera->GetPosition(), look = camera->GetLookDirection();
  const float white[4] = {1, 1, 1, 1};
  for (Beam* b : list.beams) {
    b->age += dt;
    // The amount only switches movement on. Both ends shift by the same unit vector, so the stored
    // length and direction stay valid.
    if (b->move != 0) {
      b->start += b->direction;
      b->end += b->direction;
    }
    // A beam of no length has no side to face the camera with: nothing to draw.
    if (b->length <= 0) continue;
    const std::vector<Vector3> points = b->Polyline(look);
    const std::vector<Vector3> sides = Beam::Sides(points, eye);
    for (size_t k = 0; k < sides.size(); ++k) {
      const Beam::Joint j = Beam::SegmentJoint(sides, k, b->width);
      const int first = BuildBeamQuad(j.s0, j.s1, points[k], points[k + 1], j.w0, j.w1);
      // With no room in the buffer the rest of this beam is dropped, before a texture has been
      // taken that would need releasing.
      if (first < 0) break;
      Texture* tex = GetTexture(*g, b->SegmentTexture(k, sides.size()));
      quad->SetTexture(ShaderMethod::DIFFUSE_MAP, tex ? tex->GetD3DTexture() : nullptr);
      quad->SetColor(ShaderMethod::DIFFUSE, white);
      Sprite::SetStream();
      const unsigned passes = quad->Begin();
      for (unsigned p = 0; p < passes; ++p) {
        quad->BeginPass(p);
        Sprite::DrawStrip(2, unsigned(first));
        g->Stats.TriangleCount += 2;
        quad->EndPass();
      }
      quad->End();
      if (tex) tex->Release();
    }
  }
  if (glow) glow->Release();
}

}  // namespace DREV
