/*
 * Reads poses from keyed paths, by key index or by time, and builds new animations from existing
 * ones. The matrix getters call GetKey or SampleKeys and combine the result. Playback position
 * stays with the caller as a cursor, so sampling leaves the animation unchanged.
 */
#include "graphics/model/Animation.h"

#include <cmath>

#include "graphics/model/PoseSource.h"

namespace DREV {

namespace {

void Take(const AnimationKey& k, Quat& rotation, Vector3& position, Vector3& scale) {
  rotation = k.Rotation;
  position = k.Position;
  scale = k.Scale;
}

}  // namespace

// Empty paths count as absent, so a non-null result has at least one key and size() - 1 cannot
// wrap around.
const AnimationPath* Animation::Path(uint32_t path) const {
  if (path >= Paths.size() || Paths[path].Keys.empty()) return nullptr;
  return &Paths[path];
}

void Animation::GetKey(uint32_t path, uint32_t key, Quat& rotation, Vector3& position, Vector3& scale) const {
  const AnimationPath* p = Path(path);
  if (!p || key >= p->Keys.size()) {
    // A bad index yields the default key instead of leaving the outputs unset.
    Take(AnimationKey{}, rotation, position, scale);
    return;
  }
  Take(p->Keys[key], rotation, position, scale);
}

Matrix4 Animation::GetKeyMatrix(uint32_t path, uint32_t key) const {
  Quat r;
  Vector3 p, s;
  GetKey(path, key, r, p, s);
  return Matrix4::FromRotationScale3Translation(r, s, p);
}

// Expects keys in ascending time order. The cursor is only a starting point for the search: steady
// playback moves it a step or so, and a jump in either direction still finds its key.
void Animation::SampleKeys(uint32_t path, float time, uint32_t& cursor, Quat& rotation, Vector3& position,
                           Vector3& scale) const {
  const AnimationPath* p = Path(path);
  if (!p) {
    Take(AnimationKey{}, rotation, position, scale);
    return;
  }
  const std::vector<AnimationKey>& keys = p->Keys;
  const uint32_t last = uint32_t(keys.size() - 1);
  // A cursor left from a longer path may lie beyond this one's end.
  uint32_t k = cursor > last ? last : cursor;
  while (k > 0 && time < keys[k].Time) --k;
  while (k < last && keys[k + 1].Time < time) ++k;
  cursor = k;
  // From the last key on, its pose is held; a path with one key gives that pose at any time.
  if (k == last) return Take(keys[k], rotation, position, scale);
  const AnimationKey& a = keys[k];
  const AnimationKey& b = keys[k + 1];
  if (std::fabs(time - a.Time) < kKeyEpsilon) return Take(a, rotation, position, scale);
  // The forward search stops before a key whose time is matched exactly, so such a hit is normally
  // found here as b.
  if (std::fabs(time - b.Time) < kKeyEpsilon) return Take(b, rotation, position, scale);
  const float span = b.Time - a.Time;
  // Two keys at one time (only reached before the first key) would divide by zero.
  if (!(span > 0)) return Take(a, rotation, position, scale);
  // With keys at times 1 and 3, time 2 gives u = 0.5, halfway between them.
  const float u = (time - a.Time) / span;
  rotation = Quat::Slerp(a.Rotation, b.Rotation, u);
  position = a.Position * (1 - u) + b.Position * u;
  scale = a.Scale * (1 - u) + b.Scale * u;
}

Matrix4 Animation::GetPathTransform(uint32_t path, float time, uint32_t& cursor) const {
  Quat r;
  Vector3 p, s;
  SampleKeys(path, time, cursor, r, p, s);
  return Matrix4::FromRotationScale3Translation(r, s, p);
}

// Freezes the current pose as a single key per path, so sampling the result gives that pose at
// every time. The caller owns the returned object.
Animation* Animation::Snapshot(const Animation& animation, PoseSource& current) {
  Animation* snap = new Animation();
  snap->Length = 1.0f;
  snap->Rate = 1.0f;
  snap->PathCount = animation.PathCount;
  snap->Paths.resize(animation.PathCount);
  for (uint32_t i = 0; i < animation.PathCount; ++i) {
    AnimationKey key;
    current.SamplePath(i, key.Rotation, key.Position, key.Scale);
    snap->Paths[i].KeyCount = 1;
    snap->Paths[i].Keys.push_back(key);
  }
  return snap;
}

// The caller owns the copy, whose paths and keys are its own and can be edited without touching
// the source.
Animation* Animation::Clone(const Animation& animation) {
  Animation* copy = new Animation();
  copy->Length = animation.Length;
  copy->PathCount = animation.PathCount;
  copy->Paths = animation.Paths;
  return copy;
}

}  // namespace DREV
