#pragma once
// Creates particles into one system of its owner's list at a rate, from a position, in one of
// six placement behaviours and nine start-velocity rules. Read from an "Emitter" element of its
// own XML stream file.
#include <cstdint>
#include <string>
#include <vector>

#include "DREV/math/Color.h"
#include "DREV/math/Matrix4.h"
#include "DREV/math/Vector3.h"

namespace DREV {

class DistanceMap;
class ParticleSystem;
class Stream;
struct Particle;

// A value drawn between Min and Max; fixed when both are equal.
struct MinMax {
  float Min = 0;
  float Max = 0;
  bool ranged = false;
  void Serialize(Stream& stream, const char* fieldName);
  float Random() const;
};

class Emitter {
 public:
  enum Behavior {
    BEHAVIOR_POINT = 0,
    BEHAVIOR_CLOUD = 2,
    BEHAVIOR_RANDOM_POINT = 3,
    BEHAVIOR_LINE = 4,
    BEHAVIOR_WEATHER = 5
  };
  enum EmitTypes {
    EMIT_NONE = 0,
    EMIT_SPHERE = 1,
    EMIT_CONE = 2,
    EMIT_TRAIL_CONE = 4,
    EMIT_WAKE = 5,
    EMIT_DISC = 7,
    EMIT_DIRECTION = 8
  };
  static constexpr float kInitialAccumulator = 1.1f;

  Emitter() = default;
  // Lets the distance map go.
  ~Emitter();
  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;

  void Serialize(Stream& stream);
  // The distance map (when the file exists), the start position, active, the accumulator.
  void Init();
  // Exchanges the distance map of an emitter that has one.
  void SetDistanceMap(const std::string& fileName);
  // Emits into systems[EmitSystem]; the number of particles emitted.
  int Update(bool ownerSpace, const Matrix4& owner, float dt, const std::vector<ParticleSystem*>& systems);
  // The start velocity by EmitType; m is the direction the emitter moved in.
  void SetVelocity(const Vector3& m, Particle& p) const;

  bool IsActive() const { return mActive; }
  void SetActive(bool on) { mActive = on; }
  const Vector3& GetPosition() const { return mPosition; }
  void SetPosition(const Vector3& p) { mPosition = p; }
  float GetAge() const { return mAge; }
  float GetAccumulator() const { return mAccumulator; }
  const DistanceMap* GetDistanceMap() const { return mMap; }
  // Where this emitter sits in its owner's list.
  uint32_t Index = 0;

  int32_t AnimIndex = 0;
  int32_t DMNumber = 0;
  float EmitRate = 0;
  float DMScale = 1.0f;
  int32_t EmitBehavior = 0;
  int32_t EmitType = 0;
  Color InitColor{1, 1, 1, 1};
  MinMax PartSpeed;
  MinMax PartLifeTime;
  MinMax PartSize;
  Vector3 EmitDirection;
  float EmitPhi = 0;
  uint32_t EmitSystem = 0;
  float LifeTime = 0;
  Vector3 EPosition;
  uint32_t TotalToRelease = 0;
  std::string DisMapFile;

 private:
  void ClampPointIndex();
  bool NeedsMap() const { return EmitBehavior == BEHAVIOR_CLOUD || EmitBehavior == BEHAVIOR_RANDOM_POINT; }
  // A pooled particle with the common start values; null when the pool is empty.
  Particle* NewParticle(const ParticleSystem& target, bool quadFields, int counter) const;

  Vector3 mPosition;
  Vector3 mLastPosition;
  float mAge = 0;
  float mAccumulator = 1.0f;
  bool mActive = false;
  bool mReportedTarget = false;
  DistanceMap* mMap = nullptr;
  Matrix4 mLastMatrix;
};

// Reads an emitter file (root "Emitter", XML form). A missing or unreadable file is reported
// once by name and leaves the emitter's defaults; false then.
bool LoadEmitterFile(Emitter& emitter, const std::string& fileName);

}  // namespace DREV
