// The player's camera on a fixed time step: keyboard and edge pushes, zoom limits, map bounds and
// terrain clearance, frame-time scaling, edit mode, cinema moves and their end points, look-at
// targets, shakes and their decay, and the tower zoom.
#include "DREV/math/Quat.h"
#include "GameTestSupport.h"
#include "game/camera/GameCamera.h"
#include "game/core/DataController.h"

using namespace DREV;
using namespace gametest;

namespace {

// Every test starts with a camera cog at 200, 50, 200, initialised and registered by name, and
// drives it by calling Step with made-up input and times. No real clock or device is involved, so
// speeds and positions can be worked out by hand.
class GameCameraTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    MakeComposer("CameraBase", {COMP_GAMECAMERA});
    cog = CogManager::Instance().Allocate("CameraBase");
    // Set before Init, so the camera attaches with its starting place already known.
    PosOf(cog)->Position = {200, 50, 200};
    cog->SetName("Camera");
    cog->Init();
    CogManager::Instance().RegisterName(cog);
    cam = static_cast<GameCamera*>(cog->GetComponent(COMP_GAMECAMERA));
  }
  void TearDown() override {
    // The edit mode test makes a controller of its own current, and that one is gone once the test
    // body ends; the pointer is cleared before the base teardown runs.
    DataController::SetCurrent(nullptr);
    GameFixture::TearDown();
  }
  Positional* pos() { return PosOf(cog); }
  // n turns at 60 a second from game time t0.
  void Turns(int n, const CameraInput& in = {}, double t0 = 0, bool paused = false) {
    for (int i = 0; i < n; ++i) {
      CameraTimes t;
      // A pause stops both game times: the delta is 0 and the time stays at t0. RealDelta keeps
      // its default either way.
      t.GameDelta = paused ? 0.0f : 1.0f / 60.0f;
      t.GameTime = paused ? t0 : t0 + i / 60.0;
      cam->Step(in, t);
    }
  }
  Cog* cog = nullptr;
  GameCamera* cam = nullptr;
};

TEST_F(GameCameraTest, AttachingTiltsTheViewDownByThePitchAndKeepsItUnit) {
  Vector3 v = cam->ViewDirection();
  EXPECT_NEAR(v.y, -0.65f, 1e-4);
  EXPECT_NEAR(v.Length(), 1.0f, 1e-4);
  // Starts from a view that points upwards. The pitch reset replaces only the slope: y becomes
  // -0.65, the heading stays along +x, and x takes what a unit vector has left, the root of 1 -
  // 0.4225, about 0.76.
  pos()->Orientation = Quat::FromDirection({1, 0.9f, 0});
  cam->ResetPitch();
  v = cam->ViewDirection();
  EXPECT_NEAR(v.y, -0.65f, 1e-4);
  EXPECT_NEAR(v.x, std::sqrt(1 - 0.65f * 0.65f), 1e-4);
  EXPECT_NEAR(v.Length(), 1.0f, 1e-4);
}

// Keys count 1 each and edges 0.5, and everything is added up, with left and forward positive. In
// case 4 the right edge gives -0.5 and the Left key +1, so s is 0.5, while the bottom edge makes f
// -0.5. A and D together cancel out.
TEST_F(GameCameraTest, KeysAndScreenEdgesMakeTheMoveInput) {
  struct Case {
    CameraInput in;
    float s = 0, f = 0;
  } cases[10];
  cases[0].in.W = cases[0].in.Up = true, cases[0].f = 2;
  cases[1].in.S = true, cases[1].f = -1;
  cases[2].in.A = cases[2].in.D = true;
  cases[3].in.MouseX = 0, cases[3].in.MouseY = 0, cases[3].s = 0.5f, cases[3].f = 0.5f;
  cases[4].in.MouseX = 800, cases[4].in.MouseY = 600, cases[4].in.Left = true, cases[4].s = 0.5f, cases[4].f = -0.5f;
  // A windowed pointer's last column and row are the right and bottom edges.
  cases[5].in.MouseX = 799, cases[5].in.MouseY = 599, cases[5].s = -0.5f, cases[5].f = -0.5f;
  cases[6].in.MouseX = 798, cases[6].in.MouseY = 598;
  // Outside the window the edges push nothing; the keys still do.
  for (int i = 7; i < 10; ++i) cases[i].in.PointerInWindow = false;
  cases[7].in.MouseX = 1200, cases[7].in.MouseY = 300;
  cases[8].in.MouseX = -40, cases[8].in.MouseY = -5, cases[8].in.W = true, cases[8].f = 1;
  cases[9].in.MouseX = 400, cases[9].in.MouseY = 900;
  for (const Case& c : cases) {
    // Starts at 9 so that an expected 0 shows ReadMove writes its results even when there is no
    // input.
    float s = 9, f = 9;
    cam->ReadMove(c.in, s, f);
    EXPECT_FLOAT_EQ(s, c.s);
    EXPECT_FLOAT_EQ(f, c.f);
  }
  // Windowed, the pointer is in the window on 0..width - 1 and 0..height - 1 only; held by
  // the full screen it always is.
  EXPECT_TRUE(GameCamera::PointerInWindow(0, 0, 800, 600, false));
  EXPECT_TRUE(GameCamera::PointerInWindow(799, 599, 800, 600, false));
  EXPECT_FALSE(GameCamera::PointerInWindow(800, 300, 800, 600, false));
  EXPECT_FALSE(GameCamera::PointerInWindow(400, -1, 800, 600, false));
  EXPECT_FALSE(GameCamera::PointerInWindow(-1, 300, 800, 600, false));
  EXPECT_FALSE(GameCamera::PointerInWindow(400, 600, 800, 600, false));
  EXPECT_TRUE(GameCamera::PointerInWindow(800, 600, 800, 600, true));
  CameraInput rot;
  rot.RightButton = true;
  rot.PrevMouseX = 450;
  rot.Q = true;
  // Drag and key add up: the drag with the right button gives 0.5 and Q takes 0.1 off.
  EXPECT_FLOAT_EQ(cam->ReadRotation(rot), 0.5f - 0.1f);
  CameraInput zoom;
  zoom.Wheel = 3;
  zoom.F = true;
  // Three wheel steps, less one for the F key.
  EXPECT_EQ(GameCamera::ReadZoom(zoom), 2);
}

TEST_F(GameCameraTest, OneTurnPushesAlongTheHeadingAndThePushScalesWithFrameTime) {
  CameraInput in;
  in.W = in.Up = true;
  Turns(1, in);
  Vector3 v = cam->ViewDirection();
  // The push follows the heading on the ground, so the downward part is dropped and the rest
  // brought back to length 1. Without that the 25 would be compared with a shortened direction.
  v.y = 0;
  v.Normalize();
  EXPECT_NEAR(pos()->Velocity.x, 25.0f * v.x, 1e-3);
  EXPECT_NEAR(pos()->Velocity.z, 25.0f * v.z, 1e-3);
  // One turn of 1/30 s pushes as much as two of 1/60 s.
  pos()->Velocity = {};
  CameraTimes slow;
  slow.RealDelta = slow.GameDelta = 1.0f / 30.0f;
  cam->Step(in, slow);
  EXPECT_NEAR(pos()->Velocity.Length(), 50.0f, 1e-3);
  // Held long enough, the speed stops at maxSpeed.
  Turns(30, in);
  // From 50, at 25 a turn, the limit of 250 is reached after 8 turns; the other turns show that it
  // holds.
  EXPECT_NEAR(pos()->Velocity.Length(), 250.0f, 1e-2);
  // Without input it slows by slowRate a turn.
  Turns(1);
  EXPECT_NEAR(pos()->Velocity.Length(), 250.0f * 0.85f, 1e-2);
}

// The rows lie on both sides of a margin of about half a unit inside each limit. Zooming in works
// at 20.6 but not at 20.4, zooming out at 99.4 but not at 99.6.
TEST_F(GameCameraTest, ZoomPushesOnlyInsideItsLimits) {
  struct Case {
    float height;
    int wheel;
    bool pushes;
  } cases[] = {{20.4f, 1, false}, {20.6f, 1, true}, {99.6f, -1, false}, {99.4f, -1, true}, {50, 0, false}};
  for (const Case& c : cases) {
    pos()->Position = {200, c.height, 200};
    pos()->Velocity = {};
    CameraInput in;
    in.Wheel = c.wheel;
    Turns(1, in);
    EXPECT_EQ(pos()->Velocity.Length() > 0, c.pushes) << c.height;
  }
  // Already below the limit and still sinking: the height is set to 20 and the downward speed is
  // taken away, or the camera would sink again at once.
  pos()->Position = {200, 5, 200};
  pos()->Velocity = {0, -30, 0};
  CameraInput in;
  in.R = true;
  Turns(1, in);
  EXPECT_FLOAT_EQ(pos()->Position.y, 20);
  EXPECT_FLOAT_EQ(pos()->Velocity.y, 0);
}

TEST_F(GameCameraTest, TheMapBoundsAndTheTerrainHoldTheCamera) {
  SlopeGround ground(0, 60);  // world 512 x 512, ground at 60
  Ground::SetCurrent(&ground);
  struct Case {
    // The map is 512 wide and the camera keeps 100 from its edges, so x 50 becomes 100 and z 600
    // becomes 412. Over ground at 60 it stays at least 1 higher, so 30 becomes 61. The last row is
    // inside all limits and must not move.
    Vector3 at, expect;
  } cases[] = {{{50, 70, 600}, {100, 70, 412}}, {{300, 30, 300}, {300, 61, 300}}, {{250, 80, 250}, {250, 80, 250}}};
  for (const Case& c : cases) {
    pos()->Position = c.at;
    pos()->Velocity = {};
    CameraInput in;
    in.Wheel = -1;  // the zoom step clamps the height
    in.W = true;    // the move step clamps to the map
    cam->maxZoom = 100;
    Turns(1, in);
    EXPECT_NEAR(pos()->Position.x, c.expect.x, 1e-4);
    EXPECT_NEAR(pos()->Position.y, c.expect.y, 1e-4);
    EXPECT_NEAR(pos()->Position.z, c.expect.z, 1e-4);
  }
}

TEST_F(GameCameraTest, EditModeFliesWhilePausedAndZoomsOutTo200) {
  DataController dc;
  DataController::SetCurrent(&dc);
  dc.SetEditMode(true);
  // 150 is above the usual limit of 100, so a push outwards from here shows that edit mode has the
  // wider one.
  pos()->Position = {200, 150, 200};
  CameraInput in;
  in.PageDown = true;
  Turns(1, in, 0, true);
  EXPECT_GT(pos()->Velocity.Length(), 0);
  const Vector3 v = pos()->Velocity;
  const Vector3 before = pos()->Position;
  Turns(1, {}, 0, true);
  const Vector3 moved = pos()->Position - before;
  const Vector3 slowed = v * 0.85f;
  // In a pause the camera moves itself by its velocity. The slowing comes first, so the step is
  // 0.85 of the old velocity times 1/60 s.
  EXPECT_NEAR(moved.x, slowed.x / 60, 1e-3);
  EXPECT_NEAR(moved.y, slowed.y / 60, 1e-3);
}

TEST_F(GameCameraTest, ACinemaMoveGoesBetweenItsEndPointsAndARegularMoveReturns) {
  // The move takes its start time from here: begun at 10 and lasting 2, it is half done at 11 and
  // over at 12.
  cam->SetNow(10);
  cam->RegularMove({300, 40, 300}, {300, 0, 280}, 2.0f);
  EXPECT_TRUE(cam->IsCinema());
  const Vector3 start = pos()->Position;
  CameraTimes t;
  t.GameTime = 11;
  cam->Step({}, t);
  EXPECT_NEAR(pos()->Position.x, (start.x + 300) / 2, 1e-3);
  EXPECT_NEAR(pos()->Position.y, (start.y + 40) / 2, 1e-3);
  EXPECT_TRUE(cam->IsMoving());
  t.GameTime = 12.5;
  cam->Step({}, t);
  // 12.5 is past the end, and the camera stands exactly on the end point instead of overshooting.
  // Cinema mode lasts one turn longer than the movement.
  EXPECT_EQ(pos()->Position, Vector3(300, 40, 300));
  EXPECT_FALSE(cam->IsMoving());
  EXPECT_TRUE(cam->IsCinema());
  Vector3 look = Quat::GetDirection(pos()->Orientation);
  EXPECT_NEAR(look.z, -20 / std::sqrt(40.0f * 40 + 20 * 20), 1e-3);
  cam->Step({}, t);  // the next turn leaves cinema mode
  EXPECT_FALSE(cam->IsCinema());
  EXPECT_NEAR(cam->ViewDirection().y, -0.65f, 1e-4);
}

TEST_F(GameCameraTest, LookAtTargetsAreFollowedAndDroppedWhenTheyGo) {
  MakeComposer("Thing", {});
  Cog* thing = CogManager::Instance().CreateAt("Thing", {250, 0, 150});
  // Having no target is ignored and must not switch to cinema mode.
  cam->CinemaLookAt(nullptr);
  EXPECT_FALSE(cam->IsCinema());
  cam->CinemaLookAt(thing);
  EXPECT_TRUE(cam->IsCinema());
  Turns(1);
  Vector3 d = Quat::GetDirection(pos()->Orientation);
  Vector3 want = (Vector3{250, 0, 150} - pos()->Position).Normalized();
  EXPECT_NEAR(d.x, want.x, 1e-3);
  EXPECT_NEAR(d.y, want.y, 1e-3);
  DestroyNow(thing);
  Turns(1);
  // The turn after the cog is destroyed finds it gone and sets the target back to 0.
  EXPECT_EQ(cam->GetLookAtTarget(), 0u);
}

TEST_F(GameCameraTest, LookAtPositionMovesAtTheSameHeightOnlyWhenTheViewReachesThePoint) {
  pos()->Position = {200, 50, 200};
  cam->LookAtPosition({300, 0, 300});
  EXPECT_FLOAT_EQ(pos()->Position.y, 50);
  // The view falls 0.65 for each unit of length, so from height 50 it meets the ground after 50 /
  // 0.65, about 76.9 units.
  Vector3 hit = pos()->Position + cam->ViewDirection() * (50 / 0.65f);
  EXPECT_NEAR(hit.x, 300, 1e-2);
  EXPECT_NEAR(hit.z, 300, 1e-2);
  const Vector3 before = pos()->Position;
  cam->LookAtPosition({0, 80, 0});  // above a camera that looks down
  EXPECT_EQ(pos()->Position, before);
}

TEST_F(GameCameraTest, AShakeWaitsWhilePausedAndLeavesNoOffsetWhenItEnds) {
  const Vector3 rest = pos()->Position;
  cam->CameraShake(0.5f, 20, 2);
  Turns(1, {}, 1.0);
  EXPECT_GT((pos()->Position - rest).Length(), 0.01f);
  // The distance from the resting place equals the current offset, so offsets replace each other
  // and do not pile up.
  EXPECT_NEAR((pos()->Position - rest).Length(), cam->GetShakeOffset().Length(), 1e-4);
  const float left = cam->GetShakeLeft();
  Turns(5, {}, 1.0, true);
  EXPECT_FLOAT_EQ(cam->GetShakeLeft(), left);
  // With the turn above this makes 41 running turns, about 0.68 s, which outlasts the half second
  // of the shake.
  Turns(40, {}, 1.1);
  EXPECT_EQ(cam->GetShakeLeft(), 0);
  EXPECT_NEAR((pos()->Position - rest).Length(), 0, 1e-3);
  EXPECT_EQ(cam->GetShakeOffset(), Vector3(0, 0, 0));
}

TEST_F(GameCameraTest, ZoomToTowerNeedsATowerAndEndsAboveItLookingAtIt) {
  CameraInput space;
  space.SpacePressed = true;
  space.W = true;
  Turns(1, space);
  EXPECT_FALSE(cam->IsCinema());
  // The key takes up the whole turn even without a tower, so the W held with it gives no push.
  EXPECT_EQ(pos()->Velocity, Vector3(0, 0, 0));  // the rest of the turn is skipped
  MakeComposer("TowerBase", {});
  Cog* tower = CogManager::Instance().Allocate("TowerBase");
  PosOf(tower)->Position = {256, 8, 256};
  tower->SetName("Tower");
  tower->Init();
  CogManager::Instance().RegisterName(tower);
  Turns(1, space);
  EXPECT_TRUE(cam->IsCinema());
  // Game time starts again at 0 and reaches 39 / 60, or 0.65 s, enough for the move to finish and
  // for the turn that leaves cinema mode.
  Turns(40);
  EXPECT_FALSE(cam->IsCinema());
  const Vector3 v = cam->ViewDirection();
  // Follows the view down to the tower's height of 8, not to the ground, since the tower itself
  // must be in the middle. The camera ends 50 above it, at 58.
  const float t = (pos()->Position.y - 8) / -v.y;
  const Vector3 hit = pos()->Position + v * t;
  EXPECT_NEAR(hit.x, 256, 0.05);
  EXPECT_NEAR(hit.z, 256, 0.05);
  EXPECT_NEAR(pos()->Position.y, 58, 0.05);
}

TEST_F(GameCameraTest, OrbitKeepsThePointLookedAt) {
  const Vector3 v = cam->ViewDirection();
  const Vector3 p = pos()->Position;
  // The point where the view meets height 0. Turning about it must change heading and place
  // together, so that the new view meets the same point from the same height.
  const Vector3 ground = p + v * (p.y / -v.y);
  cam->OrbitAround(0.7f);
  const Vector3 v2 = cam->ViewDirection();
  const Vector3 p2 = pos()->Position;
  const Vector3 ground2 = p2 + v2 * (p2.y / -v2.y);
  EXPECT_NEAR(ground2.x, ground.x, 1e-2);
  EXPECT_NEAR(ground2.z, ground.z, 1e-2);
  EXPECT_NEAR(p2.y, p.y, 1e-3);
  // Without this check an orbit that did nothing would pass as well.
  EXPECT_GT((p2 - p).Length(), 1.0f);
}

}  // namespace
