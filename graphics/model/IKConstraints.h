#pragma once
// A small inverse-kinematics solver: it bends the first key of a copy of a model's animation,
// joint by joint in priority order (cyclic coordinate descent), so that one bone, the end
// effector, points at a target in the world; then plays or blends to the result, "IKGenerated".
// Used to aim turrets and similar rigid-part models.
#include <cstdint>
#include <string>
#include <vector>

#include "DREV/math/Vector3.h"

namespace DREV {

class Cog;
class Stream;

// One joint that may turn (28 bytes in memory in the original layout).
struct Constraint {
  static constexpr int kFree = 0, kHinge = 1;
  int32_t Priority = 0;   // lower first
  int32_t BoneIndex = 0;  // the joint's bone id
  int32_t Type = kFree;   // free, or a hinge about Direction
  float Angle = 0;        // read, not used by the solver
  Vector3 Direction;      // the hinge axis in the joint's parent frame
};

struct ConstraintInfo {
  std::string BaseAnimation;
  int32_t EndEffector = 0;
  int32_t MaxNumIterations = 0;
  int32_t SpeedNode = -1;  // -1 plays the result at once; else the path whose turn times the blend
  std::vector<Constraint> JointConstraints;
};

// The "ConstraintInfo" element's fields in order.
void SerializeConstraintInfo(Stream& s, ConstraintInfo& info);
// Reads a constraint file into info; false (reported) when it cannot be opened or read.
bool LoadConstraintInfo(const std::string& fileName, ConstraintInfo& info);
// The constraint file as first read: each file is read once and kept. Null (reported once)
// when it cannot be read.
const ConstraintInfo* CachedConstraintInfo(const std::string& fileName);
// Forgets every kept constraint file.
void ClearConstraintCache();

// Aims the cog's Model at target: solves on a copy of the base animation's first key and
// plays it (or blends to it at angularSpeed radians a second). A missing skeleton, base
// animation or file, or a bone index outside the skeleton, is reported and changes nothing.
// True when the result plays.
bool GenerateIKAnimation(const std::string& constraintFile, const Vector3& target, float angularSpeed, Cog* cog);

}  // namespace DREV
