#pragma once
// A bone hierarchy shared by file name through the "Skeletons" manager: the bones of a
// skinned model with their bind matrices, or the part skeleton a rigid-part mesh makes of its
// own sub-meshes (whose bones the mesh owns).
#include <cstdint>
#include <string>
#include <vector>

#include "DREV/asset/Asset.h"
#include "DREV/math/Matrix4.h"
#include "graphics/model/Bone.h"

namespace DREV {

class Animation;
class PoseSource;

class Skeleton : public Asset {
 public:
  Skeleton() = default;
  // The dmf skeleton of a file relative to the working folder; a bad file leaves it empty.
  bool Load(std::string fileName);
  Skeleton* AddRef() {
    Asset::AddRef();
    return this;
  }

  // Sizes the table to the bone count and points entry i at bone record i.
  void FillBoneTable();
  // Roots are the table's bones with parent -1; every other bone joins its parent's children,
  // in table order. Parents outside the table link nowhere (the loaders refuse them).
  void LinkBones();
  // Forgets every bone.
  void Clear();

  // Each root posed with parent world (rigid parts: path pose with scale).
  static void PoseRigidRoots(const std::vector<Bone*>& roots, const Matrix4& world, std::vector<Matrix4>& parts,
                             PoseSource& pose);
  // Each root skinned with parent root (bind x rotation and position).
  static void PoseSkinnedRoots(const std::vector<Bone*>& roots, const Matrix4& root, std::vector<Matrix4>& bones,
                               PoseSource& pose);
  // Each root placed at one key of an animation with parent root.
  static void PoseAtKey(const std::vector<Bone*>& roots, uint32_t key, std::vector<Matrix4>& bones,
                        const Animation& animation, const Matrix4& root);

  uint32_t BoneCount = 0;
  std::vector<Bone*> Roots;
  std::vector<Bone> Bones;       // empty for a part skeleton
  std::vector<Bone*> BoneTable;  // entry i is the bone with id i

 protected:
  ~Skeleton() override = default;
};

}  // namespace DREV
