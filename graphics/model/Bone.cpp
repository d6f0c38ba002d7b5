/*
 * Walks a bone tree depth first, turning each bone's local pose into a matrix under its parent and
 * passing that matrix down to the children. The caller sizes the matrix list beforehand, and a
 * bone writes only the entry its id names.
 */
#include "graphics/model/Bone.h"

#include "graphics/model/Animation.h"
#include "graphics/model/PoseSource.h"

namespace DREV {

// A bone whose id lies outside the caller's matrices is left out with its children, so a bad
// table never writes past the list.
void Bone::PoseRigid(std::vector<Matrix4>& parts, const Matrix4& parent, PoseSource& pose) const {
  if (ID < 0 || size_t(ID) >= parts.size()) return;
  Quat r;
  Vector3 p, s{1, 1, 1};
  pose.SamplePath(uint32_t(ID), r, p, s);
  parts[size_t(ID)] = Matrix4::FromRotationScale3Translation(r, s, p) * parent;
  // A copy, so nothing the children write to the list can change the matrix they are placed under.
  const Matrix4 placed = parts[size_t(ID)];
  for (const Bone* child : Children) child->PoseRigid(parts, placed, pose);
}

void Bone::PoseSkinned(std::vector<Matrix4>& bones, const Matrix4& parent, PoseSource& pose) const {
  if (ID < 0 || size_t(ID) >= bones.size()) return;
  Quat r;
  Vector3 p, s{1, 1, 1};
  pose.SamplePath(uint32_t(ID), r, p, s);
  // The sampled scale is dropped here: only rotation and position reach a skinned bone and its
  // children.
  const Matrix4 placed = Matrix4::FromRotationTranslation(p, r) * parent;
  bones[size_t(ID)] = BindMatrix ? *BindMatrix * placed : placed;
  for (const Bone* child : Children) child->PoseSkinned(bones, placed, pose);
}

void Bone::PoseAtKey(uint32_t key, std::vector<Matrix4>& bones, const Animation& animation,
                     const Matrix4& parent) const {
  if (ID < 0 || size_t(ID) >= bones.size()) return;
  const Matrix4 placed = animation.GetKeyMatrix(uint32_t(ID), key) * parent;
  bones[size_t(ID)] = placed;
  for (const Bone* child : Children) child->PoseAtKey(key, bones, animation, placed);
}

}  // namespace DREV
