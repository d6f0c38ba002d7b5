#pragma once
// A node of a bone hierarchy: a bone of a skeleton or a sub-mesh of a rigid-part mesh. Its id
// is its place in the skeleton's table and the animation path that moves it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DREV/math/Matrix4.h"

namespace DREV {

class Animation;
class PoseSource;

class Bone {
 public:
  Bone() = default;
  Bone(Bone&&) noexcept = default;
  Bone& operator=(Bone&&) noexcept = default;

  // parts[id] = pose of path id x parent; then each child under parts[id].
  void PoseRigid(std::vector<Matrix4>& parts, const Matrix4& parent, PoseSource& pose) const;
  // bones[id] = bind x (rotation and position of path id x parent); children go under the
  // unbound matrix. A bone without a bind matrix is placed as if its bind were the identity.
  void PoseSkinned(std::vector<Matrix4>& bones, const Matrix4& parent, PoseSource& pose) const;
  // bones[id] = key matrix of path id x parent; children go under it.
  void PoseAtKey(uint32_t key, std::vector<Matrix4>& bones, const Animation& animation, const Matrix4& parent) const;

  int32_t ParentIndex = -1;
  int32_t ID = 0;
  uint32_t Flags = 0;
  std::vector<Bone*> Children;          // not owned
  std::unique_ptr<Matrix4> BindMatrix;  // null when the file has none
  std::string Name;
};

}  // namespace DREV
