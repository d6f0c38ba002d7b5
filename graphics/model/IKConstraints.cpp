/*
 * Solves a pose on a cloned animation and hands the clone to the model's playback. The constraint
 * file comes through a cache that lives as long as the program, and its bone numbers are checked
 * before the clone is made, so the early returns have nothing to undo. Each step then poses the
 * clone in world space, measures how far one joint must turn, and writes that turn back into the
 * clone's keys, where the next step's pose picks it up.
 */
#include "graphics/model/IKConstraints.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "DREV/base/Files.h"
#include "DREV/base/Log.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/Matrix4.h"
#include "DREV/math/Quat.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"
#include "graphics/model/Animation.h"
#include "graphics/model/Mesh.h"
#include "graphics/model/Model.h"
#include "graphics/model/Skeleton.h"

namespace DREV {

namespace {

// Turns smaller than this are left alone.
constexpr float kMinTurn = 0.01f;
const char* const kResultName = "IKGenerated";

void LogIK(const std::string& why) { Log("IK: " + why, LOG_ERROR); }

// Holds a null pointer for a file that failed, so that a failure is remembered like a success.
std::map<std::string, std::unique_ptr<ConstraintInfo>>& Cache() {
  static std::map<std::string, std::unique_ptr<ConstraintInfo>> cache;
  return cache;
}

void SerializeConstraint(Stream& s, Constraint& c) {
  SerializeLeaf(s, "Priority", c.Priority);
  SerializeLeaf(s, "BoneIndex", c.BoneIndex);
  SerializeLeaf(s, "Type", c.Type);
  SerializeLeaf(s, "Angle", c.Angle);
  SerializeField(s, "Direction", c.Direction);
}

// Matrices here keep the translation in their fourth row, so a posed bone's world position is read
// from there.
Vector3 Translation(const Matrix4& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

// A zero vector stays zero instead of being divided by its length; the solver then sees an axis of
// length 0 for a free joint and skips it.
Vector3 Normalized(const Vector3& v) {
  const float l = v.Length();
  return l > 0 ? v * (1.0f / l) : Vector3{};
}

Quat FirstKeyRotation(const Animation& a, uint32_t path) {
  Quat r;
  Vector3 p, s;
  a.GetKey(path, 0, r, p, s);
  return r;
}

}  // namespace

void SerializeConstraintInfo(Stream& s, ConstraintInfo& info) {
  SerializeLeaf(s, "BaseAnimation", info.BaseAnimation);
  SerializeLeaf(s, "EndEffector", info.EndEffector);
  SerializeLeaf(s, "MaxNumIterations", info.MaxNumIterations);
  SerializeLeaf(s, "SpeedNode", info.SpeedNode);
  if (s.StartElement("list", "JointConstraints", false, 1, &info.JointConstraints)) {
    SerializeContainer(s, info.JointConstraints, "Constraint", false, 1,
                       [](Stream& st, Constraint& c) { SerializeConstraint(st, c); });
    s.EndElement("list", false);
  }
}

// On failure info may already be partly filled, so callers must not use it; CachedConstraintInfo
// throws it away.
bool LoadConstraintInfo(const std::string& fileName, ConstraintInfo& info) {
  if (!Exists(fileName)) {
    LogIK("no constraint file " + fileName);
    return false;
  }
  XMLLoader loader(fileName);
  bool read = false;
  if (loader.IsValid() && loader.StartElement("ConstraintInfo", nullptr, false, 1, &info)) {
    SerializeConstraintInfo(loader, info);
    loader.EndElement("ConstraintInfo", false);
    // Checked again after the fields, since the stream may turn invalid while they are being read.
    read = loader.IsValid();
  }
  loader.Close();
  if (!read) LogIK("constraint file " + fileName + " could not be read");
  return read;
}

// The pointer stays good while other files are added, because the map owns each info through its
// own allocation. ClearConstraintCache ends its life, so don't keep it across that call.
const ConstraintInfo* CachedConstraintInfo(const std::string& fileName) {
  auto& cache = Cache();
  auto it = cache.find(fileName);
  if (it == cache.end()) {
    auto info = std::make_unique<ConstraintInfo>();
    if (!LoadConstraintInfo(fileName, *info)) info.reset();
    it = cache.emplace(fileName, std::move(info)).first;
  }
  return it->second.get();
}

void ClearConstraintCache() { Cache().clear(); }

bool GenerateIKAnimation(const std::string& constraintFile, const Vector3& target, float angularSpeed, Cog* cog) {
  if (!cog) return false;
  auto* positional = static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL));
  auto* model = static_cast<Model*>(cog->GetComponent(COMP_MODEL));
  if (!positional || !model) return false;
  Mesh* mesh = model->GetMesh();
  const Skeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
  if (!skeleton) return false;
  const ConstraintInfo* info = CachedConstraintInfo(constraintFile);
  if (!info) return false;
  const size_t bones = skeleton->BoneTable.size();
  if (info->EndEffector < 0 || size_t(info->EndEffector) >= bones) {
    LogIK("end effector " + std::to_string(info->EndEffector) + " is not a bone of " + mesh->FileName);
    return false;
  }
  // The solver indexes the pose and the bone table with these numbers unchecked, and follows the
  // table entry to its parent, so an empty slot is refused as well as a number out of range.
  for (const Constraint& c : info->JointConstraints)
    if (c.BoneIndex < 0 || size_t(c.BoneIndex) >= bones || !skeleton->BoneTable[size_t(c.BoneIndex)]) {
      LogIK("joint " + std::to_string(c.BoneIndex) + " is not a bone of " + mesh->FileName);
      return false;
    }
  AnimationObj& playback = model->Animation;
  if (info->SpeedNode >= 0 && size_t(info->SpeedNode) >= bones) {
    LogIK("speed path " + std::to_string(info->SpeedNode) + " is not a bone of " + mesh->FileName);
    return false;
  }
  Animation* base = playback.FindAnimation(info->BaseAnimation);
  if (!base) {
    LogIK(mesh->FileName + " has no animation \"" + info->BaseAnimation + "\"");
    return false;
  }
  // The solver overwrites keys, so it works on a copy and the base animation keeps its own for the
  // next solve.
  Animation* clone = Animation::Clone(*base);
  clone->Name = kResultName;

  std::vector<Matrix4> pose(bones);
  // Starting the pose from the cog's own placement puts bone positions in the same world space as
  // target.
  const Matrix4 world =
      Matrix4::FromRotationScaleTranslation(positional->Position, positional->Orientation, model->Scale);
  auto Pose = [&] { Skeleton::PoseAtKey(skeleton->Roots, 0, pose, *clone, world); };
  // The cached info is shared between calls, so a copy is sorted. The stable sort keeps joints of
  // equal priority in file order.
  std::vector<Constraint> order = info->JointConstraints;
  std::stable_sort(order.begin(), order.end(),
                   [](const Constraint& a, const Constraint& b) { return a.Priority < b.Priority; });

  // With a count of 0 no joint turns and the plain copy is played. There is no early exit on
  // reaching the target; joints that are already in line are just skipped.
  for (int32_t pass = 0; pass < info->MaxNumIterations; ++pass) {
    for (const Constraint& c : order) {
      // Posed anew for each joint, because the turn given to the one before has moved the end
      // effector and perhaps this joint too.
      Pose();
      const Vector3 e = Translation(pose[size_t(info->EndEffector)]);
      const Vector3 j = Translation(pose[size_t(c.BoneIndex)]);
      // The rotation of the joint's parent frame in the world: the parent's turn first, then
      // each ancestor's, then the cog's (a * b turns by b first).
      Quat parentFrame;
      for (int32_t b = skeleton->BoneTable[size_t(c.BoneIndex)]->ParentIndex; b >= 0 && size_t(b) < bones;
           b = skeleton->BoneTable[size_t(b)] ? skeleton->BoneTable[size_t(b)]->ParentIndex : -1)
        parentFrame = FirstKeyRotation(*clone, uint32_t(b)) * parentFrame;
      parentFrame = positional->Orientation * parentFrame;

      Vector3 a, t, axis;
      if (c.Type == Constraint::kFree) {
        a = Normalized(e - j);
        t = Normalized(target - j);
        // The order of the operands sets the sense of the turn: swapping them negates the axis and
        // would swing the joint the other way.
        axis = Cross(t, a);
      } else if (c.Type == Constraint::kHinge) {
        const Vector3 d = Normalized(Quat::RotateVector(parentFrame, c.Direction));
        // Drops the part of the offset that runs along the hinge, which no turn about it can
        // change. With j at the origin, d = (0, 1, 0) and e = (3, 2, 4), the dot product is 2, ep
        // is (3, 0, 4) and a is (0.6, 0, 0.8).
        const Vector3 ep = e - d * Dot(d, e - j);
        const Vector3 tp = target - d * Dot(d, target - j);
        a = Normalized(ep - j);
        t = Normalized(tp - j);
        axis = Cross(t, a);
        // When a and t point in opposite directions their cross product vanishes, yet the hinge
        // itself still gives an axis for the half turn.
        if (axis.Length() == 0) axis = d;
      }
      // Rounding may take the cosine just outside -1..1.
      const float angle = std::acos(std::clamp(Dot(a, t), -1.0f, 1.0f));
      if (axis.Length() == 0 || std::fabs(angle) <= kMinTurn) continue;
      // The cross product of two unit vectors is as long as the sine of their angle, so it must be
      // scaled to 1 for q to be a unit quaternion.
      axis = Normalized(axis);
      const float s = std::sin(angle / 2);
      // The scalar part comes first. A quarter turn about z has a half angle of 45 degrees and
      // gives about (0.707, 0, 0, 0.707).
      const Quat q{std::cos(angle / 2), s * axis.x, s * axis.y, s * axis.z};
      const Quat r = FirstKeyRotation(*clone, uint32_t(c.BoneIndex));
      // The world turn q seen from the joint's own frame, after its own rotation.
      const Quat turned = parentFrame.Inverse() * q * parentFrame * r;
      // Every key gets the same rotation, so the joint holds its pose through the whole clip.
      // Bones beyond the clip's paths have no keys to change.
      if (size_t(c.BoneIndex) < clone->Paths.size())
        for (AnimationKey& k : clone->Paths[size_t(c.BoneIndex)].Keys) k.Rotation = turned;
    }
  }

  if (info->SpeedNode == -1)
    playback.PlayAnimation(clone, false);
  else
    playback.BlendTo(clone, uint32_t(info->SpeedNode), angularSpeed, false);
  // Gives up the reference that came with the clone; don't touch it after this.
  clone->Release();
  return true;
}

}  // namespace DREV
