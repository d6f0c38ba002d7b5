#include "platform/sys/Random.h"

#include <atomic>

namespace plat {

namespace {
std::atomic<uint32_t> gState{1};
}

void SeedRandom(uint32_t seed) { gState.store(seed, std::memory_order_relaxed); }

int Random15() {
  uint32_t s = gState.load(std::memory_order_relaxed);
  s = s * 214013u + 2531011u;
  gState.store(s, std::memory_order_relaxed);
  return static_cast<int>((s >> 16) & 0x7fff);
}

}  // namespace plat
