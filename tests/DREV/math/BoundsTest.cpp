#include <gtest/gtest.h>

#include <vector>

#include "DREV/base/UnorderedErase.h"
#include "DREV/math/BoundingBox.h"
#include "DREV/math/OrientedBox.h"

using DREV::BoundingBox;
using DREV::OrientedBox;
using DREV::Plane;
using DREV::Vector3;

TEST(BoundsBox, SizeAndQuarterTurn) {
  BoundingBox box{{0, 0, 0}, {1, 2, 3}};
  EXPECT_EQ(box.GetSize(), (Vector3{1, 2, 3}));
  box.Rotate({0.7071f, 0, 0.7071f, 0});
  const float eps = 1e-3f;
  EXPECT_NEAR(box.min.x, -3, eps);
  EXPECT_NEAR(box.min.y, 0, eps);
  EXPECT_NEAR(box.min.z, 0, eps);
  EXPECT_NEAR(box.max.x, 0, eps);
  EXPECT_NEAR(box.max.y, 2, eps);
  EXPECT_NEAR(box.max.z, 1, eps);
}

TEST(BoundsOrientedBox, PlaneTests) {
  // A unit cube turned 45 degrees about y reaches sqrt(2)/2 along x.
  const float h = 0.70710678f;
  OrientedBox box{{0, 0, 0}, {{h, 0, -h}, {0, 1, 0}, {h, 0, h}}, {0.5f, 0.5f, 0.5f}};
  struct Case {
    Plane plane;
    bool straddles, behind;
  };
  const Case cases[] = {
      {{1, 0, 0, 0}, true, false},      {{1, 0, 0, -0.7f}, true, false},  // x = 0.7, just inside the reach 0.7071
      {{1, 0, 0, -0.72f}, false, true},                                   // x = 0.72: box wholly on the negative side
      {{1, 0, 0, 0.72f}, false, false},                                   // x = -0.72: box wholly on the positive side
      {{0, 1, 0, -0.5f}, true, true},                                     // touching from below counts for both
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OrientedBox::StraddlesPlane(box, c.plane), c.straddles) << c.plane.d;
    EXPECT_EQ(OrientedBox::IsBehindPlane(box, c.plane), c.behind) << c.plane.d;
  }
}

TEST(BoundsUnorderedErase, MovesTheLastEntryIntoTheGap) {
  int a = 1, b = 2, c = 3;
  std::vector<int*> v{&a, &b, &c};
  DREV::UnorderedEraseAt(v, 0);
  EXPECT_EQ(v, (std::vector<int*>{&c, &b}));
  DREV::UnorderedEraseAt(v, 1);  // the last only shrinks
  EXPECT_EQ(v, (std::vector<int*>{&c}));
  DREV::UnorderedEraseAt(v, v.size() + 4);  // past the end: nothing
  EXPECT_EQ(v.size(), 1u);
  DREV::UnorderedErase(v, v.begin());
  EXPECT_TRUE(v.empty());
  DREV::UnorderedEraseAt(v, 0);
  DREV::UnorderedErase(v, v.end());
  EXPECT_TRUE(v.empty());
}
