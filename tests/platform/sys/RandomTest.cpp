/*
 * Checks exact values after one seed and the range of 10000 draws after another; each test seeds
 * first because the generator's state is shared.
 */
#include <gtest/gtest.h>

#include "platform/sys/Random.h"

// The classic runtime sequence for seed 1 starts 41, 18467, 6334.
TEST(Random15, MatchesTheClassicSequence) {
  plat::SeedRandom(1);
  EXPECT_EQ(plat::Random15(), 41);
  EXPECT_EQ(plat::Random15(), 18467);
  EXPECT_EQ(plat::Random15(), 6334);
}

TEST(Random15, StaysWithinFifteenBits) {
  plat::SeedRandom(12345);
  for (int i = 0; i < 10000; ++i) {
    int v = plat::Random15();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, plat::kRandMax);
  }
}
