// Squads on the arena: the leader recruits five, the followers follow at a speed by their
// distance, the squad is released when the leader is grabbed and scattered when it goes, and
// the turn's update drops squads without a leader.
#include <cstdlib>

#include "DREV/cog/Cog.h"
#include "DREV/cog/Positional.h"
#include "ZorblinWorld.h"
#include "game/tiles/TileMap.h"
#include "game/zorblins/Squads.h"

using namespace DREV;

namespace gametest {
namespace {

// Some tests let the arena's turns drive recruiting and following, while others call AddFollower,
// UpdateSquad or DissolveSquad directly to check one step alone. Membership is seen from both
// ends: a Zorblin's CurrentSquad and the squad's Followers must agree.
class SquadTest : public ZorblinArena {
 protected:
  void SetUp() override {
    ZorblinArena::SetUp();
    ASSERT_TRUE(MakeTower());
  }
  SquadList& List() { return *SquadList::Current(); }
};

TEST_F(SquadTest, TheLeaderRecruitsFiveAndTheyFollowIt) {
  BaseZorblin* leader = Zorblin("Squad", 64, 30);
  ASSERT_NE(leader, nullptr);
  ASSERT_NE(leader->CurrentSquad, nullptr);
  EXPECT_TRUE(leader->IsLeader());
  ASSERT_EQ(List().Squads.size(), 1u);
  std::vector<BaseZorblin*> others;
  // Six candidates stand within a few tiles of the leader, one more than a squad may hold.
  for (TilePair t : {TilePair{62, 29}, {66, 29}, {64, 28}, {63, 28}, {65, 28}, {62, 27}}) {
    others.push_back(Zorblin("Basic", t.first, t.second));
    ASSERT_NE(others.back(), nullptr);
  }
  ASSERT_TRUE(Land(leader));
  EXPECT_TRUE(StepUntil(1200, [&] { return leader->CurrentSquad->Followers.size() == 5; }));
  // One more second with the sixth candidate still about gives the leader the chance to take too
  // many.
  StepTurns(60);
  EXPECT_EQ(leader->CurrentSquad->Followers.size(), 5u) << "never more than five";
  int following = 0;
  for (BaseZorblin* z : others) {
    if (!z->IsFollower()) continue;
    ++following;
    // The squads update once a turn, before the leader takes its next tile.
    EXPECT_LE(std::abs(z->TargetTile.first - leader->CurrentTile.first), 1);
    EXPECT_LE(std::abs(z->TargetTile.second - leader->CurrentTile.second), 1);
    EXPECT_TRUE(z->State == kZorWalking || z->State == kZorAirborne || z->State == kZorHeld) << z->State;
  }
  EXPECT_EQ(following, 5);
}

TEST_F(SquadTest, AFollowerSpeedsUpWithItsDistanceButNeverBeyondItsOwnSpeed) {
  BaseZorblin* leader = Zorblin("Squad", 40, 40);
  BaseZorblin* f = Zorblin("Basic", 42, 40);
  ASSERT_TRUE(leader && f && leader->CurrentSquad);
  ASSERT_TRUE(AddFollower(*leader->CurrentSquad, *f));
  // With a leader speed of 1 the expected speed is 0.9 plus 0.1 a tile: 10 tiles give 1.9, 1 gives
  // 1.0 and 0 gives 0.9. In the last case 1.9 is cut to the follower's own 1.2.
  struct Case {
    int behind;
    float own, expect;
  } cases[] = {{10, 5.0f, 1.9f}, {1, 5.0f, 1.0f}, {0, 5.0f, 0.9f}, {10, 1.2f, 1.2f}};
  for (const Case& c : cases) {
    leader->MoveSpeed = 1.0f;
    f->MoveSpeed = c.own;
    leader->CurrentTile = {40, 40};
    // The follower is also half as far off on the other axis, 10 and 5 in the first case. The
    // expected 1.9 fits the larger of the two, not their sum of 15.
    f->CurrentTile = {40 - c.behind, 40 + c.behind / 2};
    UpdateSquad(*leader->CurrentSquad);
    EXPECT_NEAR(f->FollowerSpeed, c.expect, 1e-5) << c.behind << " tiles behind";
    EXPECT_EQ(f->TargetTile, leader->CurrentTile);
  }
}

TEST_F(SquadTest, AddingStopsAtFiveAndASquadMemberIsNeverRecruitedAgain) {
  BaseZorblin* leader = Zorblin("Squad", 40, 40);
  ASSERT_TRUE(leader && leader->CurrentSquad);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(AddFollower(*leader->CurrentSquad, *Zorblin("Basic", 30 + 2 * i, 30)));
  BaseZorblin* sixth = Zorblin("Basic", 50, 30);
  // The refusal must leave the sixth untouched: AddFollower returns false and its CurrentSquad
  // stays null.
  EXPECT_FALSE(AddFollower(*leader->CurrentSquad, *sixth));
  EXPECT_EQ(sixth->CurrentSquad, nullptr);
}

TEST_F(SquadTest, GrabbingTheLeaderReleasesItsFollowersAndKeepsTheSquad) {
  BaseZorblin* leader = Zorblin("Squad", 40, 40);
  ASSERT_TRUE(leader && leader->CurrentSquad);
  std::vector<BaseZorblin*> fs;
  for (int i = 0; i < 3; ++i) {
    fs.push_back(Zorblin("Basic", 36 + 2 * i, 36));
    AddFollower(*leader->CurrentSquad, *fs.back());
  }
  // The state is set directly; the turns that follow let the squad's update notice it and release
  // the followers.
  leader->SetState(kZorHeld);
  StepTurns(2);
  EXPECT_TRUE(leader->CurrentSquad->Followers.empty());
  EXPECT_TRUE(leader->IsLeader()) << "the leader stays leader of an empty squad";
  for (BaseZorblin* f : fs) EXPECT_EQ(f->CurrentSquad, nullptr);
}

TEST_F(SquadTest, AGrabbedFollowerLeavesItsSquad) {
  BaseZorblin* leader = Zorblin("Squad", 40, 40);
  BaseZorblin* f = Zorblin("Basic", 44, 40);
  ASSERT_TRUE(leader && f && leader->CurrentSquad);
  AddFollower(*leader->CurrentSquad, *f);
  // Only the follower is held here, so it alone leaves; the leader keeps its squad, now empty.
  f->SetState(kZorHeld);
  StepTurns(2);
  EXPECT_EQ(f->CurrentSquad, nullptr);
  EXPECT_TRUE(leader->CurrentSquad->Followers.empty());
}

TEST_F(SquadTest, DestroyingTheLeaderScattersTheFollowersOnTheMapAndFreesTheSquad) {
  // The leader and its followers stand by the map's corner on purpose, so that a scatter of
  // several tiles would often point off the map.
  BaseZorblin* leader = Zorblin("Squad", 2, 2);
  ASSERT_TRUE(leader && leader->CurrentSquad);
  std::vector<BaseZorblin*> fs;
  for (int i = 0; i < 5; ++i) {
    fs.push_back(Zorblin("Basic", 1 + i, 1));
    AddFollower(*leader->CurrentSquad, *fs.back());
  }
  // The leader's pointer is not used after this. The followers are still alive, so their fields
  // can be read once the turn has freed the squad.
  leader->Owner()->Destroy();
  StepTurns(1);
  EXPECT_TRUE(List().Squads.empty());
  for (BaseZorblin* f : fs) {
    EXPECT_EQ(f->CurrentSquad, nullptr);
    const int dx = std::abs(f->TargetTile.first - f->CurrentTile.first);
    const int dz = std::abs(f->TargetTile.second - f->CurrentTile.second);
    EXPECT_TRUE(Map()->IsInside(f->TargetTile.first, f->TargetTile.second)) << "kept on the map";
    // Near the corner a scatter may be cut short by the map's edge, never sent to the origin.
    EXPECT_LE(dx, 5);
    EXPECT_LE(dz, 5);
    // Every follower must be sent at least one tile away, so a scatter cut short at the edge may
    // not end on the tile it stands on.
    EXPECT_GE(dx + dz, 1);
  }
}

TEST_F(SquadTest, TheTurnsUpdateDropsASquadWithoutALeaderAndStillUpdatesTheOneMovedIntoItsPlace) {
  BaseZorblin* a = Zorblin("Squad", 30, 30);
  BaseZorblin* b = Zorblin("Squad", 50, 50);
  BaseZorblin* f = Zorblin("Basic", 52, 52);
  ASSERT_TRUE(a && b && f && a->CurrentSquad && b->CurrentSquad);
  AddFollower(*b->CurrentSquad, *f);
  // The record's address is kept here because dissolving clears the leader's own pointer to it.
  SquadRecord* first = a->CurrentSquad;
  // Dissolving takes the leader away; the record is dropped from the list by the update below.
  DissolveSquad(*first);
  EXPECT_EQ(a->CurrentSquad, nullptr);
  // The false target shows whether the follower was updated. If the pass moved on after filling
  // the gap with the last record, that squad would be skipped and the target would stay at (0, 0).
  f->TargetTile = {0, 0};
  UpdateAllSquads(List());
  ASSERT_EQ(List().Squads.size(), 1u);
  EXPECT_EQ(List().Squads[0], b->CurrentSquad);
  EXPECT_EQ(f->TargetTile, b->CurrentTile) << "the moved record was updated in the same pass";
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

TEST_F(SquadTest, WithTheHandOverTheLeaderOnlyTheFirstFollowerNearItJumpsAtIt) {
  BaseZorblin* leader = Zorblin("Squad", 40, 40);
  BaseZorblin* first = Zorblin("Basic", 41, 40);
  BaseZorblin* second = Zorblin("Basic", 39, 40);
  ASSERT_TRUE(leader && first && second && leader->CurrentSquad);
  ASSERT_TRUE(Land(leader) && Land(first) && Land(second));
  // With the AI off the three keep their places and states, so a jump can come only from the
  // squad's update.
  leader->TurnOffAI();
  first->TurnOffAI();
  second->TurnOffAI();
  StepTurns(2);
  // Both followers stand one tile from the leader, on opposite sides, so the order in which they
  // are added decides which is first.
  AddFollower(*leader->CurrentSquad, *first);
  AddFollower(*leader->CurrentSquad, *second);
  const Vector3 p = PositionOf(leader);
  ASSERT_NE(MakeMarker("Cursor", {p.x, p.y + 15, p.z}), nullptr);
  // One direct update with no turn after it lets the states be read at once, before the jumper can
  // land or the second follower gets another chance.
  UpdateSquad(*leader->CurrentSquad);
  EXPECT_EQ(first->State, kZorAirborne);
  EXPECT_NE(second->State, kZorAirborne);
}

}  // namespace
}  // namespace gametest
