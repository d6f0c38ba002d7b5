/*
 * Behaviours that are handed a cog, read the input and steer that cog, or act on others from where
 * it stands: camera movement, the grabbing hand, mist, terrain painting, shooting and trap keys.
 * They fetch components at each call, and one that lacks a component it needs leaves the cog
 * alone. What must last between calls and has no component to live in sits in a single
 * SharedState, so two cogs running the same behaviour share its angles, timers and drag flag. The
 * hand depends on two of them together: MouseProjectPosition gives it a velocity, and
 * MouseGrabZorblin turns that velocity into a throw.
 */
#include "game/player/ControlBehaviors.h"

#include <algorithm>
#include <cmath>

#include "DREV/base/TextUtil.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/CompID.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
#include "DREV/math/Matrix4.h"
#include "DREV/math/Plane.h"
#include "DREV/math/Quat.h"
#include "DREV/math/Random.h"
#include "DREV/math/Ray.h"
#include "game/core/DataController.h"
#include "game/player/CursorComp.h"
#include "game/player/DevCommands.h"
#include "game/player/PlayerContext.h"
#include "game/tiles/TileMap.h"
#include "game/traps/BaseTower.h"
#include "game/zorblins/BaseZorblin.h"
#include "graphics/model/Model.h"
#include "graphics/scene/Camera.h"
#include "graphics/terrain/HeightMap.h"
#include "graphics/terrain/Terrain.h"
#include "input/IODrev.h"
#include "physics/PhysicsComp.h"
#include "physics/PhysicsDrev.h"
#include "physics/RegionComp.h"

namespace DREV {

namespace {

// The push and the slowing factor of WASDMove and GameCameraMove. Both are passed through player
// helpers together with the turn's length before use.
constexpr float kPush = 15.0f;
constexpr float kSlow = 0.85f;
// These go to BaseZorblin::SetState as plain numbers and have to match its numbering.
constexpr int kStateHeld = 3;
constexpr int kStateAirborne = 4;

// One copy serves the whole program. RotateWithMouse and MouseFPS each have their own pair of
// angles, so using one does not disturb the other.
struct SharedState {
  float mouseYaw = 0, mousePitch = 0;
  // asin(1) is half of pi, so the yaw starts at minus half of pi, about -1.571.
  float viewYaw = -float(2.0 * std::asin(1.0)) / 2.0f, viewPitch = 0;
  bool rotating = false;
  // The hand's velocity at the end of the previous call, averaged into the throw when the button
  // is let go.
  Vector3 previousHandVelocity;
  double lastShot = 0;
  double lastKeyPoll = 0;
};

SharedState& Shared() {
  static SharedState s;
  return s;
}

Positional* PosOf(Cog& cog) { return static_cast<Positional*>(cog.GetComponent(COMP_POSITIONAL)); }
Positional* PosOf(Cog* cog) { return cog ? PosOf(*cog) : nullptr; }
PhysicsComp* BodyOf(Cog* cog) { return cog ? static_cast<PhysicsComp*>(cog->GetComponent(COMP_PHYSICSCOMP)) : nullptr; }

// Movement keys are ignored while the console takes input, or typing a command would also move the
// camera.
bool Typing() { return Console::Instance().InputActive(); }

void ChangeZorblinState(Cog& cog, int state) {
  if (auto* z = static_cast<BaseZorblin*>(cog.GetComponent(COMP_BASEZORBLIN))) z->SetState(state);
}

// The angles add up over the calls and the orientation is rebuilt from them, so an orientation set
// elsewhere is overwritten as soon as the button is held. The scale is 0.01 per pixel: 50 pixels
// in x add 0.5 to the yaw, and 50 in y take 0.5 off the pitch.
void MouseLook(Cog& cog, float& yaw, float& pitch) {
  IODrev* io = player::Io();
  Positional* p = PosOf(cog);
  if (!io || !p || !io->IsMouseDown(1)) return;
  const MousePoint now = io->GetMousePosition(), before = io->GetPreviousMousePosition();
  yaw += 0.01f * float(now.x - before.x);
  pitch -= 0.01f * float(now.y - before.y);
  p->Orientation = Quat::FromMatrix(Matrix4::FromYawPitchRoll(-yaw, -pitch, 0));
}

// The side axis of a forward axis: normalise (f x (0, 1, 0)).
Vector3 SideOf(const Vector3& f) { return Vector3{-f.z, 0, f.x}.NormalizedOrZero(); }

}  // namespace

// Assigning a fresh state restores the starting yaw, ends a camera drag and sets both timers back
// to 0.
void ResetControlBehaviorState() { Shared() = SharedState(); }
bool IsCameraRotating() { return Shared().rotating; }

void RotateWithMouse(Cog& cog) { MouseLook(cog, Shared().mouseYaw, Shared().mousePitch); }
void MouseFPS(Cog& cog) { MouseLook(cog, Shared().viewYaw, Shared().viewPitch); }

void WASDMove(Cog& cog) {
  IODrev* io = player::Io();
  Positional* p = PosOf(cog);
  if (!io || !p || Typing()) return;
  const float dt = player::RealDelta();
  // The forward axis keeps its vertical part here, so W and S also climb and sink along the view,
  // unlike in GameCameraMove.
  const Vector3 f = Quat::RotateVector(p->Orientation, {0, 0, -1});
  // For a forward axis of (0, 0, -1) the side axis is (1, 0, 0). D pushes against it and A along
  // it.
  const Vector3 s = SideOf(f);
  const float k = player::PerTurn(kPush, dt);
  // Set by any move key, even when W and S cancel each other, so the slowing applies only in a
  // turn with no move key down.
  bool any = false;
  if (io->IsKeyDown("W")) p->Velocity += f * k, any = true;
  if (io->IsKeyDown("S")) p->Velocity -= f * k, any = true;
  if (io->IsKeyDown("D")) p->Velocity -= s * k, any = true;
  if (io->IsKeyDown("A")) p->Velocity += s * k, any = true;
  if (!any) p->Velocity *= player::DecayPerTurn(kSlow, dt);
}

// Swings the cog around the point where its view line meets the plane y = 0. The drag begins on
// the press and goes on through the shared flag until the release.
void GameCameraRotate(Cog& cog) {
  IODrev* io = player::Io();
  Positional* p = PosOf(cog);
  if (!io || !p) return;
  SharedState& st = Shared();
  const KeyState right = io->GetMouseButtonState(1);
  if (right == KEY_TRIGGERED) {
    Cog* cursor = CogManager::Instance().FindCogByName("Cursor");
    auto* hand = cursor ? static_cast<CursorComp*>(cursor->GetComponent(COMP_CURSORCOMP)) : nullptr;
    // In trap mode a press starts no drag. The mode is looked at only on the press, so entering it
    // later does not end a drag under way.
    if (hand && hand->IsTrapMode()) {
      st.rotating = false;
      return;
    }
    st.rotating = true;
  } else if (right == KEY_RELEASED) {
    st.rotating = false;
    return;
  }
  if (!st.rotating) return;
  Vector3 c;
  // A view line that misses the plane gives no pivot. Nothing turns in that call, but the drag
  // stays on.
  if (!IntersectRayPlane({p->Position, Quat::GetDirection(p->Orientation)}, Plane{0, 1, 0, 0}, &c)) return;
  const float a = 0.01f * float(io->GetPreviousMousePosition().x - io->GetMousePosition().x);
  const Matrix4 r = Matrix4::FromRotationY(a);
  // The offset from the pivot is turned and added back, which keeps both height and distance. With
  // the pivot at (10, 0, 10) and the cog at (10, 30, 40), the offset (0, 30, 30) keeps its 30 of
  // height at every angle.
  const Vector3 at = c + TransformPoint(p->Position - c, r);
  p->SetPosition(at.x, at.y, at.z);
  // The orientation takes the same turn as the position; without it the pivot would drift out of
  // the middle of the view.
  p->Orientation = Quat::FromMatrix(r) * p->Orientation;
}

void GameCameraMove(Cog& cog) {
  IODrev* io = player::Io();
  Positional* p = PosOf(cog);
  if (!io || !p || Typing()) return;
  const float dt = player::RealDelta();
  Vector3 f = Quat::RotateVector(p->Orientation, {0, 0, -1});
  // Dropping the vertical part keeps the movement level and at full strength however steep the
  // view is. A view straight down leaves a zero axis, and the keys then push nowhere.
  f.y = 0;
  f = f.NormalizedOrZero();
  const Vector3 s = SideOf(f);
  const MousePoint m = io->GetMousePosition();
  // The mouse as a fraction of the screen. Only values below 0 or above 1 push the camera: at a
  // width of 800, x = 800 gives exactly 1 and does nothing, while 801 does.
  const float mx = float(m.x) / float(player::ScreenWidth()), my = float(m.y) / float(player::ScreenHeight());
  const float k = player::PerTurn(kPush, dt);
  bool any = false;
  if (io->IsCharKeyDown('W') || io->IsKeyDown("Up") || my < 0) p->Velocity += f * k, any = true;
  if (io->IsCharKeyDown('S') || io->IsKeyDown("Down") || my > 1) p->Velocity -= f * k, any = true;
  if (io->IsCharKeyDown('D') || io->IsKeyDown("Right") || mx > 1) p->Velocity -= s * k, any = true;
  if (io->IsCharKeyDown('A') || io->IsKeyDown("Left") || mx < 0) p->Velocity += s * k, any = true;
  if (!any) p->Velocity *= player::DecayPerTurn(kSlow, dt);
  // The limit covers all three axes, including speed from GameCameraZoom. A velocity of (300, 0,
  // 400) has length 500 and becomes (150, 0, 200).
  if (p->Velocity.Length() > 250.0f) p->Velocity = p->Velocity.Normalized() * 250.0f;
  // Only in edit mode is the position advanced here; otherwise this function changes just the
  // velocity.
  if (player::IsEditMode()) p->Position += p->Velocity * dt;
  if (HeightMap* h = HeightMap::Active) {
    // The map's extent in world units: 128 tiles at a scale of 4 allow x from 0 to 512. Without an
    // active height map the position is not limited.
    const float w = float(h->MapWidthSize) * h->TileScale, d = float(h->MapDepthSize) * h->TileScale;
    p->Position.x = std::min(std::max(p->Position.x, 0.0f), w);
    p->Position.z = std::min(std::max(p->Position.z, 0.0f), d);
  }
}

void GameCameraZoom(Cog& cog) {
  IODrev* io = player::Io();
  Positional* p = PosOf(cog);
  auto* camera = static_cast<Camera*>(cog.GetComponent(COMP_CAMERA));
  if (!io || !p || !camera || Typing()) return;
  const float highest = player::IsEditMode() ? 200.0f : 100.0f;
  const int w = io->GetMouseWheel();
  const float y = p->Position.y;
  const Vector3 d = camera->GetLookDirection();
  const float k = player::PerTurn(150.0f, player::RealDelta());
  // The cast cuts off the fraction, so zooming in needs a height of at least 21.5: 21.4 gives 20
  // and is refused. Zooming out to a limit of 100 likewise stops at 99.5. The push grows with the
  // height, five times as strong at 100 as at 20.
  if (w > 0 && int(y - 0.5f) > 20) p->Velocity += (d * y) * k;
  if (w < 0 && float(int(y + 0.5f)) < highest) p->Velocity -= (d * y) * k;
  // At either limit only the vertical speed is cleared, so the camera stops climbing or sinking
  // but keeps its horizontal motion.
  if (p->Position.y < 20.0f) {
    p->Position.y = 20.0f;
    p->Velocity.y = 0;
  } else if (p->Position.y > highest) {
    p->Position.y = highest;
    p->Velocity.y = 0;
  }
}

// Three cases follow from the button and the hand. Button up throws what is held and marks the
// hand as recovering; button down with a catch carries it along; button down with an empty,
// recovered hand dives and looks for a Zorblin in the region.
void MouseGrabZorblin(Cog& cog) {
  IODrev* io = player::Io();
  auto* hand = static_cast<CursorComp*>(cog.GetComponent(COMP_CURSORCOMP));
  auto* reach = static_cast<RegionComp*>(cog.GetComponent(COMP_REGIONCOMP));
  Positional* p = PosOf(cog);
  if (!hand || !reach || !p) return;
  SharedState& st = Shared();
  const float dt = player::GameDelta();
  hand->Recover(dt);
  CogManager& cogs = CogManager::Instance();
  // A negative ID means an empty hand. An ID that yields no cog counts as empty too.
  Cog* held = hand->GetGrabbedID() >= 0 ? cogs.AccessCog(uint32_t(hand->GetGrabbedID())) : nullptr;
  const bool down = io && io->IsMouseDown(0);
  if (!down) {
    if (held) {
      // The mean of the last two hand velocities evens out a jerk at the release: 10 and then 30
      // along x throw at 20, with upThrowVal added upwards.
      Vector3 v = (st.previousHandVelocity + p->Velocity) * 0.5f;
      v.y += hand->upThrowVal;
      if (Positional* hp = PosOf(held)) hp->Velocity = v;
      if (PhysicsComp* body = BodyOf(held)) {
        // Undoes the two settings made at the catch; they must be changed as a pair here and
        // there, or a thrown Zorblin would go on without gravity or rotation.
        body->UseGravity = true;
        body->DisableRotation = false;
        body->SetSpin(v, v.Length() * 0.2f);
      }
      hand->SetGrabbedID(-1);
      if (held->GetComponent(COMP_BASEZORBLIN)) ChangeZorblinState(*held, kStateAirborne);
    }
    hand->SetRecovering(true);
  } else if (held) {
    if (Positional* hp = PosOf(held)) {
      hp->SetPosition(p->Position.x, p->Position.y, p->Position.z);
      hp->Velocity = p->Velocity;
    }
  } else if (!hand->IsRecovering()) {
    hand->SetGrabbedID(-1);
    hand->Dive(dt);
    // The loop runs over a copy, so a change to the region's contents meanwhile cannot upset it.
    // The set is ordered, so of several Zorblins in reach the lowest ID is taken first.
    for (uint32_t id : std::set<uint32_t>(reach->GetInside())) {
      Cog* other = cogs.AccessCog(id);
      if (!other) break;
      if (!other->GetComponent(COMP_BASEZORBLIN)) continue;
      hand->SetGrabbedID(int32_t(id));
      if (PhysicsComp* body = BodyOf(other)) {
        body->UseGravity = false;
        body->DisableRotation = true;
      }
      hand->SetRecovering(true);
      ChangeZorblinState(*other, kStateHeld);
      break;
    }
  }
  // This has to stay last, since the release above needs the value from the call before.
  st.previousHandVelocity = p->Velocity;
}

// While the button is held, draws the Zorblins in the region towards this cog by acceleration,
// with height and horizontal distance handled apart. Within one unit they are stopped with gravity
// off.
void AttractRegion(Cog& cog) {
  auto* reach = static_cast<RegionComp*>(cog.GetComponent(COMP_REGIONCOMP));
  Positional* p = PosOf(cog);
  if (!reach || !p) return;
  IODrev* io = player::Io();
  const bool down = io && io->IsMouseDown(0);
  PhysicsDrev* physics = PhysicsDrev::Instance();
  const float g = physics ? physics->GetGravity().y : -70.0f;
  CogManager& cogs = CogManager::Instance();
  for (uint32_t id : std::set<uint32_t>(reach->GetInside())) {
    Cog* other = cogs.AccessCog(id);
    if (!other) break;
    PhysicsComp* body = BodyOf(other);
    Positional* op = PosOf(other);
    if (!body || !op || !other->GetComponent(COMP_BASEZORBLIN)) continue;
    if (!down) {
      // With the button up, gravity is given back to the Zorblins still in the region.
      body->UseGravity = true;
      continue;
    }
    const Vector3 d = p->Position - op->Position;
    if (d.Length() <= 1.0f) {
      op->Velocity = {0, 0, 0};
      body->UseGravity = false;
      continue;
    }
    if (std::fabs(d.y) > 1.0f) {
      // With a gravity of -70 and the cog 10 units higher, this gives 250 - 140 = 110 upwards.
      body->AddAcceleration(0, 25.0f * d.y + 2.0f * g, 0);
    } else {
      op->Velocity.y = 0;
      body->UseGravity = false;
    }
    const float h = std::sqrt(d.x * d.x + d.z * d.z);
    // Besides stopping the pull close in, this test keeps the division by h away from zero.
    if (h > 1.0f) {
      // The pull grows with the distance and with the cog's own speed, so that a fast hand is not
      // outrun. An offset of 3 and 4 gives h = 5; at a speed of 10 the strength is 135, split into
      // 81 along x and 108 along z.
      const Vector3 u = Vector3{d.x, 0, d.z} * (1.0f / h) * (p->Velocity.Length() + 25.0f * h);
      body->AddAcceleration(u.x, u.y, u.z);
    } else {
      op->Velocity.x = op->Velocity.z = 0;
    }
  }
}

void SmoothMistMotion(Cog& cog) {
  Positional* p = PosOf(cog);
  if (!p || !cog.GetComponent(COMP_PHYSICSCOMP)) return;
  // Keeps the mist at least 0.75 above the ground.
  const float floor = player::GroundHeight(p->Position.x, p->Position.z, 0.0f) + 0.75f;
  p->SetPosition(p->Position.x, std::max(p->Position.y, floor), p->Position.z);
  const float dt = player::GameDelta();
  // Slow mist is nudged at random and faster mist is braked, so the speed keeps wandering instead
  // of dying out or growing. The nudge acts on x and z alone and is cut off at 5; the brake takes
  // dt / 3 of the velocity, 1 percent for a dt of 0.03.
  if (p->Velocity.Length() < 2.5f) {
    const Vector3 r = RandUnitVector();
    const float k = RandFloat(1.0f, 9.0f) * dt;
    p->Velocity.x += (p->Velocity.x + r.x) * k;
    p->Velocity.z += (p->Velocity.z + r.z) * k;
    if (p->Velocity.Length() > 5.0f) p->Velocity = p->Velocity.Normalized() * 5.0f;
  } else {
    p->Velocity -= p->Velocity * (dt / 3.0f);
  }
}

void FollowCursor(Cog&) {
  CogManager& cogs = CogManager::Instance();
  (void)cogs.FindCogByName("Tower");
  (void)cogs.FindCogByName("Cursor");
}

// Places the cog over the point under the mouse. With a CursorComp it uses that component's hover
// heights and works only while the cursor is active; without one it hovers at a fixed 25.
void MouseProjectPosition(Cog& cog) {
  Positional* p = PosOf(cog);
  if (!p) return;
  auto* hand = static_cast<CursorComp*>(cog.GetComponent(COMP_CURSORCOMP));
  if (hand && !player::IsCursorActive()) return;
  Camera* camera = player::ActiveCamera();
  if (!camera) return;
  Vector3 hit;
  // The mouse is projected onto a level plane at the regular height, and the ground below that
  // point then sets the real height, so the cog follows the terrain.
  if (player::MouseOnPlane(hand ? hand->regularHoverHeight : 25.0f, hit)) {
    const float ground = player::GroundHeight(hit.x, hit.z, hit.y);
    const float target = ground + (hand ? hand->GetHoverHeight() : 25.0f);
    if (player::IsPaused()) {
      // While paused the cog is put straight on the point, not driven there by a velocity.
      p->SetPosition(hit.x, target, hit.z);
    } else {
      // The speed is 45 times the gap, so 2 units give 90. Below a speed of 1, a gap of about
      // 0.022, it is set to zero and the cog rests. The height is not driven this way but set
      // directly.
      Vector3 v{(hit.x - p->Position.x) * 45.0f, 0, (hit.z - p->Position.z) * 45.0f};
      if (v.Length() < 1.0f) v = {0, 0, 0};
      p->Velocity = v;
      p->SetPosition(p->Position.x, target, p->Position.z);
    }
  } else {
    // With no point under the mouse the cog stops where it is, or it would drift on at its last
    // speed.
    p->Velocity = {0, 0, 0};
  }
  const Vector3 view = camera->GetLookDirection();
  // The view's vertical part is dropped, so the cog turns with the camera but stays upright.
  p->Orientation = Quat::FromDirection({view.x, 0, view.z});
}

void OutputCogPosition(Cog& cog) {
  Positional* p = PosOf(cog);
  if (p) Console::Instance().DebugValue("CogPos", ToString(p->Velocity.Length()));
}

void CursorTileEdit(Cog& cog) {
  IODrev* io = player::Io();
  Positional* p = PosOf(cog);
  if (!io || !p || !player::IsEditMode()) return;
  TileMap* map = TileMap::Current();
  Cog* level = CogManager::Instance().FindCogByName("Level");
  auto* terrain = level ? static_cast<Terrain*>(level->GetComponent(COMP_TERRAIN)) : nullptr;
  if (!map || !terrain) return;
  const TileCoord at = map->WorldToTile(p->Position, true, true);
  Tile* tile = map->GetTile(at.first, at.second);
  const Vector3 here = p->Position;
  // Sets the tile's flags and paints the info layer together, so that what is shown matches the
  // map. Where there is no tile, only the layer is painted.
  auto paint = [&](bool buildable, bool passable, int kind) {
    if (tile) {
      tile->buildable = buildable;
      tile->passable = passable;
    }
    terrain->PaintInfoLayer(here, 2.0f, 2.0f, kind);
  };
  auto deform = [&](int kind, float inner, float amount) {
    if (HeightMap* h = HeightMap::Active) h->DeformTerrain(kind, here.x, here.y, here.z, inner, 25.0f, amount);
  };
  // One chain, so a call carries out a single edit even with several keys down; the earlier key
  // wins.
  if (io->IsKeyDown("T"))
    paint(true, true, 1);
  else if (io->IsKeyDown("G"))
    paint(false, false, 2);
  else if (io->IsKeyDown("B"))
    paint(false, true, 0);
  else if (io->IsKeyDown("Y"))
    deform(0, 2.0f, 2.0f);
  else if (io->IsKeyDown("U"))
    deform(1, 10.0f, -2.0f);
  else if (io->IsKeyDown("I"))
    deform(2, 5.0f, 0.0f);
}

void Gunify(Cog& cog) {
  SharedState& st = Shared();
  const double now = player::GameTime();
  // A clock set back (a new level) makes the next shot due at once.
  if (now >= st.lastShot && now <= st.lastShot + 0.05) return;
  // Set before the space key is read, so the interval of 0.05 runs whether or not a ball follows.
  st.lastShot = now;
  IODrev* io = player::Io();
  Positional* p = PosOf(cog);
  if (!io || !p || !io->IsCharKeyDown(' ')) return;
  Cog* ball = CogManager::Instance().Create("PhysicsBall");
  if (!ball) return;
  if (Positional* bp = PosOf(ball)) {
    bp->SetPosition(p->Position.x, p->Position.y, p->Position.z);
    bp->Orientation = p->Orientation;
    bp->Velocity = Quat::GetDirection(p->Orientation) * 100.0f;
  }
  // T, G or B held with the space key fixes the size; otherwise it is random between 0.5 and 2.
  float s = RandFloat(0.5f, 2.0f);
  if (io->IsKeyDown("T"))
    s = 0.5f;
  else if (io->IsKeyDown("G"))
    s = 1.0f;
  else if (io->IsKeyDown("B"))
    s = 2.0f;
  if (auto* m = static_cast<Model*>(ball->GetComponent(COMP_MODEL))) {
    m->Scale = s;
    // The bounds are brought up to date after the scale has changed.
    m->UpdateBounds();
  }
  // The mass is multiplied by the scale itself, so a ball twice as large weighs twice as much.
  if (PhysicsComp* body = BodyOf(ball)) body->SetMass(body->MassVal * s);
}

void TrapDrop(Cog& cog) {
  SharedState& st = Shared();
  const double now = player::GameTime();
  // A clock set back (a new level) makes the next poll due at once.
  if (now >= st.lastKeyPoll && now <= st.lastKeyPoll + 0.25) return;
  // Starts the next interval even when no key is down. A key held down therefore acts at most once
  // in 0.25 of game time.
  st.lastKeyPoll = now;
  IODrev* io = player::Io();
  DataController* data = player::Data();
  if (!io || !data) return;
  for (const auto& [name, info] : data->trapInfoMap) {
    // The first enabled trap in the map's order whose key is down wins, and the return skips the
    // tower drop below. An enabled trap on the key T would therefore take precedence over the
    // tower.
    if (info.enabled && io->IsCharKeyDown(info.trapKey)) {
      data->SelectTrapOnCursor(name);
      return;
    }
  }
  Positional* p = PosOf(cog);
  // The tower can be dropped only in edit mode and while no cog named "Tower" exists, which keeps
  // it to one.
  if (p && io->IsCharKeyDown('T') && data->IsEditMode() && !CogManager::Instance().FindCogByName("Tower"))
    AttemptTowerDrop(p->Position);
}

void DisplayQuadTreeNode(Cog& cog) {
  Positional* p = PosOf(cog);
  auto* m = static_cast<Model*>(cog.GetComponent(COMP_MODEL));
  // A cog not filed in the tree is left with the colour it has.
  if (!p || !p->Filed || !m) return;
  const int L = p->TreeLevel, a = p->TreeCellI, b = p->TreeCellJ;
  // The low byte of v * 127, scaled to below 1: 1 gives 127 / 256, about 0.5, 2 gives 254 / 256,
  // and 3 wraps from 381 to 125. Neighbouring values thus get clearly different shades.
  auto channel = [](int v) { return float((v * 127) & 0xFF) / 256.0f; };
  m->ModelColor = {channel(L * b + a), channel(a * L + b), channel((a + b) * L), 0.5f};
}

void OutputPlayerStats(Cog& cog) {
  Console& c = Console::Instance();
  DataController* data = player::Data();
  // Without a data controller the figures are shown as 0, so the lines stay on the console.
  c.DebugValue("Num Zorblins ", std::to_string(data ? data->GetLiveZorblins() : 0));
  c.DebugValue("Kills ", std::to_string(data ? data->GetKills() : 0));
  c.DebugValue("Points", std::to_string(data ? data->GetCredits() : 0));
  if (Positional* p = PosOf(cog)) c.DebugValue("Pos", ToString(p->Position));
  Cog* tower = CogManager::Instance().FindCogByName("Tower");
  auto* base = tower ? static_cast<BaseTower*>(tower->GetComponent(COMP_BASETOWER)) : nullptr;
  c.DebugValue("Tower HP", base ? ToString(base->CurrentHP) : std::string("It's GONE!"));
}

}  // namespace DREV
