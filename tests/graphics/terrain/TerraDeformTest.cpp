// The deformer: crater heights over time and their return to the rest heights, the seventeenth
// crater, permanent brushes, flattening, decals and their fade, and the refused values.
#include <gtest/gtest.h>

#include <cmath>

#include "TerrainFixture.h"

namespace {

using DREV::TerraDeform;
using drevtest::TerrainTest;

TEST_F(TerrainTest, CraterRipplesAndReturnsToTheRestHeights) {
  MakeFlat(33, 10);
  TerraDeform* d = terrain->GetDeformer();
  ASSERT_TRUE(d->AddCrater(16, 10, 16, 8, 2, 1));
  // At the centre the offset is -(1 - t) a cos(-g pi) with g = 4 t: 1.5, -1, 0.5, then 0.
  const float centre[] = {11.5f, 9.0f, 10.5f, 10.0f};
  // With amplitude 2 and duration 1 the first step gives t = 0.25 and g = 1, so -(0.75) * 2 *
  // cos(-pi) = 1.5 and the height is 11.5. The fourth step reaches t = 1, which ends the crater.
  for (float expected : centre) {
    d->Update(0.25f);
    EXPECT_NEAR(map->Vertex(16, 16).y, expected, 1e-4);
  }
  EXPECT_EQ(d->Crater(0).active, 0);
  // The whole map is compared, so ground left displaced away from the centre fails here too.
  for (const DREV::TerrainVertex& v : map->Vertices()) ASSERT_FLOAT_EQ(v.y, 10.0f);
  EXPECT_NEAR(map->Vertex(16, 16).ny, 1.0f, 1e-6) << "normals follow the ground back";
}

TEST_F(TerrainTest, CraterOffsetsStayInsideTheRippleFront) {
  MakeFlat(65, 10);
  TerraDeform* d = terrain->GetDeformer();
  ASSERT_TRUE(d->AddCrater(32, 10, 32, 12, 3, 2));
  d->Update(0.5f);  // t = 0.25: the front at 6 + 1.5 = 7.5 cells
  int moved = 0;
  for (int r = 0; r < 65; ++r)
    for (int c = 0; c < 65; ++c) {
      const float dist = std::hypot(float(c - 32), float(r - 32));
      if (dist > 7.5f) {
        ASSERT_FLOAT_EQ(map->Vertex(c, r).y, 10.0f) << c << "," << r;
      } else if (map->Vertex(c, r).y != 10.0f) {
        ++moved;
      }
    }
  // A disc of radius 7.5 holds about 177 vertices and the ripple may cross zero at some of them,
  // hence the loose bound. Without it the test would pass if the crater moved nothing.
  EXPECT_GT(moved, 100);
}

TEST_F(TerrainTest, SeventeenthCraterReplacesTheOneNearestItsEnd) {
  MakeFlat(65, 10);
  TerraDeform* d = terrain->GetDeformer();
  // Fills all the slots. Crater 5 has a duration of 0.5 against 9 for the others, so it has the
  // least time left although it is neither the first nor the last added.
  for (int i = 0; i < TerraDeform::kCraters; ++i)
    ASSERT_TRUE(d->AddCrater(8 + 3 * float(i), 10, 20, 4, 1, i == 5 ? 0.5f : 9.0f));
  d->Update(0.25f);
  ASSERT_NE(map->Vertex(23, 20).y, 10.0f) << "crater 5 at x 23 has moved the ground";
  // Row 50 is 30 rows away from row 20 and the radius is 4, so the new crater itself cannot be
  // what changes the height at (23, 20).
  ASSERT_TRUE(d->AddCrater(40, 10, 50, 4, 1, 3));
  EXPECT_FLOAT_EQ(d->Crater(5).x, 40.0f);
  EXPECT_FLOAT_EQ(map->Vertex(23, 20).y, 10.0f) << "its ground is restored first";
}

TEST_F(TerrainTest, BrushesArePermanentAndResetKeepsThem) {
  MakeFlat(33, 10);
  TerraDeform* d = terrain->GetDeformer();
  // Two equal strokes add up, 10 to 20 to 30, and the rest height moves with them. Reset goes back
  // to the rest heights, so it leaves the strokes in place.
  d->Deform(4, 16, 10, 16, 2, 3, 0);
  d->Deform(4, 16, 10, 16, 2, 3, 0);
  EXPECT_FLOAT_EQ(map->Vertex(16, 16).y, 30.0f);
  EXPECT_FLOAT_EQ(d->RestHeight(16, 16), 30.0f);
  d->Reset();
  EXPECT_FLOAT_EQ(map->Vertex(16, 16).y, 30.0f);
  // The mound adds its radius to the ground, 10 + 3 = 13. A dig reaches down to y - ri: 20 - 3 =
  // 17 stays above the ground and changes nothing, while 11 - 3 = 8 cuts into it.
  struct Case {
    const char* what;
    int kind;
    float y, ri, ro, amount;
    float centre;
  } cases[] = {{"mound", 0, 0, 3, 3, 0, 13.0f},
               {"dig above the ground", 1, 20, 3, 3, 0, 10.0f},
               {"dig into the ground", 1, 11, 3, 3, 0, 8.0f},
               {"unknown kind", 3, 0, 3, 3, 0, 10.0f},
               {"flatten to the amount", 6, 0, 3, 12, 4, 4.0f}};
  for (const Case& k : cases) {
    // MakeFlat points map and terrain at a new level, so the deformer is fetched again through
    // terrain; d still belongs to the first level.
    MakeFlat(33, 10);
    terrain->GetDeformer()->Deform(k.kind, 16, k.y, 16, k.ri, k.ro, k.amount);
    EXPECT_NEAR(map->Vertex(16, 16).y, k.centre, 1e-4) << k.what;
    EXPECT_NEAR(terrain->GetDeformer()->RestHeight(16, 16), k.centre, 1e-4) << k.what;
  }
  MakeFlat(33, 10);
  terrain->GetDeformer()->Deform(4, -5, 0, 16, 2, 3, 0);  // off the map
  for (const DREV::TerrainVertex& v : map->Vertices()) ASSERT_FLOAT_EQ(v.y, 10.0f);
}

TEST_F(TerrainTest, FlattenSetsTheCentreToBaseHeightAndNeverOvershoots) {
  // A slope y = x: flattening toward BaseHeight 5 at (16, 16).
  MakeLevel(33, 33, [](unsigned x, unsigned) { return uint8_t(x); });
  map->BaseHeight = 5;
  map->FlattenAt({16, 0, 16});
  // This 7 x 7 block must be exactly flat; the ground around it may be anywhere between old height
  // and BaseHeight.
  for (int r = 13; r <= 19; ++r)
    for (int c = 13; c <= 19; ++c) EXPECT_FLOAT_EQ(map->Vertex(c, r).y, 5.0f) << c << "," << r;
  for (int r = 0; r < 33; ++r)
    for (int c = 0; c < 33; ++c) {
      // The old height equals the column. Column 2 may only rise, from 2 toward 5, and column 20
      // may only sink, from 20 toward 5, so min and max cover both directions.
      const float y = map->Vertex(c, r).y, before = float(c);
      // Every height lies between where it was and BaseHeight.
      EXPECT_LE(y, std::max(before, 5.0f) + 1e-4f) << c << "," << r;
      EXPECT_GE(y, std::min(before, 5.0f) - 1e-4f) << c << "," << r;
    }
}

TEST_F(TerrainTest, DecalsFadeAndFollowTheGround) {
  MakeFlat(33, 10, 2.0f);
  TerraDeform* d = terrain->GetDeformer();
  ASSERT_TRUE(d->AddDecal(20, 10, 20, 4, 1, 2));
  const DREV::TerrainDecal& decal = d->Decal(0);
  ASSERT_TRUE(decal.InUse());
  EXPECT_NE(decal.vertexBuffer, nullptr);
  // With a tile scale of 2, x = 20 is column 10. Six columns by six rows give 36 vertices, and 5 x
  // 5 cells of two triangles give 50.
  EXPECT_EQ(decal.vertexCount, 36u);  // columns and rows 8..13
  EXPECT_EQ(decal.triangleCount, 50u);
  EXPECT_FLOAT_EQ(decal.vertices.front().u, 0.0f);  // (8 * 2 - 16) / 8
  EXPECT_FLOAT_EQ(decal.vertices.back().u, 1.25f);  // (13 * 2 - 16) / 8
  d->Update(1.0f);
  EXPECT_FLOAT_EQ(decal.Alpha(), 0.5f);
  ASSERT_TRUE(d->AddCrater(20, 10, 20, 6, 3, 4));
  d->Update(0.5f);
  // Vertex 14 is row 2, column 2 of the 6 x 6 patch (2 * 6 + 2), which is map vertex (10, 10), the
  // centre of both decal and crater.
  EXPECT_FLOAT_EQ(decal.vertices[14].y, map->Vertex(10, 10).y) << "the decal lies on the crater";
  EXPECT_NE(decal.vertices[14].y, 10.0f);
  // The steps add up to 1 + 0.5 + 0.5 = 2, exactly the lifetime, so reaching it is enough to free
  // the slot.
  d->Update(0.5f);
  EXPECT_FALSE(decal.InUse()) << "gone after its lifetime";
  EXPECT_EQ(decal.vertexBuffer, nullptr);
}

TEST_F(TerrainTest, RefusedCratersAndDecalsAreLogged) {
  MakeFlat(33, 10);
  TerraDeform* d = terrain->GetDeformer();
  // NaN compares false with everything, so a plain test for values at or below zero would let it
  // through; duration and position are both tried.
  struct Crater {
    float radius, duration;
    float x;
  } craters[] = {{0, 1, 16}, {4, 0, 16}, {-1, 1, 16}, {4, NAN, 16}, {4, 1, NAN}};
  for (const Crater& k : craters) {
    EXPECT_FALSE(d->AddCrater(k.x, 10, 16, k.radius, 1, k.duration)) << k.radius << " " << k.duration << " " << k.x;
    EXPECT_TRUE(drevtest::Logged("a crater needs a positive radius and duration"));
  }
  // The valid textures are 0 to 2, so -1 and 3 are the first values outside on either side.
  for (int texture : {-1, 3, 99}) {
    EXPECT_FALSE(d->AddDecal(16, 10, 16, 4, texture, 2));
    EXPECT_TRUE(drevtest::Logged("decal texture " + std::to_string(texture) + " does not exist"));
  }
  EXPECT_FALSE(d->AddDecal(-50, 10, -50, 4, 0, 2)) << "an empty rectangle off the map";
  EXPECT_FALSE(d->AddDecal(16, 10, 16, 0, 0, 2));
  for (int i = 0; i < TerraDeform::kDecals; ++i) EXPECT_FALSE(d->Decal(i).InUse());
  EXPECT_TRUE(d->AddCrater(1e30f, 10, -1e30f, 4, 1, 1)) << "far off the map: taken, and it touches nothing";
  d->Update(0.1f);
  for (const DREV::TerrainVertex& v : map->Vertices()) ASSERT_FLOAT_EQ(v.y, 10.0f);
}

TEST_F(TerrainTest, HeightMapForwardsToTheDeformer) {
  MakeFlat(33, 10);
  map->AddCrater({16, 10, 16}, DREV::CraterValues{4, 1, 1});
  EXPECT_EQ(terrain->GetDeformer()->Crater(0).active, 1);
  map->AddDecal({16, 10, 16}, DREV::DecalValues{3, 2, 5});
  EXPECT_EQ(terrain->GetDeformer()->Decal(0).texture, 2);
  // No Update has run since the crater was added, so the ground is still at 10 and the stroke
  // gives exactly 20.
  map->DeformTerrain(4, 16, 10, 16, 1, 1, 0);
  EXPECT_FLOAT_EQ(map->Vertex(16, 16).y, 20.0f);
}

}  // namespace
