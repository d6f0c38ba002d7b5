/*
 * Steers the game camera by changing the position, velocity and orientation of its Positional.
 * Update gathers device state and clock times into plain structs, and Step works from those. Step
 * has two modes: regular, where input orbits, pushes and zooms, and cinema, where CinemaUpdate
 * plays a timed move, tracks a cog or allows a limited free look. A running shake is laid over the
 * result of either mode. Zoom, LimitSpeed and CinemaUpdate use the Positional unchecked and rely
 * on Step having tested it.
 */
#include "game/camera/GameCamera.h"

#include <algorithm>
#include <cmath>

#include "DREV/base/GameClock.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/math/Matrix4.h"
#include "DREV/math/Ray.h"
#include "DREV/stream/Serialization.h"
#include "game/core/DataController.h"
#include "game/core/Ground.h"
#include "graphics/scene/Camera.h"
#include "input/IODrev.h"

namespace DREV {

namespace {

// The heading of v with the given vertical part, as a unit vector.
Vector3 PitchedHeading(Vector3 v, float pitch) {
  // The pitch is the y part of a unit vector, not an angle: -0.6 leaves 0.8 for the level part, so
  // a view along -Z becomes (0, -0.6, -0.8). A vector with no level part falls back to -Z, and the
  // clamp keeps the square root real.
  Vector3 h{v.x, 0, v.z};
  if (h.Length() < 1e-6f) h = {0, 0, -1};
  h.Normalize();
  const float p = std::clamp(pitch, -1.0f, 1.0f);
  const float across = std::sqrt(1.0f - p * p);
  return {h.x * across, p, h.z * across};
}

bool IsEditMode() {
  DataController* dc = DataController::Current();
  return dc && dc->IsEditMode();
}

}  // namespace

GameCameraFactory& GameCameraFactory::Instance() {
  static GameCameraFactory f;
  return f;
}

// The strings, not the method names, are what a call by name must match.
void GameCameraFactory::RegisterFunctions(Archetype& a) {
  a.AddUpdateFunction(BindComponentMethod(COMP_GAMECAMERA, &GameCamera::Update));
  a.AddFunction("SetEnableCamera", BindComponentMethod(COMP_GAMECAMERA, &GameCamera::SetEnableCamera));
  a.AddFunction("EnableCamera", BindComponentMethod(COMP_GAMECAMERA, &GameCamera::EnableCamera));
  a.AddFunction("LookAtPosition", BindComponentMethod(COMP_GAMECAMERA, &GameCamera::LookAtPosition));
  a.AddFunction("RegularMove", BindComponentMethod(COMP_GAMECAMERA, &GameCamera::RegularMove));
  a.AddFunction("CinemaMove", BindComponentMethod(COMP_GAMECAMERA, &GameCamera::CinemaMove));
  a.AddFunction("EnterCinemaMode", BindComponentMethod(COMP_GAMECAMERA, &GameCamera::EnterCinemaMode));
  a.AddFunction("ExitCinemaMode", BindComponentMethod(COMP_GAMECAMERA, &GameCamera::ExitCinemaMode));
  a.AddFunction("CinemaLookAt", BindComponentMethod(COMP_GAMECAMERA, &GameCamera::CinemaLookAt));
  a.AddFunction("EndCinemaLookAt", BindComponentMethod(COMP_GAMECAMERA, &GameCamera::EndCinemaLookAt));
  a.AddFunction("CinemaRotate", BindComponentMethod(COMP_GAMECAMERA, &GameCamera::CinemaRotate));
  a.AddFunction("CameraShake", BindComponentMethod(COMP_GAMECAMERA, &GameCamera::CameraShake));
  a.AddFunction("ZoomToTower", BindComponentMethod(COMP_GAMECAMERA, &GameCamera::ZoomToTower));
}

void GameCamera::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "minZoom", minZoom);
  SerializeLeaf(s, "maxZoom", maxZoom);
  SerializeLeaf(s, "ZoomRate", ZoomRate);
  SerializeLeaf(s, "edgeScrollScale", edgeScrollScale);
  SerializeLeaf(s, "edgeScrollValue", edgeScrollValue);
  SerializeLeaf(s, "MoveSpeed", MoveSpeed);
  SerializeLeaf(s, "maxSpeed", maxSpeed);
  SerializeLeaf(s, "RotateRate", RotateRate);
  SerializeLeaf(s, "slowRate", slowRate);
}

// The camera component is looked up once, here, and may be null; UpVector has a fallback for that.
void GameCamera::OnAttach() {
  mCamera = mOwner ? static_cast<Camera*>(mOwner->GetComponent(COMP_CAMERA)) : nullptr;
  ResetPitch();
}

Vector3 GameCamera::ViewDirection() const {
  return mPositional ? Quat::GetDirection(mPositional->Orientation) : Vector3{0, 0, -1};
}

Vector3 GameCamera::UpVector() const {
  Vector3 up = mCamera ? mCamera->GetUpVector() : Vector3{0, 1, 0};
  if (up.Length() < 1e-6f) up = {0, 1, 0};
  return up.Normalized();
}

// Cross product of up and view: (0, 1, 0) and (0, 0, -1) give (-1, 0, 0). It is zero when the two
// are parallel.
Vector3 GameCamera::SideVector() const {
  const Vector3 v = ViewDirection(), u = UpVector();
  Vector3 side{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  return side.NormalizedOrZero();
}

void GameCamera::Update() {
  CameraInput in;
  // Without an input module Step still runs on a default CameraInput, so moves and shakes go on.
  if (IODrev* io = IODrev::Instance()) {
    auto key = [&](const char* name) { return io->IsKeyDown(name); };
    in.W = io->IsCharKeyDown('W');
    in.A = io->IsCharKeyDown('A');
    in.S = io->IsCharKeyDown('S');
    in.D = io->IsCharKeyDown('D');
    in.Q = io->IsCharKeyDown('Q');
    in.E = io->IsCharKeyDown('E');
    in.Up = key("Up");
    in.Down = key("Down");
    in.Left = key("Left");
    in.Right = key("Right");
    in.R = key("R");
    in.PageUp = key("PageUp");
    in.F = key("F");
    in.PageDown = key("PageDown");
    in.Delete = key("Delete");
    in.End = key("End");
    in.SpacePressed = io->IsKeyTriggered("Space");
    in.RightButton = io->IsMouseDown(1);
    const MousePoint m = io->GetMousePosition(), p = io->GetPreviousMousePosition();
    in.MouseX = m.x;
    in.MouseY = m.y;
    in.PrevMouseX = p.x;
    in.PrevMouseY = p.y;
    in.ScreenWidth = io->GetScreenWidth();
    in.ScreenHeight = io->GetScreenHeight();
    in.PointerInWindow = PointerInWindow(m.x, m.y, in.ScreenWidth, in.ScreenHeight, io->IsFullScreen());
    in.Wheel = io->GetMouseWheel();
  }
  CameraTimes t;
  // Real time scales regular input, so the camera can be steered while the game clock stands
  // still; game time drives cinema moves and shakes.
  if (CoreEngine* engine = CoreEngine::Instance()) {
    t.RealDelta = float(engine->GetTimer().DeltaSeconds());
    t.GameDelta = float(engine->GetGameClock().DeltaSeconds());
    t.GameTime = engine->GetGameClock().GameSeconds();
  }
  Step(in, t);
}

// A drag gives previous minus current x over the rate: from 400 to 350 at rate 100 is 0.5. The
// keys then add or subtract 10 / rate, here 0.1. A rate of 0 counts as 1 to avoid dividing by
// zero.
float GameCamera::ReadRotation(const CameraInput& in) const {
  const float rate = RotateRate != 0 ? RotateRate : 1.0f;
  float a = 0;
  if (in.RightButton) a = float(in.PrevMouseX - in.MouseX) / rate;
  if (in.Q || in.Delete) a -= 10.0f / rate;
  if (in.E || in.End) a += 10.0f / rate;
  return a;
}

// A captured pointer counts as inside whatever its coordinates.
bool GameCamera::PointerInWindow(int x, int y, int width, int height, bool captured) {
  if (captured) return true;
  return x >= 0 && y >= 0 && x < width && y < height;
}

// Positive f is forward and positive s is the A side. Edge and key pushes add up, so W with S
// cancels out and a corner pushes both ways at once.
void GameCamera::ReadMove(const CameraInput& in, float& s, float& f) const {
  s = f = 0;
  // A pointer in the window reaches width - 1 at most: that column is the right edge.
  if (in.PointerInWindow) {
    if (in.MouseY < 1) f += edgeScrollScale;
    if (in.MouseY >= in.ScreenHeight - 1) f -= edgeScrollScale;
    if (in.MouseX >= in.ScreenWidth - 1) s -= edgeScrollScale;
    if (in.MouseX < 1) s += edgeScrollScale;
  }
  f += float(in.W) + float(in.Up) - float(in.S) - float(in.Down);
  s += float(in.A) + float(in.Left) - float(in.D) - float(in.Right);
}

// A wheel value of 2 with F held gives 1. Zoom looks only at the sign of the result.
int GameCamera::ReadZoom(const CameraInput& in) {
  int n = in.Wheel;
  if (in.R || in.PageUp) ++n;
  if (in.F || in.PageDown) --n;
  return n;
}

void GameCamera::Step(const CameraInput& in, const CameraTimes& t) {
  Positional* p = Pos();
  if (!p) return;
  // CinemaMove takes this as its start time, so it is set before ZoomToTower can run below.
  mNow = t.GameTime;
  // Input pushes are per turn at 60 turns a second.
  const float k = std::max(0.0f, t.RealDelta) * 60.0f;
  // The last offset comes off first, so input, clamps and cinema moves work on the unshaken
  // position and offsets do not pile up.
  if (mShakeLeft != 0) {
    p->Position -= mShakeOffset;
    mShakeOffset = {};
    mShakeCentre = p->Position;
  }
  if (!mCinema) {
    // Space takes the whole turn: other input is skipped even if ZoomToTower finds nothing to do.
    if (in.SpacePressed) {
      ZoomToTower();
      p->SetPosition(p->Position.x, p->Position.y, p->Position.z);
      return;
    }
    bool moved = false;
    // Rotation comes first so that Move and Zoom push along the new view.
    if (mRotateOn) OrbitAround(ReadRotation(in) * k);
    if (mMoveOn && Move(in, k)) moved = true;
    if (mZoomOn) {
      const float maxNow = IsEditMode() ? 200.0f : maxZoom;
      const int n = ReadZoom(in);
      Zoom(n, k, maxNow);
      if (n != 0) moved = true;
    }
    if (mMoveOn || mZoomOn) {
      // Braking scales with time: at slowRate 0.9 a turn of 1/30 second has k = 2 and keeps 0.81
      // of the speed, the same as two turns of 1/60.
      if (!moved) p->Velocity *= std::pow(slowRate, k);
      LimitSpeed();
      // In edit mode the step applies the velocity itself, in real time.
      if (IsEditMode()) p->Position += p->Velocity * std::max(0.0f, t.RealDelta);
    }
  } else {
    CinemaUpdate(in, t);
  }
  if (mShakeLeft != 0) {
    mShakeCentre = p->Position;
    // Countdown and phase both use game time, so a stopped game clock freezes the shake.
    mShakeLeft -= t.GameDelta;
    if (mShakeLeft >= 0) {
      const float phase = float(t.GameTime) * mShakeFrequency;
      // The sideways wave runs at 0.12 of the rate of the one along the up vector, so the sway is
      // much slower than the bob.
      mShakeOffset = (UpVector() * std::cos(phase) + SideVector() * std::cos(0.12f * phase)) * mShakeMagnitude;
      p->Position = mShakeCentre + mShakeOffset;
    } else {
      p->Position = mShakeCentre;
      mShakeOffset = {};
      mShakeLeft = 0;
    }
  }
  p->SetPosition(p->Position.x, p->Position.y, p->Position.z);
}

// Returns whether there was input, which keeps Step from braking. The clamp runs either way, as
// left-over velocity can still carry the camera outward.
bool GameCamera::Move(const CameraInput& in, float k) {
  float s = 0, f = 0;
  ReadMove(in, s, f);
  const bool input = s != 0 || f != 0;
  if (input) {
    Vector3 v = ViewDirection();
    // The view is flattened so that looking down does not turn a forward push into a descent.
    v.y = 0;
    v.Normalize();
    // For a view along -Z this is +X, the opposite of SideVector.
    const Vector3 side{-v.z, 0, v.x};
    Pos()->Velocity += (side * s + v * f) * (MoveSpeed * k);
  }
  ClampToMap();
  return input;
}

// Pushes along the view in proportion to height, so zooming is quicker from high up: height 40,
// ZoomRate 0.05 and k = 1 add 2. Pushes stop within half a unit of the limit ahead, and the clamp
// runs even when n is 0.
void GameCamera::Zoom(int n, float k, float maxNow) {
  Positional* p = Pos();
  const float h = p->Position.y;
  const Vector3 d = ViewDirection();
  if (n > 0 && minZoom < h - 0.5f) p->Velocity += d * (h * ZoomRate * k);
  if (n < 0 && h + 0.5f < maxNow) p->Velocity -= d * (h * ZoomRate * k);
  ClampHeight(maxNow);
}

// Zeroing the vertical speed at a limit stops it from pushing against that limit again next turn;
// level motion is kept.
void GameCamera::ClampHeight(float maxNow) {
  Positional* p = Pos();
  if (!p) return;
  if (p->Position.y < minZoom) {
    p->Position.y = minZoom;
    p->Velocity.y = 0;
  } else if (p->Position.y > maxNow) {
    p->Position.y = maxNow;
    p->Velocity.y = 0;
  }
  // The ground check comes last and so wins over maxNow: ground at 70 puts the camera at 71 even
  // when maxNow is 60.
  if (Ground* g = Ground::Current()) {
    const float floor = g->GetHeight(p->Position.x, p->Position.z) + 1.0f;
    if (p->Position.y < floor) {
      p->Position.y = floor;
      p->Velocity.y = 0;
    }
  }
}

void GameCamera::ClampToMap() {
  Ground* g = Ground::Current();
  Positional* p = Pos();
  if (!g || !p) return;
  // On a map 1000 wide x stays within 100 to 900. The upper bound is applied last, so a width of
  // 150 gives 50; std::clamp does not allow bounds that cross like this.
  p->Position.x = std::min(std::max(p->Position.x, 100.0f), g->GetWorldWidth() - 100.0f);
  p->Position.z = std::min(std::max(p->Position.z, 100.0f), g->GetWorldDepth() - 100.0f);
}

// Scales the whole vector, so the direction is kept: a speed of 60 with maxSpeed 30 is halved.
void GameCamera::LimitSpeed() {
  Positional* p = Pos();
  const float speed = p->Velocity.Length();
  if (speed > maxSpeed && speed > 0) p->Velocity *= maxSpeed / speed;
}

// Turns the camera about the vertical line through the point where its view meets the plane y = 0,
// so height and distance to that point stay the same. The negated test rejects NaN as well as tiny
// angles, and a view that misses the plane leaves the camera as it was.
void GameCamera::OrbitAround(float a) {
  Positional* p = Pos();
  if (!p || !(std::fabs(a) >= 0.001f)) return;
  Vector3 point;
  if (!IntersectRayPlane({p->Position, ViewDirection()}, {0, 1, 0, 0}, &point)) return;
  const Matrix4 r = Matrix4::FromRotationY(a);
  p->Position = point + TransformNormal(p->Position - point, r);
  p->Orientation = Quat::FromMatrix(r) * p->Orientation;
  p->Orientation.Normalize();
}

// Keeps the compass heading and replaces only the vertical part of the view.
void GameCamera::ResetPitch() {
  if (!mPositional) return;
  mPositional->Orientation = Quat::FromDirection(PitchedHeading(ViewDirection(), pitch));
}

void GameCamera::SetEnableCamera(bool on) { mRotateOn = mMoveOn = mZoomOn = on; }

void GameCamera::EnableCamera(bool rotate, bool move, bool zoom) {
  mRotateOn = rotate;
  mMoveOn = move;
  mZoomOn = zoom;
}

// Slides the camera at its present height until its view passes through the target. From 60 above
// the target with a view of (0, -0.6, -0.8), t is 100 and the camera ends 80 away along +Z. A
// level view, or one that slopes away from the target's height, is ignored.
void GameCamera::LookAtPosition(Vector3 target) {
  Positional* p = Pos();
  if (!p) return;
  const Vector3 v = ViewDirection();
  const float dy = target.y - p->Position.y;
  if (v.y == 0 || (v.y < 0) != (dy < 0)) return;
  const float t = dy / v.y;
  const Vector3 at = target - v * t;
  p->SetPosition(at.x, at.y, at.z);
}

void GameCamera::EnterCinemaIfNot() {
  if (!mCinema) EnterCinemaMode();
}

void GameCamera::EnterCinemaMode() {
  mCinema = true;
  if (Pos()) Pos()->Velocity = {};
}

void GameCamera::ExitCinemaMode() {
  mCinema = false;
  ResetPitch();
  mLookAt = 0;
}

// The start time is that of the latest step. A tracked cog is kept and followed again once the
// move ends.
void GameCamera::CinemaMove(Vector3 position, Vector3 look, float seconds) {
  Positional* p = Pos();
  if (!p) return;
  EnterCinemaIfNot();
  mMoveStart = p->Position;
  mMoveStartOrient = p->Orientation;
  mMoveStartTime = mNow;
  mMoveTarget = position;
  mMoveTargetOrient = Quat::FromDirection(look - position);
  mMoveDuration = seconds;
  mMoving = true;
  mFreeYaw = mFreePitch = 0;
  mReturnToRegular = false;
}

void GameCamera::RegularMove(Vector3 position, Vector3 look, float seconds) {
  CinemaMove(position, look, seconds);
  // Set after the call because CinemaMove clears it.
  mReturnToRegular = true;
}

void GameCamera::CinemaLookAt(Cog* cog) {
  if (!cog) return;
  EnterCinemaIfNot();
  // The id is kept rather than the pointer, so CinemaUpdate looks the cog up afresh and drops the
  // target when it is gone.
  mLookAt = cog->GetID();
}

// A rate of 0 stops the turning but stays in cinema mode.
void GameCamera::CinemaRotate(float rate) {
  EnterCinemaIfNot();
  mCinemaRate = rate;
}

// A new shake replaces a running one: 0.5 seconds asked for with 2 left gives 0.5.
void GameCamera::CameraShake(float duration, float frequency, float magnitude) {
  mShakeLeft = duration;
  mShakeFrequency = frequency;
  mShakeMagnitude = magnitude;
  if (Pos()) mShakeCentre = Pos()->Position;
}

// Plans a half-second move that keeps the compass direction from camera to tower and ends with the
// tower in the line of view at the set pitch. Directly above the tower there is no such direction,
// so the current heading is used.
void GameCamera::ZoomToTower() {
  CogManager& cogs = CogManager::Instance();
  Cog* camera = cogs.FindCogByName("Camera");
  Cog* tower = cogs.FindCogByName("Tower");
  Positional* p = Pos();
  if (!camera || !tower || !p || pitch == 0) return;
  auto* towerPos = static_cast<Positional*>(tower->GetComponent(COMP_POSITIONAL));
  if (!towerPos) return;
  const Vector3 T = towerPos->Position, K = p->Position;
  Vector3 toward{T.x - K.x, 0, T.z - K.z};
  if (toward.Length() < 1e-6f) toward = ViewDirection();
  const Vector3 v = PitchedHeading(toward, pitch);
  // The pitch is the y part of v, so this distance puts the end point K.y above the tower: K.y =
  // 60 and pitch -0.6 give t = 100, which is 60 up and 80 back. A pitch of 0 is turned away
  // earlier because of this division.
  const float t = -(K.y / pitch);
  RegularMove(T - v * t, T, 0.5f);
}

// One branch at most runs per turn, in this order of precedence: timed move, return to regular
// mode, tracking, free look.
void GameCamera::CinemaUpdate(const CameraInput& in, const CameraTimes& t) {
  Positional* p = Pos();
  p->Velocity = {};
  if (mMoving) {
    // A 2-second move is at u = 0.25 after 0.5 seconds. A duration of 0 or less jumps to the end,
    // and the max below holds the start pose if the game clock has been set back.
    float u = mMoveDuration > 0 ? float((t.GameTime - mMoveStartTime) / mMoveDuration) : 1.0f;
    if (!(u < 1.0f)) {
      u = 1.0f;
      mMoving = false;
    }
    u = std::max(u, 0.0f);
    p->Position = Vector3::Lerp(mMoveStart, mMoveTarget, u);
    p->Orientation = Quat::Slerp(mMoveStartOrient, mMoveTargetOrient, u);
  } else if (mReturnToRegular) {
    // This runs the turn after the move ends, so the end pose lasts a turn before the pitch is
    // reset.
    mCinema = false;
    ResetPitch();
    mLookAt = 0;
    mReturnToRegular = false;
    return;
  } else if (mLookAt != 0) {
    if (Cog* target = CogManager::Instance().AccessCog(mLookAt)) {
      if (auto* tp = static_cast<Positional*>(target->GetComponent(COMP_POSITIONAL))) {
        p->Orientation = Quat::FromDirection(tp->Position - p->Position);
      }
    } else {
      mLookAt = 0;
    }
  } else if (in.RightButton) {
    float dx = float(in.MouseX - in.PrevMouseX) * 0.01f;
    float dy = float(in.PrevMouseY - in.MouseY) * 0.01f;
    // Trims a step to what the limit lets through: with limit 0.5, offset 0.45 and step 0.1, the
    // offset becomes 0.5 and the step 0.05. The orientation is turned by the trimmed step, so it
    // matches the recorded offset.
    auto clampStep = [&](float& offset, float& step) {
      const float wanted = offset + step;
      const float kept = std::clamp(wanted, -mFreeLimit, mFreeLimit);
      step -= wanted - kept;
      offset = kept;
    };
    clampStep(mFreeYaw, dx);
    clampStep(mFreePitch, dy);
    p->Orientation = p->Orientation * Quat::FromMatrix(Matrix4::FromYawPitchRoll(-dx, -dy, 0));
    // Rebuilding from the view direction alone drops the roll that combined yaw and pitch turns
    // build up.
    p->Orientation = Quat::FromDirection(Quat::GetDirection(p->Orientation));
  }
  // Added on top of each branch except the return to regular mode, and in game time.
  OrbitAround(t.GameDelta * mCinemaRate);
}

}  // namespace DREV
