// The tile walk on the arena: a Zorblin lands and walks tile by tile to the tower and strikes
// it, goes round the rocks, climbs over Zorblins piled ahead, keeps every tile count honest,
// and celebrates when there is no tower.
#include <cstdlib>
#include <map>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "ZorblinWorld.h"
#include "game/core/BehaviorRegistry.h"
#include "game/core/Behaviors.h"
#include "game/tiles/TileMap.h"
#include "game/traps/BaseTower.h"
#include "game/zorblins/PathHelpers.h"

using namespace DREV;

namespace gametest {
namespace {

// The tests follow CurrentTile, TargetTile and State over many turns. StepUntil calls its lambda
// as the turns go by, so the lambdas also gather evidence, such as steps taken or a climb seen,
// and return true to end the wait.
class PathTest : public ZorblinArena {
 protected:
  // Whether the Zorblin stands on a tile beside the tower's 4 x 4 (62-65).
  static bool BesideTower(const BaseZorblin* z) {
    const auto [x, t] = z->CurrentTile;
    // This is a ring two tiles wide: (64, 61) is in it, (64, 62) is the tower itself and (64, 59)
    // is too far away.
    return x >= 60 && x <= 67 && t >= 60 && t <= 67 && !(x >= 62 && x <= 65 && t >= 62 && t <= 65);
  }
  // The sum of every tile's Zorblin count.
  int CountedZorblins() const {
    int n = 0;
    for (const Tile& t : Map()->GetTiles()) n += t.zorblinCount;
    return n;
  }
};

TEST_F(PathTest, AZorblinLandsAndWalksTileByTileToTheTowerAndStrikesIt) {
  ASSERT_TRUE(MakeTower());
  BaseZorblin* z = Zorblin("Basic", 64, 30);
  ASSERT_TRUE(Land(z));
  TilePair last = z->CurrentTile;
  int steps = 0;
  bool struck = StepUntil(3000, [&] {
    // Each change of tile is compared with the one before. A difference of one on both axes is
    // allowed, so diagonal steps pass, but a skipped tile does not.
    if (z->CurrentTile != last) {
      EXPECT_LE(std::abs(z->CurrentTile.first - last.first), 1) << "one tile at a time";
      EXPECT_LE(std::abs(z->CurrentTile.second - last.second), 1);
      last = z->CurrentTile;
      ++steps;
    }
    return z->State == kZorAttacking && BesideTower(z);
  });
  ASSERT_TRUE(struck) << "state " << z->State << " at " << z->CurrentTile.first << "," << z->CurrentTile.second;
  // From row 30 to the ring at row 61 is about 31 steps; 25 leaves room for a landing a little off
  // the starting tile.
  EXPECT_GE(steps, 25) << "it walked the 30-odd tiles";
  EXPECT_EQ(z->TargetTile.second, 62) << "the blow goes to the tower's near side";
}

TEST_F(PathTest, TheObstacleApproachGoesRoundTheRocksToTheTower) {
  ASSERT_TRUE(MakeTower());
  // The rocks at 30-35 x 32-36 lie across the diagonal to the tower.
  BaseZorblin* z = Zorblin("Basic", 30, 30);
  ASSERT_TRUE(Land(z));
  const uint32_t id = z->Owner()->GetID();
  bool approached = false;
  const bool reached = StepUntil(5000, [&] {
    // Alive comes first because z may no longer be used after a death. Returning true ends the
    // wait early, and the assertion on Alive below then reports the death.
    if (!Alive(id)) return true;
    approached = approached || z->State == kZorApproaching;
    return BesideTower(z);
  });
  ASSERT_TRUE(Alive(id)) << "it never walks onto the rocks";
  EXPECT_TRUE(approached);
  EXPECT_TRUE(reached) << z->CurrentTile.first << "," << z->CurrentTile.second;
}

TEST_F(PathTest, AZorblinClimbsOverTheZorblinsPiledAheadAndTheCountsStayHonest) {
  ASSERT_TRUE(MakeTower());
  // A row of Zorblins standing still across the walker's way.
  std::vector<BaseZorblin*> wall;
  // Seven standing Zorblins cover columns 61 to 67, three on either side of the walker's column
  // 64, so the way over them is shorter than the way round.
  for (int x = 61; x <= 67; ++x) {
    BaseZorblin* w = Zorblin("BasicStand", x, 44);
    ASSERT_NE(w, nullptr);
    wall.push_back(w);
  }
  // The row has to be down and standing before the walker is made, or it could pass beneath
  // Zorblins that are still in the air.
  for (BaseZorblin* w : wall) ASSERT_TRUE(Land(w));
  BaseZorblin* z = Zorblin("Basic", 64, 36);
  ASSERT_TRUE(Land(z));
  bool climbed = false;
  const bool past = StepUntil(3000, [&] {
    climbed = climbed || z->Climbing;
    return z->CurrentTile.second > 46;
  });
  EXPECT_TRUE(climbed);
  EXPECT_TRUE(past) << "at " << z->CurrentTile.first << "," << z->CurrentTile.second;
  // An airborne Zorblin is on no tile's count, so the walker is given time to come down before the
  // counts are added up.
  StepUntil(600, [&] { return z->State != kZorAirborne; });
  int grounded = 0;
  for (BaseZorblin* w : wall) grounded += w->State != kZorAirborne ? 1 : 0;
  grounded += z->State != kZorAirborne ? 1 : 0;
  EXPECT_EQ(CountedZorblins(), grounded) << "each Zorblin on the ground counts on exactly one tile";
}

TEST_F(PathTest, WithoutATowerZorblinsCelebrate) {
  BaseZorblin* z = Zorblin("Basic", 64, 30);
  // A landing is not required here: without a tower it may already be celebrating or in the air
  // again when Land gives up.
  ASSERT_TRUE(Land(z, 1200) || z->State == kZorCelebrating || z->State == kZorAirborne);
  EXPECT_TRUE(StepUntil(600, [&] { return z->State == kZorCelebrating; }));
}

TEST_F(PathTest, WalkingOntoAnImpassableTileIsASuicide) {
  ASSERT_TRUE(MakeTower());
  BaseZorblin* z = Zorblin("Basic", 64, 30);
  ASSERT_TRUE(Land(z));
  const uint32_t id = z->Owner()->GetID();
  // The tile is closed under its feet, which has the same effect as stepping onto an impassable
  // one and needs no route.
  Map()->GetTile(z->CurrentTile.first, z->CurrentTile.second)->passable = false;
  StepTurns(3);
  EXPECT_FALSE(Alive(id));
  EXPECT_EQ(Data()->suicideKills, 1);
  EXPECT_EQ(Credits(), 500) << "no credits for a suicide";
}

// For a straight step the flanks lie on either side of the starting tile: (5,5) to (5,6) gives
// (6,5) and (4,5). For a diagonal they are the two tiles it cuts between: (6,4) gives (5,4) and
// (6,5). The order of the pair is checked too.
TEST_F(PathTest, TheFlankTilesOfEveryStep) {
  struct Case {
    TilePair to, a, b;
  } cases[] = {
      {{5, 6}, {6, 5}, {4, 5}}, {{5, 4}, {4, 5}, {6, 5}}, {{6, 5}, {5, 4}, {5, 6}}, {{4, 5}, {5, 6}, {5, 4}},
      {{6, 4}, {5, 4}, {6, 5}}, {{4, 4}, {4, 5}, {5, 4}}, {{6, 6}, {6, 5}, {5, 6}}, {{4, 6}, {5, 6}, {4, 5}},
  };
  for (const Case& c : cases) {
    TilePair a, b;
    FlankTiles({5, 5}, c.to, a, b);
    EXPECT_EQ(a, c.a) << c.to.first << "," << c.to.second;
    EXPECT_EQ(b, c.b) << c.to.first << "," << c.to.second;
  }
}

TEST_F(PathTest, WallFollowingFromAPocketFindsNoWayAndFromTheOpenTakesNoSteps) {
  ASSERT_TRUE(MakeTower());
  BaseZorblin* z = Zorblin("Basic", 20, 20);
  ASSERT_NE(z, nullptr);
  // It has not landed, so its tile is set by hand; the wall following starts from there.
  z->CurrentTile = {20, 20};
  EXPECT_EQ(WallFollowSteps(*z, {21, 21}, true), 0) << "open field: closer at once";
  for (int i = -1; i <= 1; ++i) {
    for (int j = -1; j <= 1; ++j) {
      // The eight neighbours are closed and the centre is left passable, so the Zorblin stands in
      // a pocket one tile wide.
      if (i || j) Map()->GetTile(20 + i, 20 + j)->passable = false;
    }
  }
  EXPECT_EQ(WallFollowSteps(*z, {20, 21}, true), 21) << "no way out of the pocket";
  // Counting the steps is a trial run and must not leave the Zorblin in wall-avoiding mode.
  EXPECT_FALSE(z->AvoidWall);
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

TEST_F(PathTest, ZorblinBlowsWearTheRealTowerDown) {
  // This tower comes from its own data file at the centre of the map, because the test needs a
  // BaseTower with hit points to wear down.
  Cog* tower = CreateAt("tower", Map()->TileToWorld(kCentre, kCentre, false, false));
  ASSERT_NE(tower, nullptr);
  auto* base = static_cast<BaseTower*>(tower->GetComponent(COMP_BASETOWER));
  ASSERT_NE(base, nullptr);
  const float hp = base->CurrentHP;
  std::vector<BaseZorblin*> zs;
  for (int x : {60, 64, 68}) zs.push_back(Zorblin("Basic", x, 40));
  // The loss must exceed ten points from the value noted before any Zorblin was made, so three
  // attackers get up to 4000 turns to walk there and strike.
  EXPECT_TRUE(StepUntil(4000, [&] { return base->CurrentHP < hp - 10; })) << base->CurrentHP;
}

}  // namespace
}  // namespace gametest
