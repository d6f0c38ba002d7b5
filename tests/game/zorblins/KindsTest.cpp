// Each Zorblin kind's own ways on the arena: how it arrives, what its special does on its
// trigger, and what its death leaves.
#include <cmath>
#include <set>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/call/EnumArgument.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "ZorblinWorld.h"
#include "game/core/BehaviorRegistry.h"
#include "game/core/Behaviors.h"
#include "game/core/DataController.h"
#include "game/core/Ground.h"
#include "game/tiles/TileComp.h"
#include "game/tiles/TileMap.h"
#include "game/zorblins/PhraseBank.h"
#include "game/zorblins/Squads.h"
#include "graphics/effects/Effect.h"
#include "physics/CollisionData.h"
#include "physics/PhysicsComp.h"

using namespace DREV;

namespace gametest {
namespace {

// Tests make a kind on a tile, bring it down with Land where that matters, and watch its State
// turn by turn through StepUntil. Where the kind's own decisions would disturb a measurement, the
// AI is turned off and the state or timer is set by hand.
class KindsTest : public ZorblinArena {
 protected:
  // The arena has to exist before the tower can be put on it. The tower gives the walking kinds a
  // goal; without one they celebrate instead.
  void SetUp() override {
    ZorblinArena::SetUp();
    ASSERT_TRUE(MakeTower());
  }
  // Measured against the ground under the Zorblin's own x and z, so slopes do not matter. The
  // result is negative while it is below the terrain, which the Driller test relies on.
  float Above(const BaseZorblin* z) const {
    const Vector3 p = PositionOf(z);
    return p.y - GroundNow()->GetHeight(p.x, p.z);
  }
  uint32_t Id(const BaseZorblin* z) const { return z->Owner()->GetID(); }
  // A missing bank, bubble, Effect or font effect gives an empty string, so a bubble that is not
  // there shows up as a failed comparison and not as a crash.
  std::string BubbleText(const BaseZorblin* z) const {
    PhraseComp* b = PhraseBank::Current() ? PhraseBank::Current()->BubbleOf(Id(z)) : nullptr;
    auto* e = b ? static_cast<Effect*>(b->GetOwner()->GetComponent(COMP_EFFECT)) : nullptr;
    return e && !e->FontEffects.empty() ? e->FontEffects[0].Text : std::string();
  }
};

TEST_F(KindsTest, EachKindArrivesItsOwnWay) {
  struct Case {
    const char* kind;
    int zorID;
    float above;  // height above the ground when made
    bool parachute;
    int state;  // right after it is made
  } cases[] = {
      {"Basic", 0, 50, true, kZorDropping},      {"Bomber", 5, 50, true, kZorDropping},
      {"Squad", 6, 50, true, kZorDropping},      {"Miner", 8, 50, true, kZorDropping},
      {"Spiker", 9, 50, true, kZorDropping},     {"Random", 11, 50, true, kZorDropping},
      {"Driller", 2, 0.5f, false, kZorDropping}, {"Psychic", 4, 0.5f, false, kZorDropping},
      {"Ninja", 7, 0.5f, false, kZorDropping},   {"Kamikaze", 3, 0, false, kZorDeciding},
      {"Stacker", 10, 100, false, kZorDropping},
  };
  // The eleven kinds stand six tiles apart along row 20, from x = 20 to x = 80, so that they do
  // not come down on one another.
  int x = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    BaseZorblin* z = Zorblin(c.kind, x, 20);
    x += 6;
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->ZorID, c.zorID);
    EXPECT_EQ(z->GetLevelObjName(), c.kind);
    EXPECT_NEAR(Above(z), c.above, 0.6f);
    EXPECT_EQ(z->ParachuteID > 0, c.parachute);
    EXPECT_EQ(z->State, c.state);
  }
  // 300 turns are five seconds, counted after the last kind is made; the kinds made with a
  // parachute start 50 units up.
  StepTurns(300);
  EXPECT_EQ(LiveZorblins(), 11) << "every kind comes down alive";
}

TEST_F(KindsTest, TheStackerComesDownWithoutCollisionsAndStandsAsABlock) {
  BaseZorblin* z = Zorblin("Stacker", 40, 40);
  ASSERT_NE(z, nullptr);
  EXPECT_FALSE(z->ReactsToCollision);
  ASSERT_TRUE(Land(z, 3000));
  EXPECT_TRUE(z->ReactsToCollision);
  EXPECT_LT(Above(z), 3.0f);
  StepUntil(200, [&] { return z->State == kZorDeciding || z->State == kZorWalking; });
  const TilePair t = z->CurrentTile;
  Tile* tile = Map()->GetTile(t.first, t.second);
  const int height = tile->height, count = 0;
  // With the AI off it does not choose a state or walk to another tile by itself, so the changes
  // below come from the SetState calls alone.
  z->TurnOffAI();
  StepTurns(2);
  const int counted = tile->zorblinCount;
  EXPECT_EQ(counted, count + (z->CurrentTile == t ? 1 : 0) - (count > 0 ? 1 : 0) * 0);
  // Entering the special moves the Stacker from the tile's count to its height, and leaving it
  // moves it back. With height 0 and count 1 the tile goes to 1 and 0, then returns to 0 and 1.
  z->SetState(kZorSpecial);
  EXPECT_EQ(tile->height, height + 1);
  EXPECT_EQ(tile->zorblinCount, counted - 1) << "it counts as height instead";
  z->SetState(kZorDeciding);
  EXPECT_EQ(tile->height, height);
  EXPECT_EQ(tile->zorblinCount, counted);
}

TEST_F(KindsTest, AKamikazeRunsAtTheTowerAndBlowsItselfUpAsASuicide) {
  BaseZorblin* z = Zorblin("Kamikaze", 64, 50);
  ASSERT_NE(z, nullptr);
  // The ID is kept because the pointer must not be used once the Zorblin has blown up.
  const uint32_t id = Id(z);
  const int credits = Credits();
  EXPECT_TRUE(StepUntil(3000, [&] { return !Alive(id); }));
  EXPECT_EQ(Data()->suicideKills, 1);
  // A suicide still counts as a kill, but it pays no credits.
  EXPECT_EQ(Kills(), 1);
  EXPECT_EQ(Credits(), credits);
}

TEST_F(KindsTest, ABomberCountsDownInItsBubbleAndBlowsUp) {
  BaseZorblin* z = Zorblin("Bomber", 30, 80);
  ASSERT_NE(z, nullptr);
  EXPECT_GE(z->KindTimer, 20.0f);
  EXPECT_LE(z->KindTimer, 90.0f);
  ASSERT_TRUE(Land(z));
  z->TurnOffAI();
  // The bubble shows the fuse in tens: 40.05 runs down to 40 and reads 4, and the next pass reads
  // 3 at 30. Setting the timer by hand saves waiting out the whole fuse.
  for (int shown = 4; shown >= 1; --shown) {
    z->KindTimer = float(shown) * 10.0f + 0.05f;  // 0.05 is three steps: the fuse stops on the mark
    StepTurns(5);
    EXPECT_EQ(BubbleText(z), std::to_string(shown)) << "fuse " << z->KindTimer;
  }
  // On the ground it stands for three seconds first.
  z->KindTimer = 0.05f;
  StepTurns(5);
  EXPECT_EQ(BubbleText(z), "0");
  EXPECT_EQ(z->State, kZorSpecial);
  const uint32_t id = Id(z);
  // 120 turns are two seconds, still short of the three it stands for. The second 120 bring the
  // total to four seconds, past the explosion.
  StepTurns(120);
  EXPECT_TRUE(Alive(id));
  StepTurns(120);
  EXPECT_FALSE(Alive(id));
  EXPECT_EQ(Data()->suicideKills, 1);
}

TEST_F(KindsTest, ABomberWhoseFuseRunsOutInTheHandBlowsUpAtOnceAndFiveTimesAsFast) {
  BaseZorblin* z = Zorblin("Bomber", 30, 80);
  ASSERT_TRUE(Land(z));
  z->TurnOffAI();
  z->SetState(kZorHeld);
  // At the normal rate 0.1 seconds would last six turns. Five times as fast it is gone in two, so
  // being dead after four turns proves both the faster fuse and the missing three-second stand.
  z->KindTimer = 0.1f;
  const uint32_t id = Id(z);
  StepTurns(4);
  EXPECT_FALSE(Alive(id));
}

TEST_F(KindsTest, ADrillerDigsUnderAnObjectInItsWay) {
  // The block lies on the straight way from row 40 to the tower and is ten high, so the Driller
  // meets it before it can reach its goal.
  ASSERT_NE(MakeBlock(64, 46, 2, 2, 10.0f), nullptr);
  BaseZorblin* z = Zorblin("Driller", 64, 40);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->ParachuteID, -1);
  // Both flags latch: digging and being underground are passing conditions, so they are noted on
  // each turn and tested after the wait.
  bool dug = false, under = false;
  const bool past = StepUntil(4000, [&] {
    dug = dug || z->State == kZorSpecial;
    under = under || Above(z) < -10.0f;
    // Being beyond row 48 is not enough; it must also be back near the surface, so a Driller still
    // in its tunnel does not count as past.
    return z->CurrentTile.second > 48 && Above(z) > -1.0f;
  });
  EXPECT_TRUE(dug);
  EXPECT_TRUE(under) << "it tunnels under the terrain";
  EXPECT_TRUE(past) << z->CurrentTile.first << "," << z->CurrentTile.second << " state " << z->State;
}

TEST_F(KindsTest, ADrillerNeverLandsOnTheTerrainByCollision) {
  BaseZorblin* z = Zorblin("Driller", 40, 40);
  ASSERT_NE(z, nullptr);
  // The collision is handed in directly, with an upward vector such as level ground gives. The
  // Driller must ignore it and stay in its dropping state.
  z->CollideMap(CollisionData{PositionOf(z), PositionOf(z), {0, 1, 0}});
  EXPECT_EQ(z->State, kZorDropping);
}

TEST_F(KindsTest, APsychicMovesTheObjectInItsWay) {
  Cog* block = MakeBlock(64, 46, 2, 2, 10.0f);
  ASSERT_NE(block, nullptr);
  auto* tiles = static_cast<TileComp*>(block->GetComponent(COMP_TILECOMP));
  // The corner tile is noted before the Psychic exists, so a later difference can be put down to
  // its special.
  const TileCoord before = tiles->GetCornerTile();
  BaseZorblin* z = Zorblin("Psychic", 64, 40);
  ASSERT_NE(z, nullptr);
  bool special = false;
  const bool moved = StepUntil(3000, [&] {
    special = special || z->State == kZorSpecial;
    return tiles->GetCornerTile() != before;
  });
  EXPECT_TRUE(special);
  EXPECT_TRUE(moved);
}

TEST_F(KindsTest, APsychicBreaksFreeAfterTwoSecondsOntoAPassableTile) {
  ASSERT_NE(MakeMarker("Cursor", {0, 0, 0}), nullptr);
  BaseZorblin* z = Zorblin("Psychic", 40, 40);
  ASSERT_TRUE(Land(z));
  z->TurnOffAI();
  z->SetState(kZorHeld);
  const Vector3 p = PositionOf(z);
  // 60 turns are one second, inside the two-second wait. The next 70 make 130, just over two
  // seconds, so the break happens within the second stretch.
  StepTurns(60);
  EXPECT_LT((PositionOf(z) - p).Length(), 1.0f) << "it waits two seconds";
  StepTurns(70);
  const Vector3 q = PositionOf(z);
  // Only x and z are compared, because it is falling once free and its height says nothing about
  // the jump of about ten units.
  EXPECT_NEAR(std::hypot(q.x - p.x, q.z - p.z), 10.0f, 1.5f);
  const TilePair t = Map()->WorldToTile(q, true, true);
  EXPECT_TRUE(Map()->GetTile(t.first, t.second)->passable);
  EXPECT_NE(z->State, kZorHeld) << "free, it falls and goes on";
}

TEST_F(KindsTest, ANinjaLeapsOntoAnObjectTwoHigher) {
  // This block is two high, where the Driller and Psychic tests use ten, so the Ninja can leap
  // onto it.
  ASSERT_NE(MakeBlock(64, 46, 2, 2, 2.0f), nullptr);
  BaseZorblin* z = Zorblin("Ninja", 64, 40);
  ASSERT_NE(z, nullptr);
  bool special = false, leapt = false;
  StepUntil(3000, [&] {
    special = special || z->State == kZorSpecial;
    // Being airborne counts only after the special has been seen and while Climbing is set, so the
    // first drop from above cannot pass for a leap.
    leapt = leapt || (special && z->State == kZorAirborne && z->Climbing);
    return leapt;
  });
  EXPECT_TRUE(special);
  EXPECT_TRUE(leapt);
}

TEST_F(KindsTest, ASpikerStopsForItsSpecialWhenTheHandComesNear) {
  BaseZorblin* z = Zorblin("Spiker", 64, 30);
  ASSERT_TRUE(Land(z));
  StepTurns(30);
  EXPECT_NE(z->State, kZorSpecial);
  const Vector3 p = PositionOf(z);
  // The marker named Cursor stands in for the hand. It is made only after the check that the
  // Spiker is not yet in its special, so the change of state must come from the hand's arrival.
  ASSERT_NE(MakeMarker("Cursor", {p.x + 5, p.y + 20, p.z}), nullptr);
  StepTurns(3);
  EXPECT_EQ(z->State, kZorSpecial);
}

TEST_F(KindsTest, TheStandingBasicStaysWhereItLands) {
  BaseZorblin* z = Zorblin("BasicStand", 64, 30);
  ASSERT_TRUE(Land(z));
  const Vector3 p = PositionOf(z);
  StepTurns(300);
  EXPECT_LT(std::hypot(PositionOf(z).x - p.x, PositionOf(z).z - p.z), 1.5f);
}

TEST_F(KindsTest, TheRandomKindWandersFromTileToTile) {
  BaseZorblin* z = Zorblin("Random", 40, 40);
  ASSERT_TRUE(Land(z));
  z->ChangeEffect(kEffectDumb, 100.0f);
  // A set counts a tile once, so stepping back and forth between two tiles never reaches three.
  std::set<TilePair> visited;
  StepUntil(1200, [&] {
    visited.insert(z->CurrentTile);
    return visited.size() >= 3;
  });
  EXPECT_GE(visited.size(), 3u);
}

TEST_F(KindsTest, TheMinerSeeksTheNearestTallObjectAllRoundItsTile) {
  BaseZorblin* z = Zorblin("Miner", 40, 40);
  ASSERT_TRUE(Land(z));
  z->TurnOffAI();
  const TilePair c = z->CurrentTile;
  // The block is placed from the tile the Miner really landed on, three tiles off on both axes, at
  // the far corner of the scan.
  ASSERT_NE(MakeBlock(c.first + 3, c.second + 3, 1, 1, 10.0f), nullptr);
  int result = kPathWalk;
  // The goal is asked for directly while the AI is off, so TargetTile is set by this one call. The
  // result goes in as kPathWalk and must come out unchanged.
  BehaviorRegistry::Instance().GetPathBehavior(kZorMiner)->ChooseGoal(*z, result);
  EXPECT_EQ(z->TargetTile, (TilePair{c.first + 3, c.second + 3})) << "the scan reaches +3 as well as -3";
  EXPECT_EQ(result, kPathWalk);
}

TEST_F(KindsTest, ADeathLeavesItsEffectUnlessTheExplosionSaysNone) {
  for (int cause : {kDamageTrap, kDamageExplosionNoEffect}) {
    SCOPED_TRACE(cause);
    BaseZorblin* z = Zorblin("Basic", 40, 40);
    ASSERT_TRUE(Land(z));
    StepTurns(2);
    // The count is taken anew for each cause and compared as a difference, because an effect left
    // by the first pass may still be there in the second.
    const int before = CountOf("ZorblinDeathCog");
    // The tile belongs to the map and outlives the Zorblin, so it is looked up before the damage,
    // while CurrentTile can still be read.
    const Tile* tile = Map()->GetTile(z->CurrentTile.first, z->CurrentTile.second);
    const int count = tile->zorblinCount;
    z->Damage({0, -100, cause});
    StepTurns(2);
    EXPECT_EQ(CountOf("ZorblinDeathCog") - before, cause == kDamageTrap ? 1 : 0);
    EXPECT_EQ(tile->zorblinCount, count - 1) << "the tile count is lowered either way";
  }
}

}  // namespace
}  // namespace gametest
