#pragma once
// Simple but valid files for any contract row: the right kind, sub-mesh and bone counts,
// animations of the right names and lengths that visibly move, and a size near the row's
// radius. A row keeps its stand-in until its real generator takes it over.
#include <string>

#include "tools/ModelShapes.h"
#include "tools/art/ArtAnim.h"
#include "tools/art/Rigs.h"

namespace drevtools::art {

// Boxes from each bone to its children, a sphere at each leaf: one sub-mesh, one bone a vertex.
inline ArtModel SkinnedStandIn(const ModelRow& row, const std::vector<ArtBone>& rig) {
  ArtModel m;
  m.file = std::string(row.file);
  m.kind = FileKind::Skinned;
  m.bones = rig;
  const std::vector<Matrix4> world = RestWorld(rig);
  Shape s;
  for (size_t i = 0; i < rig.size(); ++i) {
    const Vector3 p{world[i].m[3][0], world[i].m[3][1], world[i].m[3][2]};
    bool leaf = true;
    for (size_t c = 0; c < rig.size(); ++c) {
      if (rig[c].parent != int(i)) continue;
      leaf = false;
      const Vector3 q{world[c].m[3][0], world[c].m[3][1], world[c].m[3][2]};
      const Vector3 mid = (p + q) * 0.5f, d = q - p;
      const float t = 0.08f + 0.04f * row.radius;
      AddBox(s, {mid.x, mid.y, mid.z},
             {std::max(std::fabs(d.x) / 2, t), std::max(std::fabs(d.y) / 2, t), std::max(std::fabs(d.z) / 2, t)},
             uint8_t(i));
    }
    if (leaf) AddSphere(s, {p.x, p.y, p.z}, 0.1f + 0.05f * row.radius, 4, 6, uint8_t(i));
  }
  m.subs.push_back(ToSubMesh(s, 0, 0xFFFFFFFFu, true));
  for (const AnimRow& clip : row.animations) {
    m.animations.push_back(SampleAnimation(rig, clip, [&](float, float u, Pose& pose) {
      const float a = clip.loops ? 0.4f * Wave(u) : 0.6f * Bump(u);
      for (size_t b = 1; b < pose.rotation.size(); ++b)
        pose.rotation[b] = Turn(pose.rotation[b], {1, 0, 0}, (b % 2 ? a : -a));
    }));
  }
  return m;
}

// Stacked boxes, one a part, each on the part before; the last part turns.
inline ArtModel RigidStandIn(const ModelRow& row) {
  ArtModel m;
  m.file = std::string(row.file);
  m.kind = FileKind::RigidParts;
  std::vector<ArtBone> parts;
  const float unit = row.radius / 2.2f;
  const bool centred = row.origin == Origin::Centre;
  for (int i = 0; i < row.subMeshes; ++i) {
    Shape s;
    const float half = unit * (0.9f - 0.6f * float(i) / float(row.subMeshes));
    const float h = unit * 0.8f / float(row.subMeshes);
    AddBox(s, {0, h, 0}, {half, h, half});
    m.subs.push_back(ToSubMesh(s, uint32_t(i), i == 0 ? 0xFFFFFFFFu : uint32_t(i - 1)));
    const Vector3 at = i == 0 ? Vector3{0, centred ? -unit : 0, 0} : Vector3{0, 2 * h, 0};
    parts.push_back({"Part" + std::to_string(i), i - 1, at, {}});
  }
  for (const AnimRow& clip : row.animations) {
    m.animations.push_back(SampleAnimation(parts, clip, [&](float, float u, Pose& pose) {
      const float a = clip.loops ? 2 * kPi * u : kPi * Bump(u);
      pose.rotation.back() = Turn(pose.rotation.back(), {0, 1, 0}, a);
    }));
  }
  return m;
}

// The tower's parts stand in bands whose tops answer its break levels: the visible parts of
// each level end at that level's box top.
struct TowerPart {
  int index;
  float bottom, top, half;  // half the width
};
inline std::vector<TowerPart> TowerBands() {
  std::vector<TowerPart> p;
  p.push_back({0, 0.25f, 6.5f, 7.5f});
  p.push_back({1, 6.5f, 10.5f, 6.8f});
  p.push_back({2, 6.5f, 10.5f, 6.0f});
  for (int i = 3; i <= 5; ++i) p.push_back({i, 10.5f, 18.5f, 6.4f - 0.4f * float(i - 3)});
  for (int i = 6; i <= 10; ++i) p.push_back({i, 18.5f, 25.0f, 5.6f - 0.3f * float(i - 6)});
  for (int i = 11; i <= 18; ++i)
    p.push_back({i, 25.0f, 25.0f + 7.0f * float(i - 10) / 8.0f, 4.6f - 0.4f * float(i - 11)});
  p.push_back({19, 0.25f, 14.0f, 8.0f});
  p.push_back({20, 0.0f, 0.25f, 8.0f});
  return p;
}

inline ArtModel TowerStandIn(const ModelRow& row) {
  ArtModel m;
  m.file = std::string(row.file);
  m.kind = FileKind::RigidParts;
  std::vector<ArtBone> parts;
  for (const TowerPart& t : TowerBands()) {
    Shape s;
    const float h = (t.top - t.bottom) / 2;
    if (t.index == 19) {  // four corner buttresses
      for (int c = 0; c < 4; ++c)
        AddBox(s, {(c & 1 ? 1 : -1) * 7.0f, t.bottom + h, (c & 2 ? 1 : -1) * 7.0f}, {1.0f, h, 1.0f});
    } else {
      AddBox(s, {0, t.bottom + h, 0}, {t.half, h, t.half});
    }
    m.subs.push_back(ToSubMesh(s, uint32_t(t.index)));
    parts.push_back({"Part" + std::to_string(t.index), -1, {0, 0, 0}, {}});
  }
  for (const AnimRow& clip : row.animations) {
    m.animations.push_back(SampleAnimation(parts, clip, [&](float, float u, Pose& pose) {
      if (clip.loops) return;
      for (size_t i = 0; i < pose.position.size(); ++i) pose.position[i].x = 0.15f * std::sin(40 * u) * Bump(u);
    }));
  }
  return m;
}

inline ArtModel StaticStandIn(const ModelRow& row) {
  ArtModel m;
  m.file = std::string(row.file);
  m.kind = FileKind::Static;
  Shape s;
  if (row.origin == Origin::Base) {
    const float h = row.radius * 0.4f, w = row.radius * 0.4f;
    AddBox(s, {0, h, 0}, {w, h, w});
  } else {
    AddSphere(s, {0, 0, 0}, row.radius, 6, 10);
  }
  m.subs.push_back(ToSubMesh(s));
  return m;
}

// Path sets (these are the real ones): the effect paths hold still, pulse, spin, gather and
// swirl; the menu window's path slides it in.
inline ArtModel BuildPathSet(const ModelRow& row) {
  ArtModel m;
  m.file = std::string(row.file);
  m.kind = FileKind::PathSet;
  for (int i = 0; i < row.bones; ++i) m.bones.push_back({"Path" + std::to_string(i), -1, {0, 0, 0}, {}});
  for (const AnimRow& clip : row.animations) {
    const std::string name(clip.name);
    m.animations.push_back(SampleAnimation(
        m.bones, clip,
        [&](float, float u, Pose& pose) {
          for (size_t i = 0; i < pose.position.size(); ++i) {
            const float phase = float(i) / float(pose.position.size());
            if (name == "Pulse") {
              const float s = 1 + 0.35f * Wave(u, phase);
              pose.scale[i] = {s, s, s};
            } else if (name == "Spin" || name == "Swirl" || name == "Gather") {
              const float a = 2 * kPi * (u + phase);
              const float r = name == "Gather" ? 3.0f * (1 - 0.5f * Bump(u)) : 2.0f;
              pose.position[i] = {r * std::cos(a), name == "Swirl" ? 0.5f * Wave(u, phase) : 0.0f, r * std::sin(a)};
              pose.rotation[i] = AxisAngle({0, 1, 0}, -a);
            } else if (name == "A") {
              // From off the left edge (the screen is two units wide) to the origin, easing
              // out; the path stands in for the widget's own position.
              const float e = Smooth(u);
              pose.position[i] = {-2.2f * (1 - e), 0, 0};
            }
          }
        },
        name == "A" ? 30.0f : 15.0f));
  }
  return m;
}

inline ArtModel PointsStandIn(const ModelRow& row) {
  ArtModel m;
  m.file = std::string(row.file);
  m.kind = FileKind::Points;
  // A body-sized cloud: golden-angle points on an upright ellipsoid.
  const int n = 200;
  for (int i = 0; i < n; ++i) {
    const float y = 1 - 2 * (float(i) + 0.5f) / float(n);
    const float r = std::sqrt(1 - y * y), a = 2.39996323f * float(i);
    m.points.push_back({0.8f * r * std::cos(a), row.radius * 0.9f * y, 0.8f * r * std::sin(a)});
  }
  return m;
}

inline ArtModel StandIn(const ModelRow& row) {
  switch (row.kind) {
    case FileKind::Skinned: return SkinnedStandIn(row, row.group == "Hand" ? HandRig() : ZorblinRig());
    case FileKind::RigidParts: return row.group == "Tower" ? TowerStandIn(row) : RigidStandIn(row);
    case FileKind::PathSet: return BuildPathSet(row);
    case FileKind::Points: return PointsStandIn(row);
    case FileKind::Static: break;
  }
  return StaticStandIn(row);
}

}  // namespace drevtools::art
