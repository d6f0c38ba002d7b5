#pragma once
// Key-frame curves for the art generators: a pose function sampled into the keys of one
// animation, with the first key at 0 and the last at the animation's length.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "tools/art/ArtModel.h"

namespace drevtools::art {

inline constexpr float kPi = 3.14159265f;

// The local pose of every path: starts at the rest pose, the curve changes it.
struct Pose {
  std::vector<Quat> rotation;
  std::vector<Vector3> position;
  std::vector<Vector3> scale;
};

// t runs from 0 to the length; u = t / length runs from 0 to 1.
using PoseCurve = std::function<void(float t, float u, Pose& pose)>;

inline Pose RestPose(const std::vector<ArtBone>& bones) {
  Pose p;
  for (const ArtBone& b : bones) {
    p.rotation.push_back(b.restRotation);
    p.position.push_back(b.restPosition);
    p.scale.push_back({1, 1, 1});
  }
  return p;
}

// Rotation a then b (b applied in a's frame, as a child's turn on its rest turn).
inline Quat Turn(const Quat& rest, const Vector3& axis, float angle) {
  Quat q = rest * AxisAngle(axis, angle);
  q.Normalize();
  return q;
}

// Samples the curve about keysPerSecond times a second (at least five keys).
inline DmfAnimation SampleAnimation(const std::vector<ArtBone>& rest, const AnimRow& clip, const PoseCurve& curve,
                                    float keysPerSecond = 15) {
  DmfAnimation a;
  a.name = std::string(clip.name);
  a.length = clip.length;
  a.paths.resize(rest.size());
  const int n = std::max(5, int(std::ceil(clip.length * keysPerSecond)) + 1);
  for (int k = 0; k < n; ++k) {
    const float u = float(k) / float(n - 1);
    const float t = k == n - 1 ? clip.length : clip.length * u;
    Pose pose = RestPose(rest);
    if (curve) curve(t, u, pose);
    for (size_t p = 0; p < rest.size(); ++p) {
      DmfKey key;
      key.time = t;
      key.position[0] = pose.position[p].x, key.position[1] = pose.position[p].y, key.position[2] = pose.position[p].z;
      Quat q = pose.rotation[p];
      q.Normalize();
      key.rotation[0] = q.w, key.rotation[1] = q.x, key.rotation[2] = q.y, key.rotation[3] = q.z;
      key.scale[0] = pose.scale[p].x, key.scale[1] = pose.scale[p].y, key.scale[2] = pose.scale[p].z;
      a.paths[p].push_back(key);
    }
  }
  return a;
}

// Smooth 0..1..0 over u (a once-through gesture that returns to rest).
inline float Bump(float u) { return 0.5f - 0.5f * std::cos(2 * kPi * u); }
// A loop: one full sine period over u.
inline float Wave(float u, float phase = 0) { return std::sin(2 * kPi * (u + phase)); }
inline float Smooth(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3 - 2 * x);
}

}  // namespace drevtools::art
