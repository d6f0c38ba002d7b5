#pragma once
// What posing and snapshots ask of a playing animation: the current pose of one path. The
// animation object answers it; tests answer it with fixed poses.
#include <cstdint>

#include "DREV/math/Quat.h"
#include "DREV/math/Vector3.h"

namespace DREV {

class PoseSource {
 public:
  virtual ~PoseSource() = default;
  // Rotation, position and scale of a path now; may advance the source's per-path cursor.
  virtual void SamplePath(uint32_t path, Quat& rotation, Vector3& position, Vector3& scale) = 0;
};

}  // namespace DREV
