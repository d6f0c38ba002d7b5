/*
 * Pins the numbers of two type codes: 100 for unsigned, 101 for signed.
 */
#include <gtest/gtest.h>

#include "DREV/base/TypeCode.h"

TEST(TypeCode, SignedAndUnsignedKeepTheirNumbers) {
  EXPECT_EQ(DREV::TYPE_UINT, 100);
  EXPECT_EQ(DREV::TYPE_INT, 101);
}
