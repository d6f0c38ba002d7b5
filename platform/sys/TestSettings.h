#pragma once
// Settings that test runs give the program through the environment, read at start-up, so that
// whole-program runs repeat exactly; the shipped game sets none of them and runs on real time
// with a clock seed.
//   DREV_RANDOM_SEED   the random generator's seed (a decimal number)
//   DREV_FIXED_STEP_MS every turn advances every clock by this many milliseconds (a number > 0)
// A value that is not a number of that kind counts as unset.
#include <cstdint>

namespace plat {

// The seed DREV_RANDOM_SEED gives; false when it is unset or not a number.
bool TestRandomSeed(uint32_t* seed);
// The step in seconds DREV_FIXED_STEP_MS gives; false when it is unset, not a number or not > 0.
bool TestFixedStep(double* seconds);

}  // namespace plat
