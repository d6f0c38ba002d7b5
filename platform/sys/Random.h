#pragma once
// Stands in for the C runtime's rand/srand as the engine used them: a 15-bit linear
// congruential generator (x * 214013 + 2531011, bits 16..30), so sequences match for a seed.
#include <cstdint>

namespace plat {

constexpr int kRandMax = 32767;

// Seeds the one engine generator.
void SeedRandom(uint32_t seed);
// Next value in 0..kRandMax.
int Random15();

}  // namespace plat
