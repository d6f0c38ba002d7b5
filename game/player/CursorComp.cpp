/*
 * Runs the player's hand as one step per turn. Update gathers the mouse and key state into a
 * HandInput and Step spends it: the hand is moved first, then the credits text, then the height
 * recovery, and last either the bomb, the trap or the grab logic. The height factor ties grabbing
 * to position, since a dive lowers it, recovery raises it and the next turn's hover height
 * follows. A held cog is known by its ID alone and looked up again whenever it is needed.
 * Animation ends come back through AnimationCallback, which also ends the stun.
 */
#include "game/player/CursorComp.h"

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/Quat.h"
#include "DREV/math/Random.h"
#include "DREV/stream/Serialization.h"
#include "game/camera/GameCamera.h"
#include "game/core/DataController.h"
#include "game/player/DevCommands.h"
#include "game/player/PlayerContext.h"
#include "game/zorblins/BaseZorblin.h"
#include "game/zorblins/FollowerComp.h"
#include "game/zorblins/PhraseBank.h"
#include "graphics/model/SkinModel.h"
#include "graphics/overlay/HudDisplay.h"
#include "graphics/scene/Camera.h"
#include "input/IODrev.h"
#include "physics/PhysicsComp.h"
#include "physics/RegionComp.h"
#include "platform/sys/Random.h"

namespace DREV {

namespace {

// These two go to BaseZorblin::SetState as plain ints, so they must agree with the numbering used
// there.
constexpr int kStateHeld = 3;
constexpr int kStateAirborne = 4;
// Turns the distance to the mouse into speed: 2 units away gives a velocity of 90.
constexpr float kFollowGain = 45.0f;

void CallWithString(Cog& cog, const char* function, const char* text) {
  ArgumentCursor args = ArgumentBuffer::Acquire();
  args.PushString(text);
  cog.CallFunction(function, args);
}

// These lookups pass a null cog through as a null component, so callers test once, at the end. The
// casts rely on each ID belonging to exactly that component type.
PhysicsComp* BodyOf(Cog* cog) { return cog ? static_cast<PhysicsComp*>(cog->GetComponent(COMP_PHYSICSCOMP)) : nullptr; }
Positional* PosOf(Cog* cog) { return cog ? static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL)) : nullptr; }
BaseZorblin* ZorblinOf(Cog* cog) {
  return cog ? static_cast<BaseZorblin*>(cog->GetComponent(COMP_BASEZORBLIN)) : nullptr;
}

// The placer lives inside the DataController, so ask for it at each use instead of keeping the
// pointer; without a controller there is none.
TrapPlacer* Placer() {
  DataController* d = player::Data();
  return d ? &d->GetTrapPlacer() : nullptr;
}

}  // namespace

CursorCompFactory& CursorCompFactory::Instance() {
  static CursorCompFactory f;
  return f;
}

// The names are looked up as text. "AnimationCallback" must stay the same as the callback name
// OnAttach gives the skin, or the end of a stun would not be noticed and the hand would stay busy.
void CursorCompFactory::RegisterFunctions(Archetype& a) {
  a.AddFunction("AnimationCallback", BindComponentMethod(COMP_CURSORCOMP, &CursorComp::AnimationCallback));
  a.AddFunction("SetGrabMode", BindComponentMethod(COMP_CURSORCOMP, &CursorComp::SetGrabMode));
  a.AddUpdateFunction(BindComponentMethod(COMP_CURSORCOMP, &CursorComp::Update));
}

CursorComp::~CursorComp() {
  if (TrapPlacer* placer = Placer()) placer->DestroyPreviews();
}

// Only the tuning values are stored. Modes, the held ID and the height factor start afresh from
// their defaults.
void CursorComp::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "regularHoverHeight", regularHoverHeight);
  SerializeLeaf(s, "minGrabHeight", minGrabHeight);
  SerializeLeaf(s, "dropRate", dropRate);
  SerializeLeaf(s, "recoveryRate", recoveryRate);
  SerializeLeaf(s, "upThrowVal", upThrowVal);
  SerializeLeaf(s, "TotalFloatTime", TotalFloatTime);
  SerializeLeaf(s, "FloatHeight", FloatHeight);
}

SkinModel* CursorComp::Skin() const {
  return mOwner ? static_cast<SkinModel*>(mOwner->GetComponent(COMP_SKINMODEL)) : nullptr;
}
PhysicsComp* CursorComp::Body() const { return BodyOf(mOwner); }
RegionComp* CursorComp::Reach() const {
  return mOwner ? static_cast<RegionComp*>(mOwner->GetComponent(COMP_REGIONCOMP)) : nullptr;
}
HudDisplay* CursorComp::Text() const {
  return mOwner ? static_cast<HudDisplay*>(mOwner->GetComponent(COMP_HUDDISPLAY)) : nullptr;
}

void CursorComp::OnAttach() {
  if (SkinModel* skin = Skin()) {
    skin->SetAnimation("Idle", false);
    skin->Animation.SetCallbackName("AnimationCallback");
  }
  ResetIdle();
}

// The jitter moves the reference up to 1 second either way, so with the 7.5 second interval an
// idle animation comes 6.5 to 8.5 seconds after the last reset.
void CursorComp::ResetIdle() { mIdleReference = player::GameTime() + RandFloat(-mIdleJitter, mIdleJitter); }

// A rate of 0 leaves the current animation rate as it is.
void CursorComp::Play(const char* animation, bool loop, float rate) {
  SkinModel* skin = Skin();
  if (!skin) return;
  if (rate > 0) skin->Animation.AnimationRate = rate;
  skin->SetAnimation(animation, loop);
}

// Asks the mouse directly, not the HandInput of the current step, so it can differ from what Step
// was given.
bool CursorComp::IsGrabHeld() const {
  IODrev* io = player::Io();
  return mGrabMode || (io && io->IsMouseDown(0));
}

void CursorComp::Update() {
  HandInput in;
  if (IODrev* io = player::Io()) {
    in.left = io->GetMouseButtonState(0);
    in.right = io->GetMouseButtonState(1);
    in.charI = io->IsCharKeyDown('I');
  }
  in.overWorld = player::MouseOverWorld();
  Step(in);
}

// The position comes first because Hold and the trap placer read the hand's place and velocity of
// this turn. While busy, only the height recovers: no idle, trap, bomb or grab until the "Stun"
// animation reports its end. Bomb mode is tested before trap mode, and either one keeps GrabStep
// from running.
void CursorComp::Step(const HandInput& in) {
  UpdatePosition(in);
  UpdateCreditsText();
  const float dt = player::GameDelta();
  if (mBusy) {
    Recover(dt);
    return;
  }
  Idle();
  Recover(dt);
  const bool active = player::IsCursorActive();
  if (mBombMode) {
    if (active) BombStep(in);
    return;
  }
  if (mTrapMode) {
    if (active) TrapStep(in);
    return;
  }
  GrabStep(in);
}

void CursorComp::UpdatePosition(const HandInput&) {
  Positional* pos = mPositional;
  if (!pos) return;
  if (!player::IsCursorActive()) {
    // With the cursor inactive the mouse is ignored, but a hand in grab mode still rises and falls
    // with its height factor over the ground below it.
    if (mGrabMode) {
      const Vector3 p = pos->Position;
      pos->SetPosition(p.x, GetHoverHeight() + player::GroundHeight(p.x, p.z, 0.0f), p.z);
    }
    return;
  }
  Camera* camera = player::ActiveCamera();
  if (!camera) return;
  Vector3 hit;
  // The ray is cut with a flat plane at the regular hover height, not with the terrain; the ground
  // height is added afterwards at the point found.
  if (player::MouseOnPlane(regularHoverHeight, hit)) {
    const float target = GetHoverHeight() + player::GroundHeight(hit.x, hit.z, hit.y);
    if (!player::IsPaused()) {
      Vector3 v{(hit.x - pos->Position.x) * kFollowGain, 0, (hit.z - pos->Position.z) * kFollowGain};
      // Offsets below 1/45 of a unit (about 0.022) count as arrived, which keeps the hand from
      // trembling around the target.
      if (v.Length() < 1.0f) v = {0, 0, 0};
      pos->Velocity = v;
      // Only the height is set directly; x and z are left to the velocity, which Release later
      // uses for the throw. When paused, the hand is put straight on the point instead.
      pos->SetPosition(pos->Position.x, target, pos->Position.z);
    } else {
      pos->SetPosition(hit.x, target, hit.z);
    }
  } else {
    // Without a point under the mouse, the old velocity would carry the hand on.
    pos->Velocity = {0, 0, 0};
  }
  const Vector3 view = camera->GetLookDirection();
  // Dropping the y part keeps the hand level however steeply the camera looks down.
  pos->Orientation = Quat::FromDirection({view.x, 0, view.z});
}

// Amounts add up while the text is still showing: 50 and then 30 reads "$80" and starts the float
// again. The sum returns to 0 once the text has faded.
void CursorComp::ShowEarnedCredits(uint32_t amount) {
  mShownTotal += amount;
  mTextShown = true;
  mFloatStart = player::GameTime();
  HudDisplay* text = Text();
  if (!text) return;
  text->SetText("$" + std::to_string(mShownTotal));
  text->SetHUDColor({0.9f, 0.9f, 0, 1});
  text->Offset.y = 0;
  text->ShowNumber(true);
}

void CursorComp::UpdateCreditsText() {
  if (!mTextShown) return;
  const float total = TotalFloatTime > 0 ? TotalFloatTime : 1.0f;
  const float t = float(player::GameTime() - mFloatStart) / total;
  // b is in seconds while t is a fraction; a b of 0 or 1 and more would divide by zero.
  const float b = 0.2f * TotalFloatTime;
  float alpha;
  if (t < b)
    alpha = t / b;
  else if (b < 1.0f)
    alpha = 1.0f - (t - b) / (1.0f - b);
  else
    alpha = -1.0f;
  HudDisplay* text = Text();
  if (alpha < 0) {
    mTextShown = false;
    mShownTotal = 0;
    if (text) text->ShowNumber(false);
    return;
  }
  if (!text) return;
  text->Offset.y = t * FloatHeight;
  Color c = text->GetColor();
  c.a = alpha;
  text->SetHUDColor(c);
}

void CursorComp::Idle() {
  if (player::GameTime() - mIdleReference <= mIdleInterval) return;
  if (SkinModel* skin = Skin()) {
    skin->Animation.AnimationRate = 2.0f;
    skin->Animation.Rewind();
    skin->Animation.AnimationActive = true;
    skin->SetAnimation(plat::Random15() % 5 == 0 ? "Idle2" : "Idle", false);
  }
  ResetIdle();
}

// At the default rate of 0.5 a full climb from 0 to 1 takes 2 seconds of game time.
void CursorComp::Recover(float dt) {
  if (!mRecovering) return;
  mHeightFactor += dt * recoveryRate;
  if (mHeightFactor >= 1.0f) {
    mHeightFactor = 1.0f;
    mRecovering = false;
  }
}

// At the default rate of 0.8 the way down takes 1.25 seconds. Halfway, at a factor of 0.5, the
// hover height is 2 + 13 * 0.5 = 8.5.
bool CursorComp::Dive(float dt) {
  mHeightFactor -= dt * dropRate;
  if (mHeightFactor > 0) return false;
  mHeightFactor = 0;
  mRecovering = true;
  return true;
}

void CursorComp::GrabStep(const HandInput& in) {
  const bool held = IsDownState(in.left) || mGrabMode;
  if (!held) {
    if (!player::IsCursorActive()) return;
    mGrabArmed = true;
    // Runs on each turn the button is up, mostly with nothing held; it then just clears the ID and
    // sets recovering. Step calls Recover before this, so the flag is gone again by the next press
    // if the hand is at full height.
    Release(false);
    // Hold does the carrying as well as the test, so it must stay first in this condition. A hand
    // that reached the bottom empty has to climb back fully before it can dive again.
    mRecovering = true;
  } else if (!Hold() && !mRecovering && in.overWorld) {
    TryGrab(in);
    ResetIdle();
  }
  // Stored last, so that on the next turn Release can average the previous velocity with the new
  // one.
  if (mPositional) mPreviousVelocity = mPositional->Velocity;
}

void CursorComp::ChangeZorblinState(Cog& cog, int state) {
  if (BaseZorblin* z = ZorblinOf(&cog)) z->SetState(state);
}

void CursorComp::TryGrab(const HandInput& in) {
  // Leaving trap mode disarms the grab, so a button still down from placing a trap does not snatch
  // something; it must come up once first.
  if (!(player::IsCursorActive() || mGrabMode) || !mGrabArmed) return;
  Dive(player::GameDelta());
  Play("Grab", false, 2.0f);
  RegionComp* reach = Reach();
  if (!reach) return;
  CogManager& cogs = CogManager::Instance();
  // Works on a copy, so changes to the region during the loop cannot disturb it. The set is
  // ordered, so the lowest ID with a body wins.
  const std::set<uint32_t> inside = reach->GetInside();
  for (uint32_t id : inside) {
    Cog* cog = cogs.AccessCog(id);
    if (!cog) return;
    PhysicsComp* body = BodyOf(cog);
    if (!body) continue;
    if (in.charI) {
      if (Cog* camera = cogs.FindCogByName("Camera")) {
        if (auto* follow = static_cast<FollowerComp*>(camera->GetComponent(COMP_FOLLOWERCOMP)))
          follow->SetFollowedObj(id);
        if (auto* gc = static_cast<GameCamera*>(camera->GetComponent(COMP_GAMECAMERA)))
          gc->EnableCamera(gc->IsRotateEnabled(), gc->IsMoveEnabled(), false);
      }
      if (Positional* p = PosOf(cog)) p->Visible = false;
      return;
    }
    mGrabbed = int32_t(id);
    body->UseGravity = false;
    body->DisableRotation = true;
    mRecovering = true;
    if (BaseZorblin* z = ZorblinOf(cog)) {
      ChangeZorblinState(*cog, kStateHeld);
      CallWithString(*cog, "PlaySound3D", "Hit");
      // Saved before it is switched off, since Release puts this value back.
      mSavedCollision = z->ReactsToCollision;
      z->ReactsToCollision = false;
    }
    Play("Hold", true, 0.5f);
    return;
  }
}

bool CursorComp::Hold() {
  Cog* held = mGrabbed >= 0 ? CogManager::Instance().AccessCog(uint32_t(mGrabbed)) : nullptr;
  if (!held || !mPositional) return false;
  ResetIdle();
  if (Positional* p = PosOf(held)) {
    const Vector3 at = mPositional->Position;
    p->SetPosition(at.x, at.y, at.z);
    p->Velocity = mPositional->Velocity;
    p->Orientation = Quat::FromDirection(Quat::GetDirection(mPositional->Orientation));
  }
  // Something else may have changed the state during the carry, so it is set to held again.
  if (BaseZorblin* z = ZorblinOf(held); z && z->State != kStateHeld) ChangeZorblinState(*held, kStateHeld);
  return true;
}

void CursorComp::Release(bool stunned) {
  Cog* held = mGrabbed >= 0 ? CogManager::Instance().AccessCog(uint32_t(mGrabbed)) : nullptr;
  if (!held) {
    // A held cog that is gone is forgotten.
    mGrabbed = -1;
    mRecovering = true;
    return;
  }
  if (PhysicsComp* body = BodyOf(held)) {
    body->UseGravity = true;
    body->DisableRotation = false;
    if (!stunned && mPositional) {
      // Averaging two turns evens out a jerk of the mouse. Velocities of 20 and 30 along x give
      // 25, plus 10 upward from upThrowVal; the spin is then about 26.9 * 0.2 = 5.4.
      Vector3 v = (mPreviousVelocity + mPositional->Velocity) * 0.5f;
      v.y += upThrowVal;
      if (Positional* p = PosOf(held)) p->Velocity = v;
      body->SetSpin(v, v.Length() * 0.2f);
      if (BaseZorblin* z = ZorblinOf(held)) SayForSituation(*z, 3);
    }
  }
  // Cleared before the state change and the sound call, so IsHolding already answers false if
  // either of them asks.
  mGrabbed = -1;
  if (BaseZorblin* z = ZorblinOf(held)) {
    z->ReactsToCollision = mSavedCollision;
    ChangeZorblinState(*held, kStateAirborne);
  }
  CallWithString(*held, "PlaySound3D", "Throw");
  if (stunned) {
    Play("Stun", false, 0);
    mBusy = true;
  } else {
    Play("Release", false, 0);
  }
  mRecovering = true;
}

void CursorComp::AnimationCallback(std::string name) {
  if (name == "Grab") {
    if (Hold())
      Play("Hold", true, 0.5f);
    else
      Play("Release", false, 0);
  } else if (name == "Stun") {
    mBusy = false;
    ResetIdle();
  } else if (name == "Idle" || name == "Idle2") {
    ResetIdle();
  }
}

void CursorComp::LeaveTrapMode() {
  mTrapMode = false;
  mGrabArmed = false;
  if (TrapPlacer* placer = Placer()) placer->Cancel();
}

void CursorComp::LeaveBombMode() {
  mBombMode = false;
  if (SkinModel* skin = Skin()) skin->ModelColor.g = skin->ModelColor.b = 1.0f;
}

void CursorComp::EnterBombMode() {
  Release(false);
  if (mTrapMode) LeaveTrapMode();
  mBombMode = true;
  if (SkinModel* skin = Skin()) skin->ModelColor.g = skin->ModelColor.b = 0.25f;
}

void CursorComp::SelectTrap(const std::string& name) {
  if (name == "bomb") {
    EnterBombMode();
    return;
  }
  // A carried cog is thrown first. LeaveTrapMode then cancels the previous trap's placement before
  // Begin starts the new one, and the mode is set after it because that call clears it.
  Release(false);
  LeaveTrapMode();
  mTrapMode = true;
  if (mBombMode) LeaveBombMode();
  if (TrapPlacer* placer = Placer()) placer->Begin(name);
}

void CursorComp::TrapStep(const HandInput& in) {
  TrapPlacer* placer = Placer();
  if (!placer || !mPositional) return;
  const Vector3 hand = mPositional->Position;
  placer->Update(hand);
  if (in.right == KEY_TRIGGERED) LeaveTrapMode();
  // A wall may be dragged: the press anchors it and the release places it. If the release places
  // nothing, the wall stays selected and a later press tries again. The release counts even over
  // the GUI, a press only over the world.
  if (placer->GetState() == TrapPlacer::kWallAnchored && in.left == KEY_RELEASED) {
    if (placer->PlaceWall(hand)) {
      ResetIdle();
      return;
    }
  }
  if (in.left != KEY_TRIGGERED || !in.overWorld) return;
  if (placer->GetTrapName() == "wall") {
    if (placer->PlaceWall(hand)) ResetIdle();
    return;
  }
  // A refused drop leaves the trap selected. After a successful one the mode stays on for more,
  // except for the satellite, which ends it.
  if (!placer->TryDrop()) return;
  if (placer->GetTrapName() == "satellite") LeaveTrapMode();
  if (SkinModel* skin = Skin()) {
    skin->Animation.AnimationRate = 2.0f;
    skin->Animation.Rewind();
    skin->Animation.AnimationActive = true;
    skin->SetAnimation("TrapDrop", false);
  }
  ResetIdle();
}

void CursorComp::BombStep(const HandInput& in) {
  // Bomb mode outlasts the drop, so each further left press drops another until the right button
  // ends it.
  if (in.left == KEY_TRIGGERED && in.overWorld && mPositional) DropBomb(mPositional->Position);
  if (in.right == KEY_TRIGGERED && mBombMode) LeaveBombMode();
}

}  // namespace DREV
