#pragma once
// The base Zorblin behaviour, which kinds 0 and 1 use and every kind builds on, and the jump
// the behaviours, "Hop" and the squads share.
#include <string>

#include "DREV/math/Vector3.h"
#include "game/core/Behaviors.h"

namespace DREV {

class BaseZorblin;

// Impulse forward x direction + (0, up, 0), spun by spin; the Zorblin goes airborne (state 4).
void ZorblinJump(BaseZorblin& zorblin, const Vector3& direction, float forward, float up, float spin);
// Plays the named animation of the Zorblin's model; a name the model lacks is reported once.
void PlayZorblinAnimation(BaseZorblin& zorblin, const std::string& name, bool loop);
// The model's animation runs or pauses.
void SetZorblinAnimationActive(BaseZorblin& zorblin, bool active);
// The Zorblin's heading, horizontal or not, as a unit vector.
Vector3 ZorblinHeading(const BaseZorblin& zorblin);
// Faces the tower (and steers toward it at speed 10), or a random horizontal direction.
void FaceTowerOrRandom(BaseZorblin& zorblin);

class BaseZorblinBehavior : public ZorblinBehavior {
 public:
  void Update(BaseZorblin& z) override;
  void Die(BaseZorblin& z) override;
  void Walk(BaseZorblin& z) override;
  void Attack(BaseZorblin& z) override;
  void Special(BaseZorblin& z) override;
  void Celebrate(BaseZorblin& z) override;
  void Climb(BaseZorblin& z) override;
  void ApproachTower(BaseZorblin& z) override;
  bool IsNearGround(BaseZorblin& z) override;
  void Land(BaseZorblin& z) override;
  void Spawn(BaseZorblin& z) override;
  void OnStateChange(BaseZorblin& z, int newState) override;

 protected:
  // The death effect, sound and phrase (not for a death without effect).
  void DeathEffect(BaseZorblin& z);
};

// The one base instance (kinds 0, 8 and 11 fall back to it).
BaseZorblinBehavior& BaseBehavior();

}  // namespace DREV
