#pragma once
// Conversions between the engine's matrices and the device layer's: both are row-major for
// row vectors with the translation in the last row, so the floats are copied as they lie.
#include <cstring>

#include "DREV/math/Matrix4.h"
#include "platform/gfx/GfxTypes.h"

namespace DREV {

inline plat::Mat4 ToDeviceMatrix(const Matrix4& m) {
  plat::Mat4 r;
  std::memcpy(r.m, m.m, sizeof r.m);
  return r;
}

inline Matrix4 FromDeviceMatrix(const plat::Mat4& m) {
  Matrix4 r;
  std::memcpy(r.m, m.m, sizeof r.m);
  return r;
}

}  // namespace DREV
