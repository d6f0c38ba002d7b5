#pragma once
// Speed and distance along a path that eases in and out: t in [0, 1] is the share of the
// journey's time, a the end of the ease-in and b the start of the ease-out.
namespace DREV {

// sin rising to 1 until a, 1 until b, cos falling to 0 at 1. t is brought into [0, 1].
float EaseSpeed(float t, float a, float b);
// The integral of EaseSpeed from 0 to t, normalised so that it rises from 0 to 1.
float EaseDistance(float t, float a, float b);

}  // namespace DREV
