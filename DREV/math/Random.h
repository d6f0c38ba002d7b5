#pragma once
// Random numbers and directions, all drawn from the one engine generator, so a seed fixes
// every random value of a run.
#include <cstdint>

#include "DREV/math/Vector3.h"

namespace DREV {

// Seeds the engine generator; the engine does this once at start-up.
void SeedRandom(uint32_t seed);
// An integer between the two bounds, both included, in either order.
int RandInt(int lo, int hi);
// A float between the two bounds, both included, in either order.
float RandFloat(float a, float b);
// A direction uniform on the unit sphere.
Vector3 RandUnitVector();
// The same distribution as RandUnitVector, its angle drawn through RandFloat.
Vector3 RandDirection();
// A unit direction within about spread radians of direction.
Vector3 RandDirectionInCone(const Vector3& direction, float spread);
// A unit direction whose offset from direction lies between min and max radians.
Vector3 RandDirectionInConeRange(const Vector3& direction, float min, float max);

}  // namespace DREV
