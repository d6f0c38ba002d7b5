#include <gtest/gtest.h>

#include "DREV/TypeCode.h"

TEST(TypeCode, SignedAndUnsignedKeepTheirNumbers) {
  EXPECT_EQ(DREV::TYPE_UINT, 100);
  EXPECT_EQ(DREV::TYPE_INT, 101);
}
