#include <cmath>

#include <gtest/gtest.h>

#include "common/HeightMapFixture.h"
#include "game/core/Ground.h"

namespace {

// A ground a test sets by hand.
struct FixedGround : DREV::Ground {
  float GetHeight(float, float) const override { return 7; }
  float SampleHeight(float, float) const override { return 7; }
  bool FlattenAt(const DREV::Vector3&) override { return true; }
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

TEST(Ground, WithoutAMapNothingIsReshapedAndAKeptGroundAnswersNothing) {
  DREV::Ground::SetCurrent(nullptr);
  DREV::Ground* kept = nullptr;
  {
    drevtest::ActiveHeightMap level(33, 33, 2.0f, [](int, int) { return 5; });
    kept = DREV::Ground::Current();
    ASSERT_NE(kept, nullptr);
    // A map without its terrain has no deformer: heights answer, reshaping does not.
    EXPECT_FALSE(kept->AddCrater({10, 5, 10}, 4, 1, 1));
    EXPECT_FALSE(kept->AddDecal({10, 5, 10}, 4, 0, 1));
    EXPECT_FALSE(kept->FlattenAt({10, 5, 10}));
    EXPECT_FALSE(kept->Deform(1, {10, 5, 10}, 2, 4, 1));
    EXPECT_FALSE(kept->PaintInfoLayer({10, 0, 10}, 2, 4, 0));
    EXPECT_NEAR(kept->GetHeight(10, 10), 5.0f, 1e-4);
  }
  ASSERT_EQ(DREV::Ground::Current(), nullptr);
  // The level ended under a caller that kept its ground: every answer is the empty one.
  DREV::Vector3 hit;
  EXPECT_EQ(kept->GetHeight(10, 10), 0.0f);
  EXPECT_EQ(kept->SampleHeight(10, 10), 0.0f);
  EXPECT_EQ(kept->GetNormal(10, 10).y, 1.0f);
  EXPECT_FALSE(kept->IntersectRay({10, 50, 10}, {0, -1, 0}, hit));
  EXPECT_FALSE(kept->AddCrater({10, 5, 10}, 4, 1, 1));
  EXPECT_FALSE(kept->AddDecal({10, 5, 10}, 4, 0, 1));
  EXPECT_FALSE(kept->FlattenAt({10, 5, 10}));
  EXPECT_FALSE(kept->PaintInfoLayer({10, 0, 10}, 2, 4, 0));
  EXPECT_EQ(kept->GetWorldWidth(), 0.0f);
  EXPECT_EQ(kept->GetBaseHeight(), 0.0f);
}

TEST(Ground, NormalsAndRayHitsOfARamp) {
  DREV::Ground::SetCurrent(nullptr);
  // Rising 1 a unit along x (2 a column two units apart): the normal leans back at 45 degrees.
  drevtest::ActiveHeightMap level(33, 33, 2.0f, [](int c, int) { return 2 * c; });
  DREV::Ground* g = DREV::Ground::Current();
  const DREV::Vector3 n = g->GetNormal(31, 31);
  EXPECT_NEAR(n.Length(), 1.0f, 1e-4);
  EXPECT_NEAR(n.x, -std::sqrt(0.5f), 1e-3);
  EXPECT_NEAR(n.y, std::sqrt(0.5f), 1e-3);
  struct Ray {
    DREV::Vector3 origin, direction;
    bool hits;
    float x;  // where it meets the ramp
    const char* what;
  };
  const Ray rays[] = {
      {{20, 100, 30}, {0, -1, 0}, true, 20, "straight down"},
      // From x = 0 at height 40 down at 45 degrees: meets y = x at x = 20.
      {{0, 40, 30}, {1, -1, 0}, true, 20, "slanting onto the slope"},
      {{20, 100, 30}, {0, 1, 0}, false, 0, "looking up"},
      {{-10, 100, 30}, {-1, -1, 0}, false, 0, "away from the map"},
      {{20, -5, 30}, {0, -1, 0}, false, 0, "from under the ground"},
  };
  for (const Ray& r : rays) {
    DREV::Vector3 hit;
    ASSERT_EQ(g->IntersectRay(r.origin, r.direction, hit), r.hits) << r.what;
    if (!r.hits) continue;
    EXPECT_NEAR(hit.x, r.x, 1e-2) << r.what;
    EXPECT_NEAR(hit.y, g->GetHeight(hit.x, hit.z), 1e-2) << r.what;
  }
}

}  // namespace
