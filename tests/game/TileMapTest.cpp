// The tile grid: world and tile conversion, area checks, occupying, releasing and moving
// objects, seating on the ground, and the tiles along a segment.
#include "GameTestSupport.h"

using namespace DREV;
using namespace gametest;

namespace {

// The default level of these tests is ten by ten tiles of one unit with its low corner at (50,
// 50), so world x 53.6 lies 3.6 tiles in.
class TileMapTest : public GameFixture {};

// With a floor flag set, the axis gives the tile holding the point; without it, the nearest grid
// line. For 3.6 that is 3 or 4. Results are clamped to 0 and the side, and NaN gives 0.
TEST_F(TileMapTest, WorldToTileRoundsByTheFloorFlags) {
  Cog* level = MakeLevel();
  TileMap* map = MapOf(level);
  struct Case {
    Vector3 p;
    bool floorX, floorZ;
    TileCoord expect;
  } cases[] = {
      {{50.2f, 0, 59.9f}, true, true, {0, 9}},
      {{60.4f, 0, 50}, true, true, {10, 0}},  // clamped to the side, which is outside
      {{53.6f, 0, 55.4f}, false, false, {4, 5}},
      {{53.6f, 0, 55.4f}, true, true, {3, 5}},
      {{-1000, 0, 1e9f}, true, true, {0, 10}},
      {{NAN, 0, NAN}, true, true, {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(map->WorldToTile(c.p, c.floorX, c.floorZ), c.expect) << c.p.x << " " << c.p.z;
  }
  // The clamp can return the side itself, 10 here, so a caller must ask IsInside before using the
  // result as a tile.
  EXPECT_FALSE(map->IsInside(10, 0));
  EXPECT_TRUE(map->IsInside(9, 9));
  EXPECT_FALSE(map->IsInside(-1, 0));
}

TEST_F(TileMapTest, TileCentresRoundTripThroughWorldToTile) {
  Cog* level = MakeLevel(64, 32, {128, 0, 128});
  TileMap* map = MapOf(level);
  map->WorldTileScale = {4, 1, 4};
  // Steps of 7 reach column 63, the last one; steps of 5 end at row 30.
  for (int x = 0; x < 64; x += 7) {
    for (int z = 0; z < 32; z += 5) {
      Vector3 c = map->TileCentre(x, z);
      EXPECT_EQ(map->WorldToTile(c, true, true), TileCoord(x, z));
      EXPECT_FLOAT_EQ(c.y, 0.5f);
      // The grid-line form of an even object's corner point rounds back to the same line.
      EXPECT_EQ(map->WorldToTile(map->TileToWorld(x, z, false, false), false, false), TileCoord(x, z));
    }
  }
  // Column 64 is one past the last, and the answer is the zero vector rather than an extrapolated
  // centre.
  EXPECT_EQ(map->TileCentre(64, 0), Vector3(0, 0, 0));
}

TEST_F(TileMapTest, OutsideTheMapThereIsNoTileAndWritesChangeNothing) {
  Cog* level = MakeLevel();
  TileMap* map = MapOf(level);
  EXPECT_EQ(map->GetTile(10, 0), nullptr);
  EXPECT_EQ(map->GetTile(0, -1), nullptr);
  map->SetTile(-1, 0, 5, nullptr);
  map->SetTileHeight(10, 10, 7);
  // Had the write to x = -1 been clamped like a world point, its height 5 would show up here.
  EXPECT_EQ(map->GetTile(0, 0)->height, 0);
  Cog* block = MakeObject({50.5f, 0, 50.5f}, 1, 1);
  EXPECT_TRUE(TilesOf(block)->IsPlaced());
  // A point off the map does not answer tile (0, 0)'s occupant.
  EXPECT_EQ(map->GetOccupantAt({40, 0, 40}), nullptr);
  EXPECT_EQ(map->GetOccupantAt({50.5f, 0, 50.5f}), TilesOf(block));
}

// Covers a zero width, a zero depth and a side one above the limit. The refused map still exists
// as a component, but with no tiles, so lookups and area checks must cope with an empty grid.
TEST_F(TileMapTest, AnEmptyOrHugeMapIsRefusedWithAMessage) {
  for (auto [w, d] : {std::pair<uint32_t, uint32_t>{0, 10}, {10, 0}, {kMaxTileSide + 1, 4}}) {
    LogSpy log;
    Cog* level = MakeLevel(w, d);
    TileMap* map = MapOf(level);
    EXPECT_TRUE(map->GetTiles().empty());
    EXPECT_EQ(map->GetTile(0, 0), nullptr);
    EXPECT_FALSE(map->IsAreaFree(0, 0, 1, 1));
    EXPECT_EQ(log.CountContaining("is refused"), 1);
    // Removes the refused level so that the next size starts without it.
    CogManager::Instance().DestroyAll();
  }
}

TEST_F(TileMapTest, PlacementCentresOddSizesOnATileAndEvenOnesOnAGridLine) {
  MakeLevel();
  struct Case {
    int w, d;
    std::vector<TileCoord> tiles;
    Vector3 at;
  } cases[] = {
      {2, 2, {{3, 4}, {3, 5}, {4, 4}, {4, 5}}, {54, 0.5f, 55}},
      {3, 3, {{2, 4}, {2, 5}, {2, 6}, {3, 4}, {3, 5}, {3, 6}, {4, 4}, {4, 5}, {4, 6}}, {53.5f, 0.5f, 55.5f}},
      {1, 2, {{3, 4}, {3, 5}}, {53.5f, 0.5f, 55}},
  };
  for (const Case& c : cases) {
    Cog* obj = MakeObject({53.6f, 3, 55.4f}, c.w, c.d);
    ASSERT_TRUE(TilesOf(obj)->IsPlaced()) << c.w << "x" << c.d;
    // The comparison includes order: x ascending, and z ascending within each x.
    EXPECT_EQ(TilesOf(obj)->GetOccupiedTiles(), c.tiles);
    Vector3 p = PosOf(obj)->Position;
    EXPECT_NEAR(p.x, c.at.x, 1e-5);
    EXPECT_NEAR(p.y, c.at.y, 1e-5);  // without a ground: the map's reference height
    EXPECT_NEAR(p.z, c.at.z, 1e-5);
    // The next case wants some of the same tiles, so they must be free again.
    DestroyNow(obj);
  }
}

TEST_F(TileMapTest, OccupancyRefusesOverlapsUnbuildableTilesAndTheMapEdge) {
  Cog* level = MakeLevel();
  TileMap* map = MapOf(level);
  map->GetTile(8, 8)->buildable = false;
  // Holds columns 3 to 4 and rows 4 to 5, the tiles that the first two cases run into or touch.
  Cog* first = MakeObject({54, 0, 55}, 2, 2);
  ASSERT_TRUE(TilesOf(first)->IsPlaced());
  struct Case {
    Vector3 p;
    int w, d;
    bool placed;
  } cases[] = {
      {{55, 0, 56}, 2, 2, false},        // overlaps (4, 5)
      {{56, 0, 55}, 2, 2, true},         // touches only
      {{58.5f, 0, 58.5f}, 1, 1, false},  // not buildable
      {{59.5f, 0, 59.5f}, 1, 1, true},   // last row and column are inside
      {{60, 0, 60}, 2, 2, false},        // would reach column 10
      {{49, 0, 55}, 1, 1, false},        // off the map
  };
  for (const Case& c : cases) {
    // Objects are not destroyed between cases, so those placed keep their tiles for the later
    // ones.
    Cog* obj = MakeObject(c.p, c.w, c.d);
    EXPECT_EQ(TilesOf(obj)->IsPlaced(), c.placed) << c.p.x << "," << c.p.z;
    if (!c.placed) {
      EXPECT_EQ(PosOf(obj)->Position, c.p);  // stands where it was made
    }
  }
}

TEST_F(TileMapTest, ReleaseFreesTheTilesAndMakesImpassableOnesPassable) {
  Cog* level = MakeLevel();
  TileMap* map = MapOf(level);
  // Release does not restore this mark: the tile ends up passable although it was impassable
  // before the wall came.
  map->GetTile(3, 4)->passable = false;  // as a level file may mark it
  Cog* wall = MakeObject({54, 0, 55}, 2, 2, false);
  ASSERT_TRUE(TilesOf(wall)->IsPlaced());
  for (auto [x, z] : TilesOf(wall)->GetOccupiedTiles()) {
    EXPECT_FALSE(map->GetTile(x, z)->passable);
    // Placing writes a height into the covered tiles, which Release sets back to 0.
    EXPECT_EQ(map->GetTile(x, z)->height, 10);
  }
  TilesOf(wall)->Release();
  for (int x = 3; x <= 4; ++x) {
    for (int z = 4; z <= 5; ++z) {
      const Tile* t = map->GetTile(x, z);
      EXPECT_TRUE(t->passable);
      EXPECT_EQ(t->height, 0);
      EXPECT_EQ(t->occupant, nullptr);
    }
  }
  EXPECT_TRUE(TilesOf(wall)->IsPassable);
  // Destroying a placed object frees its tiles too.
  Cog* other = MakeObject({54, 0, 55}, 2, 2);
  ASSERT_TRUE(TilesOf(other)->IsPlaced());
  DestroyNow(other);
  EXPECT_TRUE(map->IsAreaFree(4, 5, 2, 2));
}

// The cases share one object and run in order, so a refused move is expected to leave it at corner
// (4, 4), where the first move put it, not at its starting corner (3, 4).
TEST_F(TileMapTest, MoveToTakesNewTilesOrLeavesTheObjectWhereItWas) {
  Cog* level = MakeLevel();
  TileMap* map = MapOf(level);
  Cog* obj = MakeObject({54, 0, 55}, 2, 2, false);
  Cog* blocker = MakeObject({58, 0, 55}, 2, 2);
  map->GetTile(1, 1)->buildable = false;
  struct Case {
    Vector3 to;
    bool moved;
    TileCoord corner;
  } cases[] = {
      {{55, 0, 55}, true, {4, 4}},   // overlaps only its own tiles
      {{58, 0, 55}, false, {4, 4}},  // the blocker's tiles
      {{40, 0, 40}, false, {4, 4}},  // off the map
      {{52, 0, 52}, false, {4, 4}},  // tile (1, 1) is not buildable
      {{52, 0, 57}, true, {1, 6}},
  };
  for (const Case& c : cases) {
    // Taken before the move, since a refusal must leave the position exactly as it was.
    const Vector3 before = PosOf(obj)->Position;
    EXPECT_EQ(TilesOf(obj)->MoveTo(c.to), c.moved) << c.to.x << "," << c.to.z;
    EXPECT_TRUE(TilesOf(obj)->IsPlaced());
    EXPECT_EQ(TilesOf(obj)->GetCornerTile(), c.corner);
    if (!c.moved) { EXPECT_EQ(PosOf(obj)->Position, before); }
    // Checked after refusals too: the object's own tiles are released before the new ones are
    // tried, so a failed move has to take the old ones back.
    for (auto [x, z] : TilesOf(obj)->GetOccupiedTiles()) EXPECT_EQ(map->GetTile(x, z)->occupant, TilesOf(obj));
  }
  // The release before a move makes an impassable object passable from then on.
  for (auto [x, z] : TilesOf(obj)->GetOccupiedTiles()) EXPECT_TRUE(map->GetTile(x, z)->passable);
  // The refused move onto the blocker must not have disturbed its placement.
  EXPECT_EQ(TilesOf(blocker)->GetCornerTile(), TileCoord(7, 4));
}

TEST_F(TileMapTest, ObjectsSitOnTheGroundOrOnTheFlattenedBase) {
  SlopeGround ground(0.5f, 2.0f);
  Ground::SetCurrent(&ground);
  MakeLevel();
  Cog* flat = MakeObject({54, 0, 55}, 2, 2);
  EXPECT_EQ(ground.flattened, 1);
  // The slope at x = 54 would give 0.5 * 54 + 2 = 29. The object sits at 2.05 instead, the
  // flattened level of 2 plus a clearance of 0.05.
  EXPECT_NEAR(PosOf(flat)->Position.y, 2.05f, 1e-5);
  if (!CogManager::Instance().FindArchetype("Tree")) MakeComposer("Tree", {COMP_TILECOMP});
  // Allocated and initialised by hand because placement happens in Init, so position, size and
  // displaceTerrain have to be set before it.
  Cog* tree = CogManager::Instance().Allocate("Tree");
  PosOf(tree)->Position = {57.5f, 0, 57.5f};
  TilesOf(tree)->widthSize = TilesOf(tree)->depthSize = 1;
  TilesOf(tree)->displaceTerrain = false;
  tree->Init();
  EXPECT_EQ(ground.flattened, 1);
  // Without displacement the tree follows the slope: 28.75 + 2 + 0.05 = 30.8.
  EXPECT_NEAR(PosOf(tree)->Position.y, 0.5f * 57.5f + 2.0f + 0.05f, 1e-4);
}

TEST_F(TileMapTest, ReleaseAfterTheMapIsGoneTouchesNothing) {
  Cog* level = MakeLevel();
  Cog* obj = MakeObject({54, 0, 55}, 2, 2);
  ASSERT_TRUE(TilesOf(obj)->IsPlaced());
  // Destroys the map first, the reverse of the usual order, so the object is left holding tiles of
  // a map that no longer exists. Release must still clear its own placed state.
  DestroyNow(level);
  EXPECT_EQ(TileMap::Current(), nullptr);
  TilesOf(obj)->Release();
  EXPECT_FALSE(TilesOf(obj)->IsPlaced());
}

// The box reaches two units to each side per tile of size, whatever the level's tile width: 3
// tiles give 6 and 1 gives 2.
TEST_F(TileMapTest, LimitBoundingSetsTheBoxFromTheTileSize) {
  MakeLevel();
  Cog* obj = MakeObject({54, 0, 55}, 3, 1);
  const BoundingBox& box = PosOf(obj)->GetLocalBox();
  EXPECT_FLOAT_EQ(box.min.x, -6);
  EXPECT_FLOAT_EQ(box.max.x, 6);
  EXPECT_FLOAT_EQ(box.min.z, -2);
  EXPECT_FLOAT_EQ(box.max.z, 2);
}

// A segment inside one tile lists it once, and a reversed segment lists its tiles in reverse, from
// a to b.
TEST_F(TileMapTest, SegmentsListEdgeSharingTilesFromEndToEnd) {
  Cog* level = MakeLevel(20, 20, {0, 0, 0});
  TileMap* map = MapOf(level);
  struct Case {
    Vector3 a, b;
    std::vector<TileCoord> expect;
  } cases[] = {
      {{2.2f, 0, 3.3f}, {2.8f, 0, 3.9f}, {{2, 3}}},
      {{0.5f, 0, 0.5f}, {3.5f, 0, 0.5f}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {{0.5f, 0, 3.5f}, {0.5f, 0, 0.5f}, {{0, 3}, {0, 2}, {0, 1}, {0, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<TileCoord> out;
    map->GetTilesOnSegment(c.a, c.b, out);
    EXPECT_EQ(out, c.expect);
  }
  std::vector<TileCoord> diag;
  map->GetTilesOnSegment({0.5f, 0, 0.5f}, {5.7f, 0, 3.2f}, diag);
  // Fatal, because front and back on an empty vector are undefined.
  ASSERT_FALSE(diag.empty());
  EXPECT_EQ(diag.front(), TileCoord(0, 0));
  EXPECT_EQ(diag.back(), TileCoord(5, 3));
  // Each step may change only one coordinate, by one, so no corner is cut. The exact route between
  // the ends is left open.
  for (size_t i = 1; i < diag.size(); ++i) {
    EXPECT_EQ(std::abs(diag[i].first - diag[i - 1].first) + std::abs(diag[i].second - diag[i - 1].second), 1);
  }
}

}  // namespace
