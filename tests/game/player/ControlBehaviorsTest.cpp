// The control behaviours, each run on a cog of the arena on the fixed step.
#include <cmath>

#include "DREV/base/GameClock.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
#include "DREV/engine/CoreEngine.h"
#include "PlayerWorld.h"
#include "game/core/Behaviors.h"
#include "game/core/DataController.h"
#include "game/core/Ground.h"
#include "game/player/ControlBehaviors.h"
#include "game/player/CursorComp.h"
#include "game/tiles/TileMap.h"
#include "game/zorblins/BaseZorblin.h"
#include "graphics/model/Model.h"
#include "physics/PhysicsComp.h"
#include "platform/input/ScriptedInputSystem.h"

namespace gametest {
namespace {

using DREV::Vector3;

// Runs the control behaviours by hand on probe cogs or on the arena's own camera and hand, then
// checks the velocity, position or state they leave. The usual path is to set the scripted input,
// step a turn so that the game reads it, call the behaviour once and look at the cog. Stepping
// also runs the arena's own cogs, so several tests switch the hand off or set a position again
// after the turn. Some behaviour state is shared rather than kept on a cog, so it is reset before
// each test.
constexpr int kW = 17, kA = 30, kS = 31, kD = 32, kG = 34, kSpace = 57, kLeft = 203;

class ControlBehaviorsTest : public PlayerArena {
 protected:
  void SetUp() override {
    PlayerArena::SetUp();
    // The reset takes no cog: this state, such as whether the camera is rotating, would otherwise
    // carry over from one test into the next.
    DREV::ResetControlBehaviorState();
  }
  // A cog of the given components at the point, attached.
  DREV::Cog* Probe(std::initializer_list<uint32_t> ids, const Vector3& at) {
    // The counter is static, so each probe in the run gets a fresh archetype name (BehaviorProbe1,
    // BehaviorProbe2, ...) and CreateAt builds this set of components, not an earlier one.
    static int n = 0;
    const std::string name = "BehaviorProbe" + std::to_string(++n);
    DREV::CogManager& cm = DREV::CogManager::Instance();
    auto* c = new DREV::CogComposer;
    c->SetName(name);
    // Every probe gets a Positional, since PosOf uses the component without a null check.
    c->AddComponent(DREV::COMP_POSITIONAL, cm.FindFactory(DREV::COMP_POSITIONAL));
    for (uint32_t id : ids) c->AddComponent(id, cm.FindFactory(id));
    cm.RegisterArchetype(name, c);
    return cm.CreateAt(name, at);
  }
  static DREV::Positional* PosOf(DREV::Cog* c) {
    return static_cast<DREV::Positional*>(c->GetComponent(DREV::COMP_POSITIONAL));
  }
  // One turn of input, then the behaviour once.
  void With(std::initializer_list<int> keys, void (*behavior)(DREV::Cog&), DREV::Cog* cog) {
    // The keys stay down through the turn and the call, and are let go after it. The game reads
    // the release on the next turn, so a following With({}) runs with no key down.
    for (int k : keys) Input()->SetKey(k, true);
    StepTurns(1);
    behavior(*cog);
    for (int k : keys) Input()->SetKey(k, false);
  }
};

TEST_F(ControlBehaviorsTest, EveryBehaviourIsAMappedFunction) {
  for (const char* name : DREV::kControlBehaviorNames)
    EXPECT_NE(DREV::CogManager::Instance().FindMappedFunction(name), nullptr) << name;
}

TEST_F(ControlBehaviorsTest, WASDMovePushesAlongTheFacingAndSlowsWithoutKeys) {
  DREV::Cog* c = Probe({}, {100, 50, 100});
  With({kW}, DREV::WASDMove, c);
  EXPECT_NEAR(PosOf(c)->Velocity.z, -15.0f, 1e-3f);
  // Opposite keys add no push, yet they still count as keys held: the speed stays at -15 and is
  // not slowed.
  With({kW, kS}, DREV::WASDMove, c);  // both: they cancel
  EXPECT_NEAR(PosOf(c)->Velocity.z, -15.0f, 1e-3f);
  With({}, DREV::WASDMove, c);
  // With no key down one call keeps 85 percent of the speed: -15 becomes -12.75.
  EXPECT_NEAR(PosOf(c)->Velocity.z, -15.0f * 0.85f, 1e-3f);
  With({kD}, DREV::WASDMove, c);
  EXPECT_NEAR(PosOf(c)->Velocity.x, -15.0f, 1e-3f);  // the side axis is f x up = (1, 0, 0)... turned
}

// Two probes start from the same place, one pushed by the key and one by the pointer, so their
// velocities can be compared directly.
TEST_F(ControlBehaviorsTest, GameCameraMoveBeyondTheLeftEdgePushesAsTheLeftKey) {
  DREV::Cog* a = Probe({}, {200, 50, 200});
  DREV::Cog* b = Probe({}, {200, 50, 200});
  // The pointer rests in mid window first, so that only the key pushes the first probe.
  MouseTo(400, 300, 1);
  With({kLeft}, DREV::GameCameraMove, a);
  MouseTo(-20, 300, 1);
  DREV::GameCameraMove(*b);
  EXPECT_NEAR((PosOf(a)->Velocity - PosOf(b)->Velocity).Length(), 0.0f, 1e-4f);
  // Without this the comparison above would also pass if neither probe had moved.
  EXPECT_GT(PosOf(a)->Velocity.Length(), 14.0f);
}

TEST_F(ControlBehaviorsTest, GameCameraZoomKeepsBetweenItsHeights) {
  DREV::Cog* cam = Named("Camera");
  DREV::Positional* p = PosOf(cam);
  struct Case {
    float y;
    int wheel;
    bool pushed;
  };
  // A positive wheel turn is refused at 21.4 and taken at 21.5; a negative one is refused at 99.6
  // and taken at 50. The limits depend on the direction of the turn.
  for (const Case& k :
       {Case{21.4f, 120, false}, Case{21.5f, 120, true}, Case{99.6f, -120, false}, Case{50, -120, true}}) {
    p->Position.y = k.y;
    p->Velocity = {0, 0, 0};
    Input()->TurnWheel(k.wheel);
    StepTurns(1);
    // The turn may have moved the camera, so its height and rest are restored and any speed seen
    // below comes from this one call.
    p->Position.y = k.y;
    p->Velocity = {0, 0, 0};
    DREV::GameCameraZoom(*cam);
    EXPECT_EQ(p->Velocity.Length() > 0, k.pushed) << k.y;
  }
  p->Position.y = 10;
  p->Velocity = {0, -5, 0};
  StepTurns(1);
  p->Position.y = 10;
  DREV::GameCameraZoom(*cam);
  // A camera under the lowest height is put at exactly 20 and its vertical speed is cleared, so it
  // does not sink again.
  EXPECT_EQ(p->Position.y, 20.0f);
  EXPECT_EQ(p->Velocity.y, 0.0f);
}

TEST_F(ControlBehaviorsTest, GameCameraRotateWaitsForTheHandInTrapMode) {
  DREV::Cog* cam = Named("Camera");
  Data()->SelectTrapOnCursor("Fan");
  // The hand's own step would take the right click first.
  Data()->SetCursorActive(false);
  MouseTo(400, 300, 1);
  Input()->SetButton(1, true);
  StepTurns(1);
  DREV::GameCameraRotate(*cam);
  EXPECT_FALSE(DREV::IsCameraRotating());
  Input()->SetButton(1, false);
  StepTurns(1);
  // The behaviour runs once with the button up, so that the next press counts as a new one.
  DREV::GameCameraRotate(*cam);
  Data()->SelectTrapOnCursor("bomb");  // out of trap mode
  const Vector3 before = PosOf(cam)->Position;
  Input()->SetButton(1, true);
  // The relative motion and the pointer's place are set to agree: 400 + 30 = 430.
  Input()->MoveMouse(30, 0);
  Input()->SetCursor(430, 300);
  StepTurns(1);
  DREV::GameCameraRotate(*cam);
  EXPECT_TRUE(DREV::IsCameraRotating());
  // Rotating shifts the camera's position too, not just its facing.
  EXPECT_GT((PosOf(cam)->Position - before).Length(), 0.1f);
  Input()->SetButton(1, false);
  StepTurns(1);
  DREV::GameCameraRotate(*cam);
  EXPECT_FALSE(DREV::IsCameraRotating());
}

TEST_F(ControlBehaviorsTest, SmoothMistMotionKeepsAboveTheGroundAndDriftsSlowly) {
  const Vector3 g = TileGround(60, 30);
  DREV::Cog* mist = Probe({DREV::COMP_PHYSICSCOMP}, g - Vector3{0, 3, 0});
  // Gravity is turned off on the body so that it adds nothing to the speeds measured below.
  auto* body = static_cast<DREV::PhysicsComp*>(mist->GetComponent(DREV::COMP_PHYSICSCOMP));
  body->UseGravity = false;
  DREV::SmoothMistMotion(*mist);
  // The mist starts 3 under the ground and a single call lifts it to 0.75 above the height sampled
  // at its own x and z.
  EXPECT_NEAR(PosOf(mist)->Position.y, GroundNow()->SampleHeight(g.x, g.z) + 0.75f, 1e-3f);
  for (int i = 0; i < 120; ++i) {
    StepTurns(1);
    DREV::SmoothMistMotion(*mist);
    EXPECT_LE(PosOf(mist)->Velocity.Length(), 5.0f + 1e-3f);
  }
  StepTurns(1);
  PosOf(mist)->Velocity = {4, 0, 0};
  DREV::SmoothMistMotion(*mist);
  // One call takes off 1/180 of the speed: 4 becomes about 3.978.
  EXPECT_NEAR(PosOf(mist)->Velocity.x, 4.0f - 4.0f / 180.0f, 1e-3f);
  DREV::Cog* plain = Probe({}, g - Vector3{0, 3, 0});
  DREV::SmoothMistMotion(*plain);  // no body: nothing
  EXPECT_NEAR(PosOf(plain)->Position.y, g.y - 3, 1e-3f);
}

TEST_F(ControlBehaviorsTest, MouseProjectPositionPutsTheCogOverTheMousePoint) {
  DREV::Cog* c = Probe({}, {0, 0, 0});
  // The behaviour has to place the cog even while the game clock is paused.
  Engine()->GetGameClock().SetPaused(true);
  const Vector3 spot = TileGround(66, 24);
  int x = 0, y = 0;
  ASSERT_TRUE(PixelOver(spot, 25.0f, x, y));
  MouseTo(x, y, 1);
  DREV::MouseProjectPosition(*c);
  EXPECT_NEAR(PosOf(c)->Position.x, spot.x, 1.0f);
  EXPECT_NEAR(PosOf(c)->Position.z, spot.z, 1.0f);
  // The height is sampled where the cog landed, not at the spot: x and z may be up to 1 off, and
  // on a slope that alone could exceed 0.01.
  EXPECT_NEAR(PosOf(c)->Position.y, GroundNow()->SampleHeight(PosOf(c)->Position.x, PosOf(c)->Position.z) + 25.0f,
              0.01f);
  Engine()->GetGameClock().SetPaused(false);
  // The hand, its cursor switched off, is left alone.
  Data()->SetCursorActive(false);
  DREV::Cog* hand = Named("Cursor");
  // The pointer moves 50 pixels, so a hand that still followed it would show a change.
  MouseTo(x + 50, y, 1);
  const Vector3 before = PosOf(hand)->Position;
  DREV::MouseProjectPosition(*hand);
  EXPECT_EQ(PosOf(hand)->Position, before);
}

TEST_F(ControlBehaviorsTest, TheReadOuts) {
  DREV::Cog* c = Probe({}, {10, 20, 30});
  PosOf(c)->Velocity = {3, 4, 0};
  DREV::OutputCogPosition(*c);
  auto values = DREV::Console::Instance().DebugValues();
  // CogPos shows the speed, not the place: velocity (3, 4, 0) has length 5.
  EXPECT_EQ(values["CogPos"], "5");
  Data()->SetCredits(42);
  DREV::OutputPlayerStats(*c);
  values = DREV::Console::Instance().DebugValues();
  EXPECT_EQ(values["Tower HP"], "It's GONE!");
  EXPECT_EQ(values["Points"], "42");
  // The space at the end belongs to the key. A key that does not match would give an empty string
  // here, not an error.
  EXPECT_EQ(values["Kills "], "0");
  EXPECT_EQ(values["Num Zorblins "], "0");
  EXPECT_FALSE(values["Pos"].empty());
  ASSERT_NE(DREV::CogManager::Instance().Create("Data/BaseTower.xml"), nullptr);
  DREV::OutputPlayerStats(*c);
  EXPECT_NE(DREV::Console::Instance().DebugValues()["Tower HP"], "It's GONE!");
  DREV::FollowCursor(*c);  // looks the cogs up and changes nothing
  EXPECT_EQ(PosOf(c)->Position, (Vector3{10, 20, 30}));
}

TEST_F(ControlBehaviorsTest, TrapDropSelectsByKeyAndSkipsDisabledTraps) {
  DREV::Cog* hand = Named("Cursor");
  Input()->SetKey(kKeyC, true);
  // At 60 turns a second a quarter second is 15 turns, so 16 are sure to pass one poll.
  StepTurns(16);  // a poll every quarter second, the hand's own turns included
  DREV::TrapDrop(*hand);
  EXPECT_TRUE(Hand()->IsTrapMode());
  Input()->SetKey(kKeyC, false);
  Hand()->SelectTrap("bomb");
  Data()->DisableTrap("Fan");
  Input()->SetKey(kKeyC, true);
  // Two poll intervals go by, so the bomb staying in the hand means that the disabled trap was
  // refused, not that the poll was missed.
  StepTurns(30);
  DREV::TrapDrop(*hand);
  EXPECT_FALSE(Hand()->IsTrapMode());
  EXPECT_TRUE(Hand()->IsBombMode());
  Input()->SetKey(kKeyC, false);
}

TEST_F(ControlBehaviorsTest, TrapDropLaysTheTowerWithTInEditModeOnly) {
  DREV::Cog* c = Probe({}, TileGround(40, 20));
  Input()->SetKey(kKeyT, true);
  StepTurns(20);
  DREV::TrapDrop(*c);
  EXPECT_EQ(Named("Tower"), nullptr);
  Data()->SetEditMode(true);
  StepTurns(20);
  // Without this second added by hand the poll interval would not run out, however many turns are
  // stepped.
  Engine()->GetGameClock().mGameSeconds += 1;  // the clock stands in edit mode
  DREV::TrapDrop(*c);
  EXPECT_NE(Named("Tower"), nullptr);
  Input()->SetKey(kKeyT, false);
}

TEST_F(ControlBehaviorsTest, DisplayQuadTreeNodeTintsByTheCell) {
  DREV::Cog* c = Probe({DREV::COMP_MODEL}, {100, 10, 100});
  // The turn files the probe in the quad tree; the level and cell read below exist only after
  // that.
  StepTurns(1);
  DREV::DisplayQuadTreeNode(*c);
  auto* m = static_cast<DREV::Model*>(c->GetComponent(DREV::COMP_MODEL));
  ASSERT_TRUE(PosOf(c)->Filed);
  const int L = PosOf(c)->TreeLevel, a = PosOf(c)->TreeCellI, b = PosOf(c)->TreeCellJ;
  EXPECT_EQ(m->ModelColor.a, 0.5f);
  // The mask keeps the low byte, so the colour stays under 1. With L = 3, a = 2 and b = 1: 5 * 127
  // = 635, its low byte is 123, and red is 123 / 256, about 0.48.
  EXPECT_EQ(m->ModelColor.r, float(((L * b + a) * 127) & 255) / 256.0f);
}

TEST_F(ControlBehaviorsTest, GunifyFiresBallsAlongTheFacingAtMostEvery005Seconds) {
  DREV::Cog* gun = Probe({}, {200, 40, 200});
  // Shots are counted as the growth in the number of all cogs, so nothing else may be created or
  // destroyed during the loop.
  const size_t before = DREV::CogManager::Instance().GetCogCount();
  Input()->SetKey(kSpace, true);
  Input()->SetKey(kG, true);
  for (int i = 0; i < 12; ++i) {
    StepTurns(1);
    DREV::Gunify(*gun);
  }
  Input()->SetKey(kSpace, false);
  Input()->SetKey(kG, false);
  // 0.2 s: a shot every fourth turn.
  const size_t shots = DREV::CogManager::Instance().GetCogCount() - before;
  // 0.05 s is three turns, and rounding decides whether the third is late enough: 12 turns give 4
  // shots at every third turn, 3 at every fourth.
  EXPECT_GE(shots, 3u);
  EXPECT_LE(shots, 4u);
}

TEST_F(ControlBehaviorsTest, CursorTileEditSetsTheTileUnderTheCogInEditMode) {
  const Vector3 at = TileGround(50, 30);
  DREV::Cog* c = Probe({}, at);
  // The behaviour changes the map's tile in place, so this one pointer shows each result.
  DREV::Tile* tile = Map()->GetTile(50, 30);
  ASSERT_NE(tile, nullptr);
  With({kG}, DREV::CursorTileEdit, c);
  EXPECT_TRUE(tile->buildable);  // not in edit mode
  Data()->SetEditMode(true);
  With({kG}, DREV::CursorTileEdit, c);
  EXPECT_FALSE(tile->buildable);
  EXPECT_FALSE(tile->passable);
  With({kKeyT}, DREV::CursorTileEdit, c);
  EXPECT_TRUE(tile->buildable);
  EXPECT_TRUE(tile->passable);
}

TEST_F(ControlBehaviorsTest, TheOldHandGrabsOnlyZorblinsAndAttractionLetsGravityBackWhenUp) {
  const Vector3 spot = TileGround(66, 24);
  DREV::Cog* z = CreateAt("Basic", spot);
  ASSERT_NE(z, nullptr);
  auto* zorblin = static_cast<DREV::BaseZorblin*>(z->GetComponent(DREV::COMP_BASEZORBLIN));
  // Waits for the zorblin to finish dropping, for at most 900 turns (15 seconds).
  for (int i = 0; i < 900 && zorblin->State == DREV::kZorDropping; ++i) StepTurns(1);
  DREV::Cog* hand = Named("Cursor");
  Data()->SetCursorActive(false);  // the hand's own component keeps still
  auto* body = static_cast<DREV::PhysicsComp*>(z->GetComponent(DREV::COMP_PHYSICSCOMP));
  // Gravity is off beforehand, so finding it on after the call proves that the attraction gave it
  // back with the button up.
  body->UseGravity = false;
  PosOf(hand)->SetPosition(PosOf(z)->Position.x, PosOf(z)->Position.y + 1, PosOf(z)->Position.z);
  StepTurns(1);
  DREV::AttractRegion(*hand);
  EXPECT_TRUE(body->UseGravity);
  Input()->SetButton(0, true);
  StepTurns(1);
  // The zorblin may have moved during the turn, so the hand is put 1 above it again before the
  // grab.
  PosOf(hand)->SetPosition(PosOf(z)->Position.x, PosOf(z)->Position.y + 1, PosOf(z)->Position.z);
  StepTurns(1);
  DREV::MouseGrabZorblin(*hand);
  // The grabbed ID is signed because -1 means an empty hand, hence the cast.
  EXPECT_EQ(Hand()->GetGrabbedID(), int32_t(z->GetID()));
  EXPECT_EQ(zorblin->State, DREV::kZorHeld);
  Input()->SetButton(0, false);
  StepTurns(1);
  DREV::MouseGrabZorblin(*hand);
  EXPECT_EQ(Hand()->GetGrabbedID(), -1);
  EXPECT_EQ(zorblin->State, DREV::kZorAirborne);
}

}  // namespace
}  // namespace gametest
