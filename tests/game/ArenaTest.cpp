// The arena through the world fixture: it loads by its level script with no error, its tile map
// and heights are as designed, the game saves it to the same files, its ground takes the
// reshaping traps and tile editing do, and sixty turns leave it as it was.
#include <cmath>
#include <fstream>
#include <sstream>

#include "DREV/base/GameClock.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/stream/Serialization.h"
#include "WorldFixture.h"
#include "common/TempDir.h"
#include "game/LogicDrev.h"
#include "game/core/DataController.h"
#include "game/core/Ground.h"
#include "game/tiles/TileMap.h"
#include "graphics/terrain/HeightMap.h"
#include "platform/gfx/ImageFile.h"

using namespace DREV;
using gametest::ArenaFixture;

namespace {

// Binary mode keeps the bytes as they are on disk, which the comparison of saved files needs. A
// file that can't be opened gives an empty string and no error.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(ArenaFixture, TheLevelScriptLoadsTheArenaWithNoError) {
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_EQ(GameState(), 0) << "in level";
  EXPECT_EQ(Credits(), 500);
  EXPECT_EQ(Data()->GetKillTarget(), 100);
  EXPECT_EQ(Kills(), 0);
  EXPECT_EQ(LiveZorblins(), 0);
  ASSERT_NE(Heights(), nullptr);
  EXPECT_NE(Heights()->GetTerrain(), nullptr) << "the terrain is built on the height map";
  Ground* g = GroundNow();
  ASSERT_NE(g, nullptr);
  // The camera keeps 100 units inside the map's edges: the map must be wider than that.
  EXPECT_FLOAT_EQ(g->GetWorldWidth(), 512.0f);
  EXPECT_FLOAT_EQ(g->GetWorldDepth(), 512.0f);
  Cog* camera = CogManager::Instance().FindCogByName("Camera");
  ASSERT_NE(camera, nullptr);
  auto* pos = static_cast<Positional*>(camera->GetComponent(COMP_POSITIONAL));
  // The map is 512 wide, so a margin of 100 on both sides leaves 100 to 412.
  EXPECT_GE(pos->Position.x, 100.0f);
  EXPECT_LE(pos->Position.x, 412.0f);
  EXPECT_GT(pos->Position.y, g->GetHeight(pos->Position.x, pos->Position.z));
}

TEST_F(ArenaFixture, TheTileMapHasTheDesignedFreeAndBlockedTiles) {
  TileMap* map = Map();
  // 128 tiles of 4 units make up the 512 units of the ground, so tile map and height map cover the
  // same square.
  ASSERT_EQ(map->GetWidth(), 128u);
  ASSERT_EQ(map->GetDepth(), 128u);
  EXPECT_FLOAT_EQ(map->WorldTileScale.x, 4.0f);
  EXPECT_FLOAT_EQ(map->WorldTileScale.z, 4.0f);
  EXPECT_TRUE(map->IsAreaFree(64, 64, 4, 4)) << "the tower's spot at the centre";
  // 256 / 4 = 64, the tile used for the tower's spot above.
  const auto [cx, cz] = map->WorldToTile({256, 0, 256}, true, true);
  EXPECT_EQ(cx, 64);
  EXPECT_EQ(cz, 64);
  struct Case {
    float x, z;
    bool buildable, passable;
    const char* what;
  };
  const Case cases[] = {
      {256, 256, true, true, "the centre"}, {20, 20, true, true, "a corner"},   {128, 140, false, false, "a rock"},
      {380, 110, false, false, "a rock"},   {150, 390, false, false, "a rock"}, {370, 360, false, false, "the pond"},
      {370, 392, true, true, "the shore"},
  };
  for (const Case& c : cases) {
    // The pond and the shore differ only in z: (370, 360) falls in tile (92, 90) and (370, 392) in
    // tile (92, 98).
    const auto [x, z] = map->WorldToTile({c.x, 0, c.z}, true, true);
    const Tile* t = map->GetTile(x, z);
    ASSERT_NE(t, nullptr) << c.what;
    EXPECT_EQ(t->buildable, c.buildable) << c.what << " at " << c.x << ", " << c.z;
    EXPECT_EQ(t->passable, c.passable) << c.what << " at " << c.x << ", " << c.z;
  }
  // Bounds in place of an exact count, so small edits of the arena pass: more than 100 and fewer
  // than 1638 of the 16384 tiles.
  int blocked = 0;
  for (const Tile& t : map->GetTiles()) blocked += t.passable ? 0 : 1;
  EXPECT_GT(blocked, 100);
  EXPECT_LT(blocked, 128 * 128 / 10) << "most of the arena is open";
}

// Heights from the shipped image: grey g is g / 10 units; a cell is cut along its x + z = 1
// diagonal into two triangles.
TEST_F(ArenaFixture, HeightsFollowTheTrianglesOfTheHeightImage) {
  plat::DecodedImage image;
  std::string error;
  ASSERT_TRUE(plat::LoadImageFile("Textures/Terrain/ArenaHeight.png", &image, &error)) << error;
  const plat::Image& img = image.faces.at(0);
  ASSERT_EQ(img.width, 257u);
  // Image rows run from the top while z grows from the bottom, so row r of the map is image row
  // 256 - r. The index counts pixels of four bytes and takes the first; a grey of 80 gives 8.0.
  auto vertex = [&](int c, int r) { return float(img.rgba[(size_t(256 - r) * 257 + size_t(c)) * 4]) / 10.0f; };
  Ground* g = GroundNow();
  struct Point {
    float x, z;
  };
  // (4, 4) lies exactly on a vertex, (101, 57) on a diagonal where both formulas agree, and
  // (101.5, 57.5) in the upper triangle.
  for (Point p : {Point{101.0f, 57.0f}, Point{101.5f, 57.5f}, Point{300.2f, 181.9f}, Point{129.0f, 141.0f},
                  Point{371.3f, 360.7f}, Point{4.0f, 4.0f}}) {
    const int c = int(p.x / 2), r = int(p.z / 2);
    const float dx = p.x / 2 - float(c), dz = p.z / 2 - float(r);
    // The three weights add up to 1 in either triangle. For (101.5, 57.5) both dx and dz are 0.75,
    // so the upper formula applies with weights 0.25, 0.25 and 0.5.
    const float want =
        dx + dz < 1 ? (1 - dx - dz) * vertex(c, r) + dx * vertex(c + 1, r) + dz * vertex(c, r + 1)
                    : (1 - dx) * vertex(c, r + 1) + (1 - dz) * vertex(c + 1, r) + (dx + dz - 1) * vertex(c + 1, r + 1);
    EXPECT_NEAR(g->GetHeight(p.x, p.z), want, 1e-3) << p.x << ", " << p.z;
  }
  EXPECT_NEAR(g->GetHeight(256, 256), 8.0f, 1e-3) << "the tower's ground is level at the base height";
  EXPECT_FLOAT_EQ(g->GetBaseHeight(), 8.0f);
  EXPECT_GT(g->GetHeight(128, 140), 12.0f) << "the rock stands up";
  EXPECT_LT(g->GetHeight(370, 360), 4.0f) << "the pond lies low";
  // Off the map the height is exactly zero, not that of the nearest edge: -1 lies before the map
  // and 513 beyond its 512 units.
  EXPECT_EQ(g->GetHeight(-1, 10), 0.0f);
  EXPECT_EQ(g->GetHeight(10, 513), 0.0f);
}

TEST_F(ArenaFixture, APickRayFromTheCameraFindsTheGround) {
  Ground* g = GroundNow();
  Vector3 hit;
  // Straight down onto the centre, and slanting in from high over the south.
  ASSERT_TRUE(g->IntersectRay({256, 100, 256}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.y, 8.0f, 1e-3);
  // The direction isn't of unit length. It drops one unit for each unit of z, so from a height of
  // 80 at z = 150 it would meet ground at the base height of 8 at z = 222, which is why the hit
  // must lie below 230.
  ASSERT_TRUE(g->IntersectRay({256, 80, 150}, Vector3{0, -1, 1}, hit));
  EXPECT_NEAR(hit.y, g->GetHeight(hit.x, hit.z), 1e-2);
  EXPECT_LT(hit.z, 230.0f);
  EXPECT_FALSE(g->IntersectRay({256, 100, 256}, {0, 1, 0}, hit)) << "looking up";
  EXPECT_FALSE(g->IntersectRay({-50, 100, -50}, {-1, -1, 0}, hit)) << "away from the map";
  // Level ground has a normal pointing straight up. On the rock's flank the length must still be 1
  // while y falls below it.
  const Vector3 up = g->GetNormal(256, 256);
  EXPECT_NEAR(up.y, 1.0f, 1e-4);
  const Vector3 slope = g->GetNormal(120, 132);
  EXPECT_NEAR(slope.Length(), 1.0f, 1e-4);
  EXPECT_LT(slope.y, 0.999f) << "the flank of a rock leans";
}

TEST_F(ArenaFixture, TheGroundTakesCratersDecalsFlatteningAndPaint) {
  Ground* g = GroundNow();
  // Each kind of reshaping is tried once with good values and then with a value it must refuse,
  // told apart by the returned bool.
  EXPECT_TRUE(g->AddCrater({200, 8, 200}, 6, 2, 1));
  EXPECT_FALSE(g->AddCrater({200, 8, 200}, 0, 2, 1)) << "no radius";
  EXPECT_TRUE(g->AddDecal({200, 8, 200}, 4, 0, 5));
  EXPECT_FALSE(g->AddDecal({200, 8, 200}, 4, 7, 5)) << "no such decal texture";
  EXPECT_TRUE(g->PaintInfoLayer({200, 0, 200}, 2, 4, 1));
  EXPECT_FALSE(g->PaintInfoLayer({200, 0, 200}, 2, 4, 3)) << "kinds are 0, 1 and 2";
  EXPECT_FALSE(g->PaintInfoLayer({-5, 0, 200}, 2, 4, 1)) << "off the map";
  // On a hilltop west of the centre.
  const float before = g->GetHeight(42, 140);
  // The spot has to start well above the base height of 8, or the flattening below would prove
  // nothing.
  ASSERT_GT(before, 10.0f);
  EXPECT_TRUE(g->FlattenAt({42, before, 140}));
  EXPECT_NEAR(g->GetHeight(42, 140), 8.0f, 0.05f) << "flattened to the base height";
  EXPECT_FALSE(g->FlattenAt({600, 0, 60})) << "off the map";
}

// Saves under a temporary name and compares both files byte for byte with the shipped ones, so a
// change in what is written, its order or its format fails here.
TEST_F(ArenaFixture, TheGameSavesTheArenaToTheShippedFiles) {
  drevtest::TempDir out;
  const std::string name = out.File("Saved");
  Logic()->SaveLevel(name);
  const std::string bin = ReadText("Data/Maps/Arena.bin");
  // Without this check two unreadable files would both come back empty and count as equal.
  ASSERT_FALSE(bin.empty());
  EXPECT_EQ(ReadText(name + ".bin"), bin);
  std::string xml = ReadText("Data/Maps/Arena.xml");
  const std::string from = "Data/Maps/Arena.bin";
  // The XML names its binary file, and that path differs for the saved copy. It must be found
  // first, since replace throws when given npos.
  ASSERT_NE(xml.find(from), std::string::npos);
  xml.replace(xml.find(from), from.size(), name + ".bin");
  EXPECT_EQ(ReadText(name + ".xml"), xml);
}

// A cog is placed at the middle of its tile: 10 * 4 + 2 = 42 and 20 * 4 + 2 = 82.
TEST_F(ArenaFixture, CogsAreMadeOnTheGroundOfATile) {
  Cog* cog = CreateAtTile("CameraBase", 10, 20);
  ASSERT_NE(cog, nullptr);
  const Vector3 p = static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL))->Position;
  EXPECT_FLOAT_EQ(p.x, 42.0f);
  EXPECT_FLOAT_EQ(p.z, 82.0f);
  EXPECT_FLOAT_EQ(p.y, GroundNow()->GetHeight(42, 82));
  // Tiles run from 0 to 127, so 128 is the first index past the edge.
  EXPECT_EQ(CreateAtTile("CameraBase", 128, 0), nullptr) << "off the map";
}

TEST_F(ArenaFixture, SixtyTurnsLeaveTheArenaAsItWas) {
  Cog* camera = CogManager::Instance().FindCogByName("Camera");
  ASSERT_NE(camera, nullptr);
  // The owner's ID is kept so that a level cog replaced during the turns is noticed, even if the
  // new one looks the same.
  const uint32_t level = Map()->GetOwner()->GetID();
  const float h = GroundNow()->GetHeight(300, 180);
  StepTurns(60);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  ASSERT_NE(Map(), nullptr);
  EXPECT_EQ(Map()->GetOwner()->GetID(), level);
  // Compared exactly, as nothing in these turns may touch the ground.
  EXPECT_EQ(GroundNow()->GetHeight(300, 180), h);
  EXPECT_EQ(GameState(), 0);
  EXPECT_EQ(Credits(), 500);
  EXPECT_EQ(LiveZorblins(), 0);
  // Sixty turns make one game second, a sixtieth each; the tolerance allows about three turns.
  EXPECT_NEAR(Logic()->GetGameClock()->GameSeconds(), 1.0, 0.05);
  auto* pos = static_cast<Positional*>(camera->GetComponent(COMP_POSITIONAL));
  // Checked apart from the limits below, since an infinite x would pass the test against 100.
  EXPECT_TRUE(std::isfinite(pos->Position.x) && std::isfinite(pos->Position.y) && std::isfinite(pos->Position.z));
  EXPECT_GE(pos->Position.x, 100.0f);
  EXPECT_LE(pos->Position.z, 412.0f);
  EXPECT_GT(pos->Position.y, GroundNow()->GetHeight(pos->Position.x, pos->Position.z));
}

}  // namespace
