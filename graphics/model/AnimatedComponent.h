#pragma once
// What the graphics commands ask of a component that plays a model's animations ("CycleAnimations"
// and "GenIK"): the model components implement it beside Component.
#include <string>

#include "DREV/math/Vector3.h"

namespace DREV {

class AnimatedComponent {
 public:
  virtual ~AnimatedComponent() = default;
  // Plays the next animation of the model.
  virtual void CycleAnimation() = 0;
  // Builds an animation that reaches the target under the constraint file's limits.
  virtual void GenerateIKAnimation(const std::string& constraintFile, const Vector3& target, float value) = 0;
};

}  // namespace DREV
