#pragma once
// Animation keys made in one line for the animation tests.
#include "graphics/model/Animation.h"

namespace drevtest {

inline DREV::AnimationKey Key(float t, DREV::Vector3 p, DREV::Quat r = {}, DREV::Vector3 s = {1, 1, 1}) {
  DREV::AnimationKey k;
  k.Time = t;
  k.Position = p;
  k.Rotation = r;
  k.Scale = s;
  return k;
}

}  // namespace drevtest
