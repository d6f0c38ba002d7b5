#include <gtest/gtest.h>

#include "common/HeightMapFixture.h"
#include "game/core/Ground.h"

namespace {

// A ground a test sets by hand.
struct FixedGround : DREV::Ground {
  float GetHeight(float, float) const override { return 7; }
  float SampleHeight(float, float) const override { return 7; }
  void FlattenAt(const DREV::Vector3&) override {}
  float GetBaseHeight() const override { return 7; }
  float GetWorldWidth() const override { return 1; }
  float GetWorldDepth() const override { return 1; }
};

TEST(Ground, TheActiveHeightMapIsTheLevelsGround) {
  DREV::Ground::SetCurrent(nullptr);
  EXPECT_EQ(DREV::Ground::Current(), nullptr) << "no map, no ground";
  {
    // 33 x 33 vertices two units apart: a ramp rising by 2 a column.
    drevtest::ActiveHeightMap level(33, 33, 2.0f, [](int c, int) { return 2 * c; });
    DREV::Ground* g = DREV::Ground::Current();
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->GetWorldWidth(), 64.0f);
    EXPECT_FLOAT_EQ(g->GetWorldDepth(), 64.0f);
    EXPECT_NEAR(g->GetHeight(10.0f, 30.0f), 10.0f, 1e-3);     // column 5
    EXPECT_NEAR(g->SampleHeight(11.0f, 30.0f), 11.0f, 1e-3);  // halfway to column 6
    EXPECT_FLOAT_EQ(g->GetBaseHeight(), level.map.BaseHeight);
    FixedGround fixed;
    DREV::Ground::SetCurrent(&fixed);
    EXPECT_EQ(DREV::Ground::Current(), &fixed) << "a ground set by hand comes first";
    DREV::Ground::SetCurrent(nullptr);
  }
  EXPECT_EQ(DREV::Ground::Current(), nullptr) << "the map is gone";
}

}  // namespace
