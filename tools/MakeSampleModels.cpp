// Writes the sample and helper models of the model components: the unit cube and sphere the
// debug bounds are drawn with, a multi-part static model, a rigid-part turret whose parts the
// file's own animations move (aimed by the IK constraints of Data/Constraints.xml), and a rigged
// walker: one skinned part of boxes and a sphere on eleven bones with inverse-rest bind
// matrices and two animations of different lengths.
// Usage: MakeSampleModels <data folder>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/DmfWriter.h"
#include "tools/ModelShapes.h"

namespace {

using namespace drevtools;

constexpr float kPi = 3.14159265f;

void SetRotation(DmfKey& k, const Vec3& axis, float angle) {
  k.rotation[0] = std::cos(angle / 2);
  for (int i = 0; i < 3; ++i) k.rotation[i + 1] = std::sin(angle / 2) * axis[size_t(i)];
}

DmfKey Key(float time, const Vec3& position, const Vec3& axis = {1, 0, 0}, float angle = 0) {
  DmfKey k;
  k.time = time;
  for (int i = 0; i < 3; ++i) k.position[i] = position[size_t(i)];
  SetRotation(k, axis, angle);
  return k;
}

// shapes give the bounds: the model as it stands at rest.
bool SaveMesh(const std::string& path, uint32_t kind, const std::vector<const Shape*>& shapes,
              const std::vector<DmfSubMesh>& subs, const std::vector<DmfAnimation>& animations = {},
              const std::vector<DmfBone>& bones = {}) {
  float radius, min[3], max[3];
  Bounds(shapes, radius, min, max);
  DmfWriter w;
  w.Mesh(radius, min, max, kind, subs);
  if (!bones.empty()) w.Skeleton(bones);
  if (kind == kDmfRigidParts || !animations.empty()) w.Animations(animations);
  return w.Save(path);
}

bool WriteUnitCube(const std::string& path) {
  Shape s;
  AddBox(s, {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  return SaveMesh(path, kDmfStatic, {&s}, {ToSubMesh(s)});
}

bool WriteUnitSphere(const std::string& path) {
  Shape s;
  AddSphere(s, {0, 0, 0}, 1.0f, 8, 12);
  return SaveMesh(path, kDmfStatic, {&s}, {ToSubMesh(s)});
}

// Three blocks in a row along x, of heights 1, 2 and 3, each its own sub-mesh.
bool WriteBlocks(const std::string& path) {
  Shape a, b, c;
  AddBox(a, {-1.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
  AddBox(b, {0, 1.0f, 0}, {0.5f, 1.0f, 0.5f});
  AddBox(c, {1.5f, 1.5f, 0}, {0.5f, 1.5f, 0.5f});
  return SaveMesh(path, kDmfStatic, {&a, &b, &c}, {ToSubMesh(a, 0), ToSubMesh(b, 1), ToSubMesh(c, 2)});
}

// The turret's parts: base, yaw ring, pitch head, five barrel segments along the forward axis
// (-z) and the muzzle tip. Each part is built about its own pivot; the keys place it on its parent.
struct Part {
  uint32_t parent;
  Vec3 offset;  // pivot in the parent's frame
  Vec3 centre, half;
};
const Part kTurret[9] = {
    {0xFFFFFFFFu, {0, 0, 0}, {0, 0.25f, 0}, {0.6f, 0.25f, 0.6f}},
    {0, {0, 0.5f, 0}, {0, 0.15f, 0}, {0.4f, 0.15f, 0.4f}},
    {1, {0, 0.55f, 0}, {0, 0, 0}, {0.3f, 0.25f, 0.35f}},
    {2, {0, 0, -0.35f}, {0, 0, -0.25f}, {0.08f, 0.08f, 0.25f}},
    {3, {0, 0, -0.5f}, {0, 0, -0.25f}, {0.08f, 0.08f, 0.25f}},
    {4, {0, 0, -0.5f}, {0, 0, -0.25f}, {0.07f, 0.07f, 0.25f}},
    {5, {0, 0, -0.5f}, {0, 0, -0.25f}, {0.07f, 0.07f, 0.25f}},
    {6, {0, 0, -0.5f}, {0, 0, -0.25f}, {0.06f, 0.06f, 0.25f}},
    {7, {0, 0, -0.5f}, {0, 0, -0.05f}, {0.1f, 0.1f, 0.05f}},
};

// "Inactive": the barrel lowered; "Activate": it rises to level in one second and turns a
// quarter; "Deactivate": back down.
bool WriteTurret(const std::string& path) {
  std::vector<Shape> shapes(9);
  std::vector<DmfSubMesh> subs;
  // The parts placed at rest, for the bounds.
  Shape placed;
  for (uint32_t i = 0; i < 9; ++i) {
    AddBox(shapes[i], kTurret[i].centre, kTurret[i].half);
    subs.push_back(ToSubMesh(shapes[i], i, kTurret[i].parent));
    Vec3 pivot{0, 0, 0};
    for (uint32_t b = i; b != 0xFFFFFFFFu; b = kTurret[b].parent)
      for (int k = 0; k < 3; ++k) pivot[size_t(k)] += kTurret[b].offset[size_t(k)];
    AddBox(placed, {pivot[0] + kTurret[i].centre[0], pivot[1] + kTurret[i].centre[1], pivot[2] + kTurret[i].centre[2]},
           kTurret[i].half);
  }
  const std::vector<const Shape*> all = {&placed};
  auto animation = [&](const std::string& name, float pitchFrom, float pitchTo, float yawTo) {
    DmfAnimation a;
    a.name = name;
    a.length = 1.0f;
    for (uint32_t i = 0; i < 9; ++i) {
      if (i == 1)
        a.paths.push_back({Key(0, kTurret[i].offset, {0, 1, 0}, 0), Key(1, kTurret[i].offset, {0, 1, 0}, yawTo)});
      else if (i == 2)
        a.paths.push_back(
            {Key(0, kTurret[i].offset, {1, 0, 0}, pitchFrom), Key(1, kTurret[i].offset, {1, 0, 0}, pitchTo)});
      else
        a.paths.push_back({Key(0, kTurret[i].offset)});
    }
    return a;
  };
  const float down = -0.4f;
  return SaveMesh(path, kDmfRigidParts, all, subs,
                  {animation("Inactive", down, down, 0), animation("Activate", 0, 0, kPi / 2),
                   animation("Deactivate", 0, down, 0)});
}

// The walker's bones: pelvis (root), chest, head, the arms and the legs in two parts each.
struct RigBone {
  uint32_t parent;
  Vec3 offset;  // rest position in the parent's frame
};
const RigBone kRig[11] = {
    {0xFFFFFFFFu, {0, 1.0f, 0}},  // 0 pelvis
    {0, {0, 0.2f, 0}},            // 1 chest (its pivot at the waist)
    {1, {0, 0.75f, 0}},           // 2 head (neck)
    {1, {-0.4f, 0.7f, 0}},        // 3 left upper arm (shoulder)
    {3, {0, -0.45f, 0}},          // 4 left forearm (elbow)
    {1, {0.4f, 0.7f, 0}},         // 5 right upper arm
    {5, {0, -0.45f, 0}},          // 6 right forearm
    {0, {-0.18f, -0.05f, 0}},     // 7 left thigh (hip)
    {7, {0, -0.45f, 0}},          // 8 left shin (knee)
    {0, {0.18f, -0.05f, 0}},      // 9 right thigh
    {9, {0, -0.45f, 0}},          // 10 right shin
};

Vec3 RestPosition(uint32_t bone) {
  Vec3 p{0, 0, 0};
  for (uint32_t b = bone; b != 0xFFFFFFFFu; b = kRig[b].parent)
    for (int i = 0; i < 3; ++i) p[size_t(i)] += kRig[b].offset[size_t(i)];
  return p;
}

// Rest keys for every bone at the given times, with some bones turned.
struct Turn {
  uint32_t bone;
  Vec3 axis;
  std::vector<float> angles;  // one a time
};
DmfAnimation RigAnimation(const std::string& name, const std::vector<float>& times, const std::vector<Turn>& turns) {
  DmfAnimation a;
  a.name = name;
  a.length = times.back();
  for (uint32_t b = 0; b < 11; ++b) {
    std::vector<DmfKey> keys;
    for (size_t t = 0; t < times.size(); ++t) {
      DmfKey k = Key(times[t], kRig[b].offset);
      for (const Turn& turn : turns)
        if (turn.bone == b) SetRotation(k, turn.axis, turn.angles[t]);
      keys.push_back(k);
    }
    a.paths.push_back(keys);
  }
  return a;
}

bool WriteWalker(const std::string& path) {
  Shape s;
  auto limb = [&](uint32_t bone, const Vec3& half) {
    // A part hanging below its pivot, from the pivot down to the next joint.
    const Vec3 p = RestPosition(bone);
    AddBox(s, {p[0], p[1] - half[1], p[2]}, half, uint8_t(bone));
  };
  AddBox(s, {0, 1.05f, 0}, {0.25f, 0.12f, 0.15f}, 0);
  AddBox(s, {0, 1.55f, 0}, {0.3f, 0.33f, 0.18f}, 1);
  AddSphere(s, {0, 2.2f, 0}, 0.22f, 6, 10, 2);
  limb(3, {0.08f, 0.225f, 0.08f});
  limb(4, {0.07f, 0.225f, 0.07f});
  limb(5, {0.08f, 0.225f, 0.08f});
  limb(6, {0.07f, 0.225f, 0.07f});
  limb(7, {0.09f, 0.225f, 0.09f});
  limb(8, {0.08f, 0.225f, 0.08f});
  limb(9, {0.09f, 0.225f, 0.09f});
  limb(10, {0.08f, 0.225f, 0.08f});
  std::vector<DmfBone> bones;
  for (uint32_t b = 0; b < 11; ++b) {
    DmfBone bone;
    bone.parent = kRig[b].parent;
    const Vec3 rest = RestPosition(b);
    // The inverse of the rest pose, which only moves.
    for (int i = 0; i < 3; ++i) bone.matrix[12 + i] = -rest[size_t(i)];
    bones.push_back(bone);
  }
  const float swing = kPi / 6;
  DmfAnimation walk = RigAnimation("Walk", {0, 0.25f, 0.5f, 0.75f, 1.0f},
                                   {{7, {1, 0, 0}, {0, swing, 0, -swing, 0}},
                                    {9, {1, 0, 0}, {0, -swing, 0, swing, 0}},
                                    {3, {1, 0, 0}, {0, -swing, 0, swing, 0}},
                                    {5, {1, 0, 0}, {0, swing, 0, -swing, 0}}});
  // The right arm rises out to the side, above the head, and back.
  DmfAnimation wave = RigAnimation("Wave", {0, 1.0f, 2.0f}, {{5, {0, 0, 1}, {0, -kPi * 0.8f, 0}}});
  return SaveMesh(path, kDmfSkinned, {&s}, {ToSubMesh(s, 0, 0xFFFFFFFFu, true)}, {walk, wave}, bones);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeSampleModels <data folder>\n");
    return 2;
  }
  const std::string models = std::string(argv[1]) + "/Models";
  std::error_code ec;
  std::filesystem::create_directories(models + "/Samples", ec);
  if (!WriteUnitCube(models + "/UnitCube.dmf") || !WriteUnitSphere(models + "/UnitSphere.dmf") ||
      !WriteBlocks(models + "/Samples/Blocks.dmf") || !WriteTurret(models + "/Samples/Turret.dmf") ||
      !WriteWalker(models + "/Samples/Walker.dmf")) {
    std::fprintf(stderr, "MakeSampleModels: cannot write into %s\n", models.c_str());
    return 1;
  }
  return 0;
}
