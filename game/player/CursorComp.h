#pragma once
// The player's hand (the cog "Cursor"): hovers above the terrain under the mouse, dives and
// grabs the first body within its region while the left button is held, throws it on release
// with the hand's speed and a lift, carries the trap placer's preview and drops traps and bombs
// when one is selected, shows the credits just earned as a rising "$" text, plays idle
// animations and reels when a Zorblin breaks free with a stun. Per-turn increments scale with
// the game clock's frame time; held cogs are kept by ID.
#include <cstdint>
#include <string>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Vector3.h"
#include "game/core/TrapCursor.h"
#include "input/KeyState.h"

namespace DREV {

class Cog;
class HudDisplay;
class PhysicsComp;
class RegionComp;
class SkinModel;

// One turn of the hand's input, as the hand reads it.
struct HandInput {
  KeyState left = KEY_UP, right = KEY_UP;  // mouse buttons 0 and 1
  bool overWorld = true;
  bool charI = false;
};

class CursorComp : public Component, public TrapCursor {
 public:
  CursorComp() = default;
  // Destroys the placer's previews.
  ~CursorComp() override;
  CursorComp(const CursorComp&) = delete;
  CursorComp& operator=(const CursorComp&) = delete;

  void Serialize(Stream& stream) override;
  // Plays "Idle" with the animation callback set; resets the idle reference.
  void OnAttach() override;
  std::string GetTypeName() const override { return "CursorComp"; }
  int GetCompID() const override { return COMP_CURSORCOMP; }

  // The cog's update function: reads the input, then Step.
  void Update();
  // One turn with the given input.
  void Step(const HandInput& input);

  // TrapCursor.
  void ShowEarnedCredits(uint32_t amount) override;
  void SelectTrap(const std::string& name) override;
  bool IsHolding(uint32_t cogID) const override { return mGrabbed >= 0 && uint32_t(mGrabbed) == cogID; }
  void Release(bool stunned) override;

  // Named functions.
  void AnimationCallback(std::string name);
  void SetGrabMode(bool on) { mGrabMode = on; }

  float GetHoverHeight() const { return minGrabHeight + (regularHoverHeight - minGrabHeight) * mHeightFactor; }
  int32_t GetGrabbedID() const { return mGrabbed; }
  bool IsGrabHeld() const;
  bool IsTrapMode() const { return mTrapMode; }
  bool IsBombMode() const { return mBombMode; }
  bool IsBusy() const { return mBusy; }
  bool IsRecovering() const { return mRecovering; }
  bool IsGrabArmed() const { return mGrabArmed; }
  float GetHeightFactor() const { return mHeightFactor; }
  uint32_t GetShownTotal() const { return mShownTotal; }
  double GetIdleReference() const { return mIdleReference; }

  // The shared height-factor rules (the animation-less hand behaviour uses them too).
  void Recover(float dt);
  // Lowers the factor; true when it reached the bottom (recovering then starts).
  bool Dive(float dt);
  void SetGrabbedID(int32_t id) { mGrabbed = id; }
  void SetRecovering(bool on) { mRecovering = on; }

  float regularHoverHeight = 15.0f;
  float minGrabHeight = 2.0f;
  float dropRate = 0.8f;
  float recoveryRate = 0.5f;
  float upThrowVal = 10.0f;
  float TotalFloatTime = 2.5f;
  float FloatHeight = 5.0f;

 private:
  void UpdatePosition(const HandInput& in);
  void UpdateCreditsText();
  void Idle();
  void GrabStep(const HandInput& in);
  void TryGrab(const HandInput& in);
  bool Hold();
  void TrapStep(const HandInput& in);
  void BombStep(const HandInput& in);
  void EnterBombMode();
  void LeaveBombMode();
  void LeaveTrapMode();
  void ResetIdle();
  void Play(const char* animation, bool loop, float rate);
  // Every Zorblin state change of the hand goes through here.
  static void ChangeZorblinState(Cog& cog, int state);

  SkinModel* Skin() const;
  PhysicsComp* Body() const;
  RegionComp* Reach() const;
  HudDisplay* Text() const;

  bool mGrabMode = false;
  double mFloatStart = 0;
  uint32_t mShownTotal = 0;
  bool mTextShown = false;
  float mIdleInterval = 7.5f;
  float mIdleJitter = 1.0f;
  double mIdleReference = 0;
  bool mTrapMode = false;
  bool mBombMode = false;
  bool mGrabArmed = false;
  bool mBusy = false;
  int32_t mGrabbed = -1;
  bool mSavedCollision = true;
  Vector3 mPreviousVelocity;
  float mHeightFactor = 1.0f;
  bool mRecovering = false;
};

class CursorCompFactory : public TypedComponentFactory<CursorComp> {
 public:
  // "AnimationCallback", "SetGrabMode" and the update function.
  void RegisterFunctions(Archetype& archetype) override;
  static CursorCompFactory& Instance();
};

}  // namespace DREV
