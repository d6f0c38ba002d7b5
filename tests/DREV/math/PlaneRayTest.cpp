/*
 * Checks planes in the form normal · p + d = 0 and the intersection of rays with them. The ray
 * cases share one ground plane, y = 0, and vary only the start and direction, including the limits
 * where the ray runs along the plane or meets it too far away for a float.
 */
#include <gtest/gtest.h>

#include "DREV/math/Plane.h"
#include "DREV/math/Ray.h"

using DREV::Plane;
using DREV::Ray;
using DREV::Vector3;

TEST(Plane, FromPointNormalPassesThroughThePoint) {
  Plane p = Plane::FromPointNormal({1, 2, 3}, {0, 0, 1});
  // d is minus the dot product of point and normal, here -(3 * 1).
  EXPECT_EQ(p.d, -3);
  EXPECT_FLOAT_EQ(p.Distance({5, 5, 3}), 0);
  EXPECT_FLOAT_EQ(p.Distance({0, 0, 5}), 2);
  Plane n = Plane{0, 3, 4, 10}.Normalized();
  EXPECT_FLOAT_EQ(n.Normal().Length(), 1);
  // Normalizing divides d by the normal's length as well: 10 / 5 = 2. Otherwise the plane would
  // move.
  EXPECT_FLOAT_EQ(n.d, 2);
}

TEST(Ray, IntersectRayPlaneCases) {
  const Plane ground{0, 1, 0, 0};
  struct Case {
    Ray ray;
    bool hits;
    Vector3 hit;
  };
  const Case cases[] = {
      {{{2, 10, 3}, {0, -1, 0}}, true, {2, 0, 3}},               // straight down
      {{{0, 4, 0}, {1, -2, 0}}, true, {2, 0, 0}},                // slanted
      {{{0, 4, 0}, {0, 1, 0}}, false, {}},                       // pointing away
      {{{0, 4, 0}, {1, 0, 0}}, false, {}},                       // parallel, off the plane
      {{{1, 0, 1}, {1, 0, 0}}, true, {1, 0, 1}},                 // lying in the plane
      {{{0, 1, 0}, {1, -0.000001f, 0}}, true, {1000000, 0, 0}},  // nearly parallel: far away
      {{{0, 1e30f, 0}, {1, -1e-30f, 0}}, false, {}},             // beyond any float
  };
  for (const Case& c : cases) {
    Vector3 hit{-7, -7, -7};
    EXPECT_EQ(DREV::IntersectRayPlane(c.ray, ground, &hit), c.hits);
    if (c.hits) {
      // The tolerance grows with the distance: at x = 1000000 it is about 1000, because a tiny
      // slope magnifies rounding.
      EXPECT_NEAR(hit.x, c.hit.x, 1e-3f * (1 + std::abs(c.hit.x)));
      EXPECT_NEAR(hit.y, c.hit.y, 1e-3f);
      EXPECT_NEAR(hit.z, c.hit.z, 1e-3f);
    }
    // A null hit pointer is allowed and must not change the answer.
    EXPECT_EQ(DREV::IntersectRayPlane(c.ray, ground, nullptr), c.hits);
  }
}
