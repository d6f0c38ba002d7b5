// The test settings the program reads from its environment at start-up.
#include <stdlib.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/sys/TestSettings.h"

namespace {

// Sets (or, for null, unsets) a variable for one case.
void Put(const char* name, const char* value) {
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace

// The whole text must be decimal digits. 4294967295 is the largest value that fits; one more is
// refused and does not wrap round to 0.
TEST(TestSettings, SeedIsADecimalNumberOfThirtyTwoBits) {
  struct Case {
    const char* value;
    bool set;
    uint32_t seed;
  } cases[] = {{nullptr, false, 0},
               {"", false, 0},
               {"42", true, 42},
               {"0", true, 0},
               {"4294967295", true, 4294967295u},
               {"4294967296", false, 0},
               {"-1", false, 0},
               {"12abc", false, 0},
               {"0x10", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    Put("DREV_RANDOM_SEED", c.value);
    // No row yields 7, so finding it afterwards proves that a refused text leaves the output
    // untouched.
    uint32_t seed = 7;
    EXPECT_EQ(plat::TestRandomSeed(&seed), c.set);
    EXPECT_EQ(seed, c.set ? c.seed : 7u);
  }
  // The environment belongs to the whole process, so the last value must not reach later tests.
  unsetenv("DREV_RANDOM_SEED");
}

// Fractions are allowed and the result is in seconds: 12.5 gives 0.0125. Values that are not
// finite, zero, trailing letters and 60001 are refused.
TEST(TestSettings, StepIsAPositiveNumberOfMilliseconds) {
  struct Case {
    const char* value;
    bool set;
    double seconds;
  } cases[] = {{nullptr, false, 0}, {"16", true, 0.016}, {"12.5", true, 0.0125}, {"0", false, 0},   {"-5", false, 0},
               {"nan", false, 0},   {"inf", false, 0},   {"60001", false, 0},    {"10ms", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    Put("DREV_FIXED_STEP_MS", c.value);
    // An accepted step is positive, so -1 can remain only if nothing was written.
    double seconds = -1;
    EXPECT_EQ(plat::TestFixedStep(&seconds), c.set);
    if (c.set) {
      EXPECT_DOUBLE_EQ(seconds, c.seconds);
    } else {
      EXPECT_EQ(seconds, -1);
    }
  }
  unsetenv("DREV_FIXED_STEP_MS");
}
