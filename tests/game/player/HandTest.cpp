// The hand on the arena: hovering under the mouse, the dive, grabbing and throwing, the bomb,
// the earned-credits text and the stun.
#include <cmath>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "PlayerWorld.h"
#include "game/core/DataController.h"
#include "game/core/Ground.h"
#include "game/player/CursorComp.h"
#include "game/zorblins/BaseZorblin.h"
#include "graphics/overlay/HudDisplay.h"
#include "physics/PhysicsComp.h"
#include "platform/input/ScriptedInputSystem.h"

namespace gametest {
namespace {

using DREV::Vector3;

// Time in these tests moves only through turns, by StepTurns or by the MouseOver, Button and Click
// helpers that step turns themselves. A value read between two helper calls is therefore the state
// at the end of a turn.
class HandTest : public PlayerArena {
 protected:
  DREV::Positional* HandPos() { return Hand()->GetPositional(); }
  static DREV::Positional* PosOf(DREV::Cog* c) {
    // The cast is unchecked and relies on COMP_POSITIONAL being the id the component was fetched
    // by. The cog is dereferenced at once, so it must not be null.
    return static_cast<DREV::Positional*>(c->GetComponent(DREV::COMP_POSITIONAL));
  }
  // A ball at rest on the ground under the hand's spot.
  DREV::Cog* BallAt(const Vector3& ground) { return CreateAt("PhysicsBall", ground + Vector3{0, 0.6f, 0}); }
};

TEST_F(HandTest, TheHandHoversAtItsHeightOverTheGroundUnderTheMouse) {
  const Vector3 spot = TileGround(66, 24);
  ASSERT_TRUE(MouseOver(spot));
  EXPECT_NEAR(HandPos()->Position.x, spot.x, 1.5f);
  EXPECT_NEAR(HandPos()->Position.z, spot.z, 1.5f);
  // The ground is sampled under the hand itself, not under the spot. The hand may be up to 1.5 off
  // sideways, and on a slope that would spoil the tight 0.01 check of the height.
  const float ground = GroundNow()->SampleHeight(HandPos()->Position.x, HandPos()->Position.z);
  EXPECT_NEAR(HandPos()->Position.y, ground + 15.0f, 0.01f);
}

TEST_F(HandTest, HoldingTheButtonDivesToTheBottomIn125SecondsThenItRisesBackIn2) {
  ASSERT_TRUE(MouseOver(TileGround(66, 24)));
  Button(0, true, 75);  // 1.25 s at 60 turns a second
  EXPECT_NEAR(Hand()->GetHoverHeight(), 2.0f, 0.05f);
  EXPECT_TRUE(Hand()->IsRecovering());  // empty-handed: it comes back up
  // 115 turns here and 5 below make 120, which is 2 s at 60 turns a second. Checking just short of
  // the end shows that the climb from 2 to 15 is not finished early.
  Button(0, false, 115);
  EXPECT_LT(Hand()->GetHoverHeight(), 15.0f);
  StepTurns(5);  // 2 s from the bottom, give or take the turn the input arrives in
  EXPECT_NEAR(Hand()->GetHoverHeight(), 15.0f, 0.01f);
}

TEST_F(HandTest, AGrabbedBallIsThrownAlongTheDragWithTheLift) {
  const Vector3 spot = TileGround(66, 24);
  DREV::Cog* ball = BallAt(spot);
  ASSERT_NE(ball, nullptr);
  StepTurns(30);
  ASSERT_TRUE(MouseOver(PosOf(ball)->Position));
  // 80 turns is a little more than the 75 a full dive takes, so the hand has reached the bottom by
  // the check.
  Button(0, true, 80);
  // The grabbed id is signed because -1 means an empty hand, hence the cast of the cog's id.
  ASSERT_EQ(Hand()->GetGrabbedID(), int32_t(ball->GetID()));
  auto* body = static_cast<DREV::PhysicsComp*>(ball->GetComponent(DREV::COMP_PHYSICSCOMP));
  EXPECT_FALSE(body->UseGravity);
  // The held ball goes where the hand goes.
  EXPECT_LT((PosOf(ball)->Position - HandPos()->Position).Length(), 0.5f);
  int x0 = 0, y0 = 0;
  ASSERT_TRUE(PixelOver(HandPos()->Position, 15.0f, x0, y0));
  const Vector3 start = PosOf(ball)->Position;
  // A 200-pixel drag to the left over a few turns, released while moving.
  for (int i = 1; i <= 5; ++i) MouseTo(x0 - 40 * i, y0, 1);
  // The velocity is read before the release, since Button steps a turn and the hand may have
  // changed speed by then.
  const Vector3 handVelocity = HandPos()->Velocity;
  Button(0, false, 1);
  EXPECT_EQ(Hand()->GetGrabbedID(), -1);
  EXPECT_TRUE(body->UseGravity);
  StepTurns(90);
  const Vector3 moved = PosOf(ball)->Position - start;
  const Vector3 drag = Vector3{handVelocity.x, 0, handVelocity.z}.Normalized();
  // The dot product with the unit drag direction gives the distance flown along the drag. With a
  // drag of (-1, 0, 0), a move of (-12, 1, 3) counts as 12, so sideways drift and height play no
  // part.
  EXPECT_GT(moved.x * drag.x + moved.z * drag.z, 10.0f);
}

TEST_F(HandTest, AZorblinIsHeldInStateThreeWithoutCollisionsAndLandsAirborne) {
  const Vector3 spot = TileGround(66, 24);
  DREV::Cog* z = CreateAt("Basic", spot);
  ASSERT_NE(z, nullptr);
  auto* zorblin = static_cast<DREV::BaseZorblin*>(z->GetComponent(DREV::COMP_BASEZORBLIN));
  // Waits at most 900 turns, 15 s, for the drop to end. The assertion after the loop tells a
  // landing from a timeout.
  for (int i = 0; i < 900 && zorblin->State == DREV::kZorDropping; ++i) StepTurns(1);
  ASSERT_NE(zorblin->State, DREV::kZorDropping);
  // Hold the hand over it while it walks, until it is caught.
  Input()->SetButton(0, true);
  // The zorblin walks on, so the hand is aimed at its current position again every 20 turns. The
  // button stays down throughout, and the loop ends on the turn of the catch.
  for (int i = 0; i < 240 && Hand()->GetGrabbedID() != int32_t(z->GetID()); ++i) {
    if (i % 20 == 0) { ASSERT_TRUE(MouseOver(PosOf(z)->Position, 1)); }
    StepTurns(1);
  }
  ASSERT_EQ(Hand()->GetGrabbedID(), int32_t(z->GetID()));
  EXPECT_EQ(zorblin->State, DREV::kZorHeld);
  EXPECT_FALSE(zorblin->ReactsToCollision);
  StepTurns(2);
  // One turn passes here, so the state is read right after the release, before the zorblin has had
  // time to land.
  Button(0, false);
  EXPECT_EQ(zorblin->State, DREV::kZorAirborne);
  EXPECT_TRUE(zorblin->ReactsToCollision);
}

TEST_F(HandTest, ReleasingWhenTheHeldCogIsGoneClearsTheHold) {
  DREV::Cog* ball = BallAt(TileGround(66, 24));
  StepTurns(30);
  ASSERT_TRUE(MouseOver(PosOf(ball)->Position));
  Button(0, true, 80);
  ASSERT_EQ(Hand()->GetGrabbedID(), int32_t(ball->GetID()));
  // The ball goes while the button is still down and the hand still holds its id. The release
  // below has to work with an id whose cog is gone, and the ball pointer is not used again.
  DREV::CogManager::Instance().DestroyCog(ball->GetID());
  Button(0, false);
  EXPECT_EQ(Hand()->GetGrabbedID(), -1);
  EXPECT_TRUE(Hand()->IsRecovering());
}

TEST_F(HandTest, TheBombIsDroppedAtTheHandAndARightClickLeavesBombMode) {
  ASSERT_TRUE(MouseOver(TileGround(66, 24)));
  Data()->SelectTrapOnCursor("bomb");
  EXPECT_TRUE(Hand()->IsBombMode());
  Button(0, true);
  const auto bombs = DREV::CogManager::Instance().GetGroupCogs("bombs");
  // A fatal check, because the next line indexes the first bomb.
  ASSERT_EQ(bombs.size(), 1u);
  EXPECT_NEAR(PosOf(bombs[0])->Position.x, HandPos()->Position.x, 2.0f);
  Button(0, false);
  EXPECT_EQ(Credits(), 500);  // bombs cost nothing here
  Click(1);
  EXPECT_FALSE(Hand()->IsBombMode());
}

TEST_F(HandTest, EarnedCreditsAddUpInTheRisingTextAndStartAgainOnceFaded) {
  auto* text = static_cast<DREV::HudDisplay*>(Named("Cursor")->GetComponent(DREV::COMP_HUDDISPLAY));
  Data()->EarnPoints(5);
  // No turn has passed since the points were earned, so the text changes within the call itself.
  EXPECT_EQ(text->GetText(), "$5");
  StepTurns(30);
  Data()->EarnPoints(3);
  // 30 turns later the first text is still up, so 3 is added to 5. After the fade further down,
  // the sum starts from nothing and 2 shows as $2, not $10.
  EXPECT_EQ(text->GetText(), "$8");
  EXPECT_TRUE(text->IsNumberShown());
  StepTurns(60);
  EXPECT_GT(text->Offset.y, 0.0f);
  StepTurns(120);  // past the float time
  EXPECT_FALSE(text->IsNumberShown());
  Data()->EarnPoints(2);
  EXPECT_EQ(text->GetText(), "$2");
}

TEST_F(HandTest, AStunKeepsTheHandBusyUntilItsAnimationEnds) {
  DREV::Cog* ball = BallAt(TileGround(66, 24));
  StepTurns(30);
  ASSERT_TRUE(MouseOver(PosOf(ball)->Position));
  Button(0, true, 80);
  ASSERT_EQ(Hand()->GetGrabbedID(), int32_t(ball->GetID()));
  Hand()->Release(true);
  EXPECT_TRUE(Hand()->IsBusy());
  // The end of the animation is reported by hand, so the test does not depend on the length of the
  // stun clip. The hand must be busy until this call and free straight after it.
  Hand()->AnimationCallback("Stun");
  EXPECT_FALSE(Hand()->IsBusy());
  Button(0, false);
}

TEST_F(HandTest, AHeldButtonWhenTrapModeEndsDoesNotDiveUntilReleasedOnce) {
  ASSERT_TRUE(MouseOver(TileGround(66, 24)));
  Data()->SelectTrapOnCursor("Fan");
  Button(0, true, 2);
  Click(1);  // leaves trap mode with the left button still down
  Input()->SetButton(0, true);
  // The same 30 turns are enough for a visible dive in the second half of the test, so staying at
  // 15 here is not for lack of time.
  StepTurns(30);
  EXPECT_NEAR(Hand()->GetHoverHeight(), 15.0f, 0.01f);
  Button(0, false, 2);
  Button(0, true, 30);
  EXPECT_LT(Hand()->GetHoverHeight(), 15.0f);
  Button(0, false);
}

}  // namespace
}  // namespace gametest
