#pragma once
// A point or direction; a row vector multiplied on the left of a matrix.
namespace DREV {

struct Vector3 {
  float x = 0, y = 0, z = 0;
};

}  // namespace DREV
