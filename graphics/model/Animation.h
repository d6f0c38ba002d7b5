#pragma once
// One key-frame animation: a key track (path) per bone or part, sampled by time. Counted like
// an asset but never managed by name: sets, animation objects, snapshots and clones hold it.
#include <cstdint>
#include <string>
#include <vector>

#include "DREV/asset/Asset.h"
#include "DREV/math/Matrix4.h"
#include "DREV/math/Quat.h"
#include "DREV/math/Vector3.h"

namespace DREV {

class PoseSource;

// A key as it lies in memory and in a dmf file (44 bytes there): time, position, rotation
// (w first), scale.
struct AnimationKey {
  static constexpr uint32_t kFileBytes = 44;
  float Time = 0;
  Vector3 Position;
  Quat Rotation;
  Vector3 Scale{1, 1, 1};
};

// The keys of one path in ascending time, the first at 0.
struct AnimationPath {
  uint32_t KeyCount = 0;
  std::vector<AnimationKey> Keys;
};

class Animation : public Asset {
 public:
  // Two samples closer in time than this count as the same key.
  static constexpr float kKeyEpsilon = 0.0001f;

  Animation() = default;
  Animation* AddRef() {
    Asset::AddRef();
    return this;
  }

  // The key's rotation, position and scale; the identity pose for a path or key not present.
  void GetKey(uint32_t path, uint32_t key, Quat& rotation, Vector3& position, Vector3& scale) const;
  Matrix4 GetKeyMatrix(uint32_t path, uint32_t key) const;
  // The pose at a time; cursor is the key last used on this path and is moved to the one used
  // now, so increasing times cost one comparison each.
  void SampleKeys(uint32_t path, float time, uint32_t& cursor, Quat& rotation, Vector3& position, Vector3& scale) const;
  Matrix4 GetPathTransform(uint32_t path, float time, uint32_t& cursor) const;

  // A one-second animation of single keys at time 0 holding the source's current pose of each
  // of animation's paths: the start pose of a blend. The caller holds its one reference.
  static Animation* Snapshot(const Animation& animation, PoseSource& current);
  // A copy of length, paths and keys with an empty name and rate 1; one reference.
  static Animation* Clone(const Animation& animation);

  float Length = 0;
  float Rate = 1.0f;
  uint32_t PathCount = 0;
  std::string Name;
  std::vector<AnimationPath> Paths;

 protected:
  ~Animation() override = default;

 private:
  const AnimationPath* Path(uint32_t path) const;
};

}  // namespace DREV
