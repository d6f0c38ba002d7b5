/*
 * Releases particles into particle systems at a steady rate. Serialize fills the settings, Init
 * then fetches the distance map and resets the running state, and Update, called once a step,
 * works out how many particles are due. For each one NewParticle takes it from the pool, the
 * behaviour chooses its position, SetVelocity applies the emit type, and the target system
 * receives it. The map is a counted reference that the emitter holds until it is replaced or the
 * emitter is destroyed.
 */
#include "graphics/particles/Emitter.h"

#include <cmath>
#include <cstdlib>

#include "DREV/base/Files.h"
#include "DREV/math/Random.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"
#include "graphics/model/DistanceMap.h"
#include "graphics/particles/LoadReport.h"
#include "graphics/particles/ParticlePool.h"
#include "graphics/particles/ParticleSystem.h"
#include "graphics/render/RenderContext.h"
#include "platform/sys/Random.h"

namespace DREV {

namespace {
constexpr float kTwoPi = 6.2831853f;
constexpr float kPi = 3.14159265f;

float RandUnit() { return float(plat::Random15()) / float(plat::kRandMax); }

// A point of the owner's model: in the owner's space it stays as it is (the owner's matrix is
// applied when the system is drawn), otherwise it goes into the world.
Vector3 Place(const Vector3& point, bool ownerSpace, const Matrix4& M) {
  return ownerSpace ? point : TransformPoint(point, M);
}
}  // namespace

void MinMax::Serialize(Stream& s, const char* fieldName) {
  if (!s.StartElement("MinMax", fieldName, false, 1, this)) return;
  s.AttributeText("type", "real");
  SerializeLeaf(s, "Min", Min);
  if (!s.IsWriting()) Max = Min;  // a file with Min alone gives a fixed value
  SerializeLeaf(s, "Max", Max);
  s.EndElement("MinMax", false);
  // The flag is worked out on reading alone, so code that changes Min or Max afterwards has to
  // keep it in step.
  if (!s.IsWriting()) ranged = Min != Max;
}

// With Min 2, Max 6 and a random unit of 0.25 the result is 3. A fixed value draws no random
// number.
float MinMax::Random() const { return ranged ? Min + RandUnit() * (Max - Min) : Min; }

Emitter::~Emitter() {
  if (mMap) mMap->Release();
}

void Emitter::Serialize(Stream& s) {
  SerializeLeaf(s, "AnimIndex", AnimIndex);
  SerializeLeaf(s, "EmitRate", EmitRate, ValueRange{0, 100000});
  SerializeEnumInt(s, "EmitType", "emitType", EmitType);
  SerializeEnumInt(s, "EmitBehavior", "behavior", EmitBehavior);
  SerializeLeaf(s, "EmitSystem", EmitSystem);
  SerializeLeaf(s, "DMNumber", DMNumber);
  SerializeLeaf(s, "DMScale", DMScale);
  SerializeField(s, "InitColor", InitColor);
  PartSpeed.Serialize(s, "PartSpeed");
  PartLifeTime.Serialize(s, "PartLifeTime");
  PartSize.Serialize(s, "PartSize");
  SerializeField(s, "EmitDirection", EmitDirection);
  SerializeLeaf(s, "EmitPhi", EmitPhi);
  SerializeLeaf(s, "LifeTime", LifeTime);
  SerializeField(s, "EPosition", EPosition);
  SerializeLeaf(s, "TotalToRelease", TotalToRelease);
  SerializeTextLeaf(s, "file", 1, "DisMapFile", DisMapFile);
}

// Values are read straight into the emitter, so after a false return it may hold part of the
// file's settings. The distance map is not fetched here; that is left to Init.
bool LoadEmitterFile(Emitter& emitter, const std::string& fileName) {
  if (!Exists(fileName)) {
    ReportBadFileOnce("Emitter file not found", fileName);
    return false;
  }
  XMLLoader loader(fileName);
  bool ok = loader.IsValid() && loader.StartElement("Emitter", nullptr, false, 1, &emitter);
  if (ok) {
    emitter.Serialize(loader);
    loader.EndElement("Emitter", false);
    ok = loader.IsValid();
  }
  loader.Close();
  if (!ok) ReportBadFileOnce("Emitter file could not be read", fileName);
  return ok;
}

// Limits the upper end only: with 10 points, 25 becomes 9, and a negative number stays. Callers
// discard maps without points first, otherwise the result would be -1.
void Emitter::ClampPointIndex() {
  if (!mMap) return;
  const int32_t count = int32_t(mMap->Points.size());
  if (DMNumber >= count) DMNumber = count - 1;
}

// Can be called again: the old map is released before the file named now is looked up.
void Emitter::Init() {
  if (mMap) {
    mMap->Release();
    mMap = nullptr;
  }
  RenderContext* g = RenderContext::Current();
  if (!DisMapFile.empty() && g && Exists(DisMapFile)) mMap = g->GetDistanceMaps().Get(DisMapFile);
  mPosition = mLastPosition = EPosition;
  mActive = true;
  mAccumulator = kInitialAccumulator;
  mAge = 0;
  if (mMap && mMap->Points.empty()) {
    mMap->Release();
    mMap = nullptr;
  }
  ClampPointIndex();
  // Placing particles on the points of a map needs a map with points.
  if (NeedsMap() && !mMap) {
    ReportBadFileOnce("Emitter needs a distance map with points", DisMapFile.empty() ? "(none)" : DisMapFile);
    mActive = false;
  }
}

// Swaps the map of an emitter that already has one and does nothing for the others. The old map is
// released after the new one has passed its checks, so a failure leaves the emitter as it was.
void Emitter::SetDistanceMap(const std::string& fileName) {
  if (!mMap) return;
  RenderContext* g = RenderContext::Current();
  if (!g || !Exists(fileName)) {
    ReportBadFileOnce("Distance map not found", fileName);
    return;
  }
  DistanceMap* map = g->GetDistanceMaps().Get(fileName);
  if (!map || map->Points.empty()) {
    ReportBadFileOnce("Distance map has no points", fileName);
    if (map) map->Release();
    return;
  }
  mMap->Release();
  mMap = map;
  DisMapFile = fileName;
  ClampPointIndex();
}

// Gives null when the pool is empty. A pooled particle may carry values from earlier use, so its
// fields are reset here, except the position, which the caller must set.
Particle* Emitter::NewParticle(const ParticleSystem& target, bool quadFields, int counter) const {
  Particle* p = ParticlePool::Take();
  if (!p) return nullptr;
  p->color = InitColor;
  p->lifetime = PartLifeTime.Random();
  p->rate = Color{};
  p->age = 0;
  p->keyIndex = 0;
  p->velocity = Vector3{};
  p->rotation = 0;
  p->size = 0;
  p->spinSign = 1;
  if (target.QuadRender == ParticleSystem::DRAW_QUADS && quadFields) {
    p->size = PartSize.Random();
    p->rotation = EmitBehavior == BEHAVIOR_WEATHER ? 0.0f : RandFloat(0, kTwoPi);
    // Odd counters spin one way and even ones the other. Update passes its release number, so the
    // particles of one cloud share a sign.
    p->spinSign = (counter % 2) ? 1 : -1;
  }
  return p;
}

// The position must be set before this call, because the sphere and disc rules add to it. The
// vector m points back along the emitter's path and is zero when it has not moved. EmitPhi changes
// meaning with the type: an offset distance for the sphere, a cone's spread, or the disc's radius.
void Emitter::SetVelocity(const Vector3& m, Particle& p) const {
  switch (EmitType) {
    case EMIT_SPHERE: {
      const float s = PartSpeed.Random();
      // One direction serves both offset and velocity, so particles start away from the centre and
      // fly straight outward when the speed is positive.
      const Vector3 d = RandDirection();
      p.position += d * EmitPhi;
      p.velocity = d * s;
      break;
    }
    case EMIT_CONE: {
      const float s = PartSpeed.Random();
      p.velocity = RandDirectionInCone(EmitDirection, EmitPhi) * s;
      break;
    }
    case EMIT_TRAIL_CONE: {
      const float s = PartSpeed.Random();
      p.velocity = RandDirectionInCone(m, EmitPhi) * s;
      break;
    }
    case EMIT_WAKE: {
      Vector3 d = RandDirectionInCone(m, kPi);
      d.y = 0;
      // A direction pointing straight up or down has no length left once y is cleared; the nudge
      // gives Normalize something to work on.
      d.x += 0.001f;
      d.Normalize();
      // Update passes m normalised or zero, so wake particles move at speed 1 behind a moving
      // emitter and rest when it stands still. PartSpeed plays no part.
      p.velocity = d * m.Length();
      break;
    }
    case EMIT_DISC: {
      const float s = PartSpeed.Random();
      Vector3 n = EmitDirection, u, v;
      MakeOrthonormalBasis(n, u, v);
      // The radius is drawn evenly from 0 to EmitPhi, which makes particles denser near the centre
      // than at the rim.
      const float r = RandFloat(0, EmitPhi), theta = RandFloat(0, kTwoPi);
      p.position += u * (r * std::cos(theta)) + v * (r * std::sin(theta));
      p.velocity = EmitDirection * s;
      break;
    }
    case EMIT_DIRECTION: p.velocity = EmitDirection * PartSpeed.Random(); break;
    default:
      // Rule 0, and the numbers no rule has, start at rest.
      p.velocity = Vector3{};
      break;
  }
}

int Emitter::Update(bool ownerSpace, const Matrix4& M, float dt, const std::vector<ParticleSystem*>& systems) {
  if (!mActive) return 0;
  // Returning before the accumulator grows means no burst of overdue particles if the target
  // system appears later. The report is made once for each emitter.
  if (EmitSystem >= systems.size() || !systems[EmitSystem]) {
    if (!mReportedTarget)
      ReportBadFileOnce("Emitter's EmitSystem is beyond its system list: " + std::to_string(EmitSystem),
                        "emitter " + std::to_string(Index));
    mReportedTarget = true;
    return 0;
  }
  ParticleSystem& target = *systems[EmitSystem];
  ClampPointIndex();
  mAge += dt;
  // Fractions carry over between steps: at rate 50 and a step of 0.03, 1.5 is added, so from 0 one
  // particle is released and 0.5 stays for the next step.
  mAccumulator += dt * EmitRate;
  const Vector3 p = ownerSpace ? mPosition : TransformPoint(mPosition, M);
  target.origin = p;
  const Vector3 m = (mLastPosition - p).NormalizedOrZero();
  // A negative accumulator must give 0, since converting a negative float of -1 or below to an
  // unsigned type is undefined.
  uint32_t n = uint32_t(mAccumulator > 0 ? std::trunc(mAccumulator) : 0);
  mAccumulator -= float(n);
  // A total of 0 means no limit. With 10 left and 4 due each step, 6 and then 2 remain, and the
  // emitter stops there because 4 is more than 2.
  if (TotalToRelease != 0) {
    if (n > TotalToRelease) n = TotalToRelease;
    TotalToRelease -= n;
    if (n > TotalToRelease) mActive = false;  // stops with a remainder smaller than its last step
  }
  int emitted = 0;
  const std::vector<Vector3>* points = mMap ? &mMap->Points : nullptr;
  for (uint32_t i = 0; i < n; ++i) {
    if (EmitBehavior == BEHAVIOR_CLOUD) {
      if (!points) break;
      // Here DMNumber is a count of points, and one release covers all of them: 2 releases with
      // DMNumber 5 make 10 particles if the pool lasts. TotalToRelease therefore counts clouds,
      // not particles.
      const int32_t count = DMNumber < 0 ? 0 : DMNumber;
      bool empty = false;
      for (int32_t j = 0; j < count && size_t(j) < points->size(); ++j) {
        Particle* q = NewParticle(target, true, int(i));
        if (!q) {
          empty = true;
          break;
        }
        q->position = Place((*points)[size_t(j)] * DMScale, ownerSpace, M);
        SetVelocity(m, *q);
        target.AddParticle(q);
        ++emitted;
      }
      if (empty) break;
      continue;
    }
    Particle* q = NewParticle(target, true, int(i));
    if (!q) break;  // the pool is empty: no more this update
    switch (EmitBehavior) {
      case BEHAVIOR_RANDOM_POINT: {
        size_t r = 0;
        // In 64 bits: the magnitude of the most negative number does not fit its own type.
        const uint64_t span = DMNumber < 0 ? uint64_t(-int64_t(DMNumber)) : uint64_t(DMNumber);
        // The bound is inclusive, and the sign is ignored: DMNumber 4 or -4 picks one of the
        // points 0 to 4.
        if (span != 0) r = size_t(uint64_t(plat::Random15()) % (span + 1));
        if (r >= points->size()) r = points->size() - 1;
        q->position = Place((*points)[r] * DMScale, ownerSpace, M);
        SetVelocity(m, *q);
        break;
      }
      case BEHAVIOR_LINE:
        q->position = p;
        SetVelocity(m, *q);
        // The particle is moved along its own velocity by up to EmitPhi seconds of travel: at
        // speed 10 and EmitPhi 0.5, up to 5 units. Starting again from p drops any offset
        // SetVelocity added.
        q->position = p + q->velocity * RandFloat(0, EmitPhi);
        break;
      case BEHAVIOR_WEATHER:
        // Only the height comes from the emitter; x and z are spread around the origin of the
        // space in use.
        q->position = Vector3{RandFloat(-20, 20), p.y, RandFloat(-20, 20)};
        SetVelocity(m, *q);
        q->rate.g = RandFloat(1, 4);
        q->color.a = RandFloat(0.5f, 1);
        break;
      default:
        q->position = p;
        SetVelocity(m, *q);
        break;
    }
    target.AddParticle(q);
    ++emitted;
  }
  // Stored last, because the direction m above needs the position from the previous update.
  mLastPosition = p;
  mLastMatrix = M;
  return emitted;
}

}  // namespace DREV
