#pragma once
// A homogeneous 4-vector, the row vector a full matrix product works on.
namespace DREV {

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  bool operator==(const Vector4&) const = default;
};

}  // namespace DREV
