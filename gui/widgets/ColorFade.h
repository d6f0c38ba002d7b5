#pragma once
// A colour eased toward a target in a fixed number of equal steps, one step an update.
#include "DREV/math/Color.h"

namespace DREV {

struct ColorFade {
  Color current{1, 1, 1, 1};
  Color step{0, 0, 0, 0};

  // The steps are a tenth of the way from the colour as it is now.
  void Start(const Color& target) {
    step = Color{(target.r - current.r) * 0.1f, (target.g - current.g) * 0.1f, (target.b - current.b) * 0.1f,
                 (target.a - current.a) * 0.1f};
  }
  void Step() {
    current.r += step.r;
    current.g += step.g;
    current.b += step.b;
    current.a += step.a;
  }
};

}  // namespace DREV
