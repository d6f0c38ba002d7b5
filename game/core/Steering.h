#pragma once
// The one steering operation of the walkers: turn a rigid body toward a point on the ground and
// push its velocity toward a walking speed, climbing or descending with the terrain.
#include "DREV/math/Vector3.h"

namespace DREV {

class Cog;

// The cog needs a PhysicsComp (without one only its orientation follows). dt is the game
// clock's frame delta, 0 while paused.
void MoveToward(Cog* cog, const Vector3& target, float speed, float dt);
// The same with the engine's game clock.
void MoveToward(Cog* cog, const Vector3& target, float speed);

}  // namespace DREV
