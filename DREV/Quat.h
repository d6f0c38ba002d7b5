#pragma once
// A rotation quaternion, stored w first.
namespace DREV {

struct Quat {
  float w = 1, x = 0, y = 0, z = 0;
};

}  // namespace DREV
