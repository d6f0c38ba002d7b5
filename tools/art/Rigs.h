#pragma once
// The skeletons of the skinned models: the Zorblin rig every kind shares (origin at the body
// centre, facing -z, about three units tall) and the hand (palm down, fingers toward -z).
#include <vector>

#include "tools/art/ArtModel.h"

namespace drevtools::art {

enum ZorblinBone {
  kBody,
  kChest,
  kHead,
  kArmL,
  kForearmL,
  kHandL,
  kArmR,
  kForearmR,
  kHandR,
  kThighL,
  kShinL,
  kFootL,
  kThighR,
  kShinR,
  kFootR,
  kProp
};

inline std::vector<ArtBone> ZorblinRig() {
  const Quat id{};
  return {
      {"Body", -1, {0, 0, 0}, id},
      {"Chest", kBody, {0, 0.3f, 0}, id},
      {"Head", kChest, {0, 0.4f, 0}, id},
      {"ArmL", kChest, {0.62f, 0.22f, 0}, id},
      {"ForearmL", kArmL, {0.13f, -0.38f, 0}, id},
      {"HandL", kForearmL, {0.03f, -0.34f, 0}, id},
      {"ArmR", kChest, {-0.62f, 0.22f, 0}, id},
      {"ForearmR", kArmR, {-0.13f, -0.38f, 0}, id},
      {"HandR", kForearmR, {-0.03f, -0.34f, 0}, id},
      {"ThighL", kBody, {0.26f, -0.4f, 0}, id},
      {"ShinL", kThighL, {0.02f, -0.42f, 0}, id},
      {"FootL", kShinL, {0, -0.42f, 0}, id},
      {"ThighR", kBody, {-0.26f, -0.4f, 0}, id},
      {"ShinR", kThighR, {-0.02f, -0.42f, 0}, id},
      {"FootR", kShinR, {0, -0.42f, 0}, id},
      {"Prop", kChest, {0, 0.15f, 0.38f}, id},
  };
}

// Hand bones: 0 wrist, 1 palm, then base, middle and tip of thumb (2-4), index (5-7),
// middle (8-10), ring (11-13) and little finger (14-16).
inline std::vector<ArtBone> HandRig() {
  const Quat id{};
  std::vector<ArtBone> b = {{"Wrist", -1, {0, 0.25f, 1.5f}, id}, {"Palm", 0, {0, -0.25f, -1.1f}, id}};
  const char* names[5] = {"Thumb", "Index", "Middle", "Ring", "Little"};
  const float x[5] = {-1.0f, -0.66f, -0.22f, 0.22f, 0.64f};
  const float seg[5][3] = {
      {0.38f, 0.3f, 0.25f}, {0.55f, 0.42f, 0.34f}, {0.6f, 0.45f, 0.36f}, {0.55f, 0.42f, 0.34f}, {0.45f, 0.34f, 0.28f}};
  for (int f = 0; f < 5; ++f) {
    const int base = int(b.size());
    const Vector3 root = f == 0 ? Vector3{x[f], -0.1f, -0.1f} : Vector3{x[f], 0, -0.85f};
    b.push_back({std::string(names[f]) + "1", 1, root, id});
    // The thumb points out to the side and forward, the fingers forward.
    const Vector3 dir = f == 0 ? Vector3{-0.7f, 0, -0.7f} : Vector3{0, 0, -1};
    b.push_back({std::string(names[f]) + "2", base, dir * seg[f][0], id});
    b.push_back({std::string(names[f]) + "3", base + 1, dir * seg[f][1], id});
  }
  return b;
}

}  // namespace drevtools::art
