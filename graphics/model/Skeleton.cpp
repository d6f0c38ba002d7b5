/*
 * Keeps a bone hierarchy as one array of bone records plus pointers into it: a table indexed by
 * bone id and a list of roots that callers hand to the pose functions. The table must be filled
 * before the bones are linked, because linking reads nothing but the table.
 */
#include "graphics/model/Skeleton.h"

#include "DREV/base/Files.h"
#include "graphics/model/DMLoader.h"

namespace DREV {

bool Skeleton::Load(std::string fileName) {
  if (!fileName.empty() && fileName[0] != '/') fileName = GetWorkingFolder() + fileName;
  Skeleton* self = this;
  return DMLoader::LoadSkeleton(self, fileName);
}

void Skeleton::FillBoneTable() {
  // Entries with no bone record stay null: a count of 5 with 3 records gives three pointers and
  // two nulls. The pointers aim into Bones, so growing that vector afterwards would leave them
  // dangling.
  BoneTable.assign(BoneCount, nullptr);
  for (size_t i = 0; i < BoneTable.size() && i < Bones.size(); ++i) BoneTable[i] = &Bones[i];
}

void Skeleton::LinkBones() {
  Roots.clear();
  // Emptying the child lists first lets the links be rebuilt without adding a child twice.
  for (Bone* b : BoneTable)
    if (b) b->Children.clear();
  for (Bone* b : BoneTable) {
    if (!b) continue;
    if (b->ParentIndex == -1) {
      Roots.push_back(b);
    } else if (b->ParentIndex >= 0 && size_t(b->ParentIndex) < BoneTable.size() && BoneTable[size_t(b->ParentIndex)]) {
      BoneTable[size_t(b->ParentIndex)]->Children.push_back(b);
    }
  }
}

void Skeleton::Clear() {
  Roots.clear();
  BoneTable.clear();
  Bones.clear();
  BoneCount = 0;
}

void Skeleton::PoseRigidRoots(const std::vector<Bone*>& roots, const Matrix4& world, std::vector<Matrix4>& parts,
                              PoseSource& pose) {
  for (const Bone* b : roots) b->PoseRigid(parts, world, pose);
}

void Skeleton::PoseSkinnedRoots(const std::vector<Bone*>& roots, const Matrix4& root, std::vector<Matrix4>& bones,
                                PoseSource& pose) {
  for (const Bone* b : roots) b->PoseSkinned(bones, root, pose);
}

void Skeleton::PoseAtKey(const std::vector<Bone*>& roots, uint32_t key, std::vector<Matrix4>& bones,
                         const Animation& animation, const Matrix4& root) {
  for (const Bone* b : roots) b->PoseAtKey(key, bones, animation, root);
}

}  // namespace DREV
