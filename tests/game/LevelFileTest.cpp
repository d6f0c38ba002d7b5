// Level files: saving every object kind and loading it back, the binary list's exact bytes,
// version 0 and version 1 flags, loading over a live level, and damaged files.
#include <cstring>
#include <fstream>

#include "DREV/stream/BinaryWriter.h"
#include "GameTestSupport.h"
#include "common/TempDir.h"

using namespace DREV;
using namespace gametest;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Little-endian pieces of a binary stream image.
struct Bytes {
  std::string s;
  Bytes& Magic() { return Raw("drev", 4); }
  Bytes& Raw(const void* p, size_t n) {
    s.append(static_cast<const char*>(p), n);
    return *this;
  }
  Bytes& U32(uint32_t v) {
    unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return Raw(b, 4);
  }
  Bytes& F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  Bytes& Str(const std::string& t) { return Raw(t.c_str(), t.size() + 1); }
  Bytes& Record(const std::string& name, Vector3 p, Quat q, float scale) {
    Str(name).F32(p.x).F32(p.y).F32(p.z);
    return F32(q.x).F32(q.y).F32(q.z).F32(q.w).F32(scale);
  }
};

// The Zorblin archetypes here carry test names: the archetypes outlive the test, and the real
// kind names must stay free for the data folder's compositions.
class LevelFileTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    MakeComposer("tower", {COMP_TILECOMP}, "tower");
    MakeComposer("TestBasic", {COMP_BASEZORBLIN}, "zorblins");
    MakeComposer("Pit", {COMP_TILECOMP, COMP_TRAPDATA}, "traps");
    MakeComposer("rock", {COMP_TILECOMP, COMP_DAMAGABLE}, "doodads");
    MakeComposer("wall", {COMP_TILECOMP, COMP_WALL}, "walls");
    MakeComposer("Unnamed", {COMP_TRAPDATA}, "traps");
  }
  template <int ID>
  Cog* Unit(const std::string& archetype, Vector3 p, const std::string& name, bool named = false) {
    Cog* cog = CogManager::Instance().Allocate(archetype);
    PosOf(cog)->Position = p;
    static_cast<NamedUnit<ID>*>(cog->GetComponent(ID))->Name = name;
    if (named) cog->SetName("Tower");
    cog->Init();
    if (named) CogManager::Instance().RegisterName(cog);
    return cog;
  }
  // A level of every kind: tower, two Zorblins, a trap with an empty name, a doodad, a wall.
  void Populate() {
    Cog* tower = CogManager::Instance().Allocate("tower");
    PosOf(tower)->Position = {55, 0, 55};
    TilesOf(tower)->widthSize = TilesOf(tower)->depthSize = 4;
    tower->SetName("Tower");
    tower->Init();
    CogManager::Instance().RegisterName(tower);
    Unit<COMP_BASEZORBLIN>("TestBasic", {51.5f, 3, 51.5f}, "TestBasic");
    Unit<COMP_BASEZORBLIN>("TestBasic", {52.5f, 3, 58.5f}, "TestDriller");
    Unit<COMP_TRAPDATA>("Pit", {51, 0, 58}, "");
    Unit<COMP_DAMAGABLE>("rock", {58.5f, 0, 51.5f}, "rock");
    Unit<COMP_WALL>("wall", {58.5f, 0, 58.5f}, "wall");
  }
  drevtest::TempDir dir;
};

TEST_F(LevelFileTest, ASaveWritesTheRecordsAndFlagsInTheirExactBytes) {
  Cog* level = MakeLevel(4, 2, {0, 0, 0});
  TileMap* map = MapOf(level);
  map->GetTile(1, 0)->buildable = false;
  map->GetTile(3, 1)->passable = false;
  Cog* zorblin = Unit<COMP_BASEZORBLIN>("TestBasic", {1, 2, 3}, "Ninja");
  PosOf(zorblin)->Orientation = {0.5f, 0.5f, 0.5f, 0.5f};
  ASSERT_TRUE(map->SaveLevelFile(dir.File("small")));
  Bytes expect;
  expect.Magic().U32(1).U32(4).U32(2).U32(1);
  expect.Record("Ninja", {1, 2, 3}, {0.5f, 0.5f, 0.5f, 0.5f}, 1.0f);
  expect.U32(8).U32(3).U32(2).U32(3).U32(3).U32(3).U32(3).U32(3).U32(1).Magic();
  EXPECT_EQ(ReadAll(dir.File("small.bin")), expect.s);
  EXPECT_EQ(map->MainLevelFile, dir.File("small.bin"));
  const std::string xml = ReadAll(dir.File("small.xml"));
  EXPECT_NE(xml.find("small.bin"), std::string::npos);
  EXPECT_NE(xml.find("\"widthSize\">4<"), std::string::npos);
}

TEST_F(LevelFileTest, EveryObjectKindSurvivesASaveAndLoad) {
  Cog* level = MakeLevel();
  Populate();
  TileMap* map = MapOf(level);
  map->GetTile(9, 0)->buildable = false;
  map->GetTile(0, 9)->passable = false;
  const std::vector<LevelObjectRecord> saved = map->CollectObjects();
  ASSERT_EQ(saved.size(), 6u);
  const std::vector<std::string> names = {"tower", "TestBasic", "TestDriller", "", "rock", "wall"};
  for (size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(saved[i].ObjName, names[i]);
  ASSERT_TRUE(map->SaveLevelFile(dir.File("every")));
  const std::string first = ReadAll(dir.File("every.bin"));

  // Load onto a fresh map: the flags come back, the objects are made from their archetypes.
  CogManager::Instance().DestroyAll();
  Cog* again = MakeLevel();
  TileMap* map2 = MapOf(again);
  MakeComposer("TestDriller", {COMP_BASEZORBLIN}, "zorblins");
  MakeComposer("", {COMP_TRAPDATA}, "traps");
  EXPECT_TRUE(map2->LoadLevelFile(dir.File("every.bin")));
  EXPECT_FALSE(map2->GetTile(9, 0)->buildable);
  EXPECT_FALSE(map2->GetTile(0, 9)->passable);            // kept by a version-1 load
  EXPECT_TRUE(map2->GetTile(5, 5)->occupant != nullptr);  // the tower took its tiles
  for (const char* group : {"tower", "zorblins", "traps", "doodads", "walls"}) {
    EXPECT_FALSE(CogManager::Instance().GetGroupCogs(group).empty()) << group;
  }
  // The names the load had no names for come back empty, and a second save is the same file.
  for (Cog* cog : CogManager::Instance().GetGroupCogs("zorblins")) {
    auto* unit = static_cast<NamedUnit<COMP_BASEZORBLIN>*>(cog->GetComponent(COMP_BASEZORBLIN));
    unit->Name = cog->GetArchetype()->GetName();
  }
  for (Cog* cog : CogManager::Instance().GetGroupCogs("doodads")) {
    static_cast<NamedUnit<COMP_DAMAGABLE>*>(cog->GetComponent(COMP_DAMAGABLE))->Name = "rock";
  }
  for (Cog* cog : CogManager::Instance().GetGroupCogs("walls")) {
    static_cast<NamedUnit<COMP_WALL>*>(cog->GetComponent(COMP_WALL))->Name = "wall";
  }
  if (Cog* tower = CogManager::Instance().GetGroupCogs("tower").front()) {
    tower->SetName("Tower");
    CogManager::Instance().RegisterName(tower);
  }
  ASSERT_TRUE(map2->SaveLevelFile(dir.File("every2")));
  EXPECT_EQ(ReadAll(dir.File("every2.bin")), first);
}

TEST_F(LevelFileTest, VersionZeroAndOneFilesApplyTheirFlags) {
  struct Case {
    std::string bytes;
    uint32_t mapW, mapD;
    std::vector<std::pair<TileCoord, uint32_t>> expect;  // tile, flags
  } cases[] = {
      // Version 0: no sizes; flags by index, both bits.
      {Bytes().Magic().U32(0).U32(0).U32(4).U32(0).U32(1).U32(2).U32(3).Magic().s,
       2,
       2,
       {{{0, 0}, 0}, {{1, 0}, 1}, {{0, 1}, 2}, {{1, 1}, 3}}},
      // Version 1 from a 3 x 2 file onto a 2 x 2 map: only columns 0-1 of each row.
      {Bytes().Magic().U32(1).U32(3).U32(2).U32(0).U32(6).U32(1).U32(2).U32(0).U32(0).U32(3).U32(1).Magic().s,
       2,
       2,
       {{{0, 0}, 1}, {{1, 0}, 2}, {{0, 1}, 0}, {{1, 1}, 3}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    CogManager::Instance().DestroyAll();
    Cog* level = MakeLevel(c.mapW, c.mapD);
    const std::string file = dir.File("v" + std::to_string(n++) + ".bin");
    WriteAll(file, c.bytes);
    EXPECT_TRUE(MapOf(level)->LoadLevelFile(file));
    for (auto [tile, flags] : c.expect) {
      const Tile* t = MapOf(level)->GetTile(tile.first, tile.second);
      EXPECT_EQ(t->buildable, (flags & 1) != 0) << file << " " << tile.first << "," << tile.second;
      EXPECT_EQ(t->passable, (flags & 2) != 0) << file << " " << tile.first << "," << tile.second;
    }
  }
}

TEST_F(LevelFileTest, LoadingOverALiveLevelFreesItsTilesFirst) {
  Cog* level = MakeLevel();
  Populate();
  TileMap* map = MapOf(level);
  ASSERT_TRUE(map->SaveLevelFile(dir.File("twice")));
  EXPECT_TRUE(map->LoadLevelFile(dir.File("twice.bin")));
  // The new tower stands on the tiles the old one is leaving at the end of the turn.
  std::vector<Cog*> towers = CogManager::Instance().GetGroupCogs("tower");
  ASSERT_EQ(towers.size(), 1u);
  EXPECT_TRUE(TilesOf(towers[0])->IsPlaced());
  CogManager::Instance().DestroyQueued();
  EXPECT_EQ(map->GetTile(5, 5)->occupant, TilesOf(towers[0]));
  // The old level's rock goes too, so the new one stands on its tiles instead of beside it.
  std::vector<Cog*> rocks = CogManager::Instance().GetGroupCogs("doodads");
  ASSERT_EQ(rocks.size(), 1u);
  EXPECT_TRUE(TilesOf(rocks[0])->IsPlaced());
}

// A damaged list is logged and not used; the binary stream's assertion report, which ends the
// program, is never reached.
TEST_F(LevelFileTest, DamagedFilesAreReportedAndNotUsed) {
  const std::string good = Bytes()
                               .Magic()
                               .U32(1)
                               .U32(2)
                               .U32(2)
                               .U32(2)
                               .Record("wall", {50.5f, 0, 50.5f}, {}, 1)
                               .Record("nothing", {}, {}, 1)
                               .U32(4)
                               .U32(3)
                               .U32(3)
                               .U32(3)
                               .U32(0)
                               .Magic()
                               .s;
  struct Case {
    std::string name, bytes;
    bool ok;
    size_t walls;
    const char* message;
  } cases[] = {
      {"good", good, true, 1, "no archetype \"nothing\""},
      {"missing", "", false, 0, "Level file missing"},
      {"notstream", "hello", false, 0, "not a binary stream"},
      {"cut", good.substr(0, 40), false, 0, "truncated or malformed"},
      {"cutname", good.substr(0, 22), false, 0, "truncated or malformed"},
      {"cutrecord", good.substr(0, 94), false, 0, "truncated or malformed"},
      {"noflags", good.substr(0, 97), false, 0, "truncated or malformed"},
      {"cutflags", good.substr(0, 102), false, 0, "truncated or malformed"},
      {"count", Bytes().Magic().U32(1).U32(2).U32(2).U32(0xFFFFFFF0u).Magic().s, false, 0, nullptr},
      {"flags", Bytes().Magic().U32(1).U32(2).U32(2).U32(0).U32(1000000).Magic().s, false, 0, nullptr},
  };
  for (const Case& c : cases) {
    CogManager::Instance().DestroyAll();
    Cog* level = MakeLevel(2, 2);
    const std::string file = dir.File(c.name + ".bin");
    if (c.name != "missing") WriteAll(file, c.bytes);
    LogSpy log;
    AssertSpy asserts;
    EXPECT_EQ(MapOf(level)->LoadLevelFile(file), c.ok) << c.name;
    EXPECT_EQ(CogManager::Instance().GetGroupCogs("walls").size(), c.walls) << c.name;
    if (c.message) { EXPECT_GE(log.CountContaining(c.message), 1) << c.name; }
    EXPECT_TRUE(asserts.reports.empty()) << c.name << ": " << (asserts.reports.empty() ? "" : asserts.reports[0]);
  }
}

TEST_F(LevelFileTest, ASaveThatCannotBeWrittenSaysSo) {
  Cog* level = MakeLevel();
  LogSpy log;
  EXPECT_FALSE(MapOf(level)->SaveLevelFile(dir.File("no/such/folder/level")));
  EXPECT_EQ(log.CountContaining("Level not saved"), 1);
  EXPECT_EQ(log.CountContaining("Level saved"), 0);
  EXPECT_FALSE(MapOf(level)->SaveLevelFile(""));
}

TEST_F(LevelFileTest, TheMapLoadsItsMainFileWhenItAttaches) {
  WriteAll(dir.File("main.bin"), Bytes().Magic().U32(0).U32(0).U32(1).U32(0).Magic().s);
  MakeComposer("LevelBase", {COMP_TILEMAP});
  Cog* cog = CogManager::Instance().Allocate("LevelBase");
  MapOf(cog)->MainLevelFile = dir.File("main.bin");
  cog->Init();
  EXPECT_FALSE(MapOf(cog)->GetTile(0, 0)->buildable);
  EXPECT_FALSE(MapOf(cog)->GetTile(0, 0)->passable);
  EXPECT_TRUE(MapOf(cog)->GetTile(1, 0)->buildable);
  EXPECT_EQ(TileMap::Current(), MapOf(cog));
}

// A level whose object names the level's own file: the object is refused, logged, and the
// level is made once (it started itself until the stack overflowed).
TEST_F(LevelFileTest, ALevelObjectNamingItsOwnLevelFileIsRefused) {
  MakeComposer("LevelBase", {COMP_TILEMAP});
  Cog* cog = CogManager::Instance().Allocate("LevelBase");
  cog->Init();
  TileMap* map = MapOf(cog);
  ASSERT_TRUE(map->SaveLevelFile(dir.File("self")));
  const uint32_t w = map->width, d = map->depth;
  Bytes level;
  level.Magic().U32(1).U32(w).U32(d).U32(1).Record(dir.File("self.xml"), {1, 0, 1}, {0, 0, 0, 1}, 1.0f);
  level.U32(w * d);
  for (uint32_t i = 0; i < w * d; ++i) level.U32(3);
  WriteAll(dir.File("self.bin"), level.Magic().s);
  CogManager::Instance().DestroyAll();
  LogSpy log;
  ASSERT_NE(CogManager::Instance().Create(dir.File("self.xml")), nullptr);
  EXPECT_EQ(CogManager::Instance().GetCogCount(), 1u);
  EXPECT_EQ(log.CountContaining("is made again while its own cog starts: refused"), 1);
  EXPECT_EQ(log.CountContaining("Level object skipped"), 1);
}

// A level whose object is another level: the inner level's cog is made, but its level load from
// inside the outer one is refused, logged, so no chain of levels can load.
TEST_F(LevelFileTest, ALevelLoadFromInsideALevelLoadIsRefused) {
  MakeComposer("LevelBase", {COMP_TILEMAP});
  Cog* cog = CogManager::Instance().Allocate("LevelBase");
  cog->Init();
  TileMap* map = MapOf(cog);
  ASSERT_TRUE(map->SaveLevelFile(dir.File("inner")));
  ASSERT_TRUE(map->SaveLevelFile(dir.File("outer")));
  const uint32_t w = map->width, d = map->depth;
  Bytes level;
  level.Magic().U32(1).U32(w).U32(d).U32(1).Record(dir.File("inner.xml"), {1, 0, 1}, {0, 0, 0, 1}, 1.0f);
  level.U32(w * d);
  for (uint32_t i = 0; i < w * d; ++i) level.U32(3);
  WriteAll(dir.File("outer.bin"), level.Magic().s);
  CogManager::Instance().DestroyAll();
  LogSpy log;
  ASSERT_NE(CogManager::Instance().Create(dir.File("outer.xml")), nullptr);
  EXPECT_EQ(log.CountContaining("Level load refused"), 1);
  EXPECT_EQ(CogManager::Instance().GetCogCount(), 2u);
}

}  // namespace
