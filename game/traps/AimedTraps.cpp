// The kinds that pick a target: the player-steered Satellite and the LaserTurret.
#include <cmath>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/Matrix4.h"
#include "game/core/DataController.h"
#include "game/core/Ground.h"
#include "game/traps/RegionExplosionDamage.h"
#include "game/traps/TrapBehaviors.h"
#include "game/traps/TrapSupport.h"
#include "game/traps/ZorblinAccess.h"
#include "graphics/effects/Beam.h"
#include "graphics/model/IKConstraints.h"
#include "graphics/model/Model.h"
#include "graphics/particles/ParticleComp.h"
#include "input/IODrev.h"

namespace DREV {

// Satellite.

namespace {
// A negative override means the real mouse is read; 0 forces the button up and a positive value
// forces it down.
int gLeftOverride = -1;
int gRightOverride = -1;

bool ButtonDown(int button, int override) {
  if (override >= 0) return override != 0;
  IODrev* io = IODrev::Instance();
  return io && io->IsMouseDown(button);
}

void ShowHand(bool shown) {
  if (auto* pos = traps::Get<Positional>(CogManager::Instance().FindCogByName("Cursor"), COMP_POSITIONAL))
    pos->Visible = shown;
}

void SetEmitRate(Cog& cog, float rate) {
  auto* particles = traps::Get<ParticleComp>(&cog, COMP_PARTICLECOMP);
  if (Emitter* e = particles ? particles->GetEmitter(0) : nullptr) e->EmitRate = rate;
}

void HoldExplosion(Cog& cog, bool held) {
  if (auto* boom = traps::Get<RegionExplosionDamage>(&cog, COMP_REGIONEXPLOSIONDAMAGE)) boom->Held = held;
}
}  // namespace

// One meter serves all satellites, so the unspent fraction of a credit passes from one trap to the
// next.
float& SatelliteTrap::CreditMeter() {
  static float meter = 0;
  return meter;
}

bool SatelliteTrap::LeftDown() { return ButtonDown(0, gLeftOverride); }
bool SatelliteTrap::RightDown() { return ButtonDown(1, gRightOverride); }

void SatelliteTrap::SetButtonOverride(int left, int right) {
  gLeftOverride = left;
  gRightOverride = right;
}

Cog* SatelliteTrap::Cursor(TrapData& trap) {
  // Each satellite keeps its own cursor by ID: a second satellite's cursor cannot take the
  // name, and must not steer the first one's beam.
  return trap.AttachedCogID != 0 ? CogManager::Instance().AccessCog(uint32_t(trap.AttachedCogID)) : nullptr;
}

// True while the cursor's first playing clip is its second animation, which Setup starts. A
// missing cursor or model gives false, so the right button can still scrap a trap that has lost
// its cursor.
bool SatelliteTrap::OrbitingIn(TrapData& trap) {
  auto* model = traps::Get<Model>(Cursor(trap), COMP_MODEL);
  if (!model) return false;
  const AnimationObj& a = model->Animation;
  return a.Animations.size() >= 2 && a.AnimationActive && !a.GetPlaying().empty() &&
         a.GetPlaying()[0] == a.Animations[1];
}

void SatelliteTrap::Scrap(TrapData& trap) {
  // A trap with 1500 hit points drops to 500 here and gets no killing blow; a second call takes it
  // to -500 and records one.
  trap.CurrentHP -= 1000.0f;
  if (trap.CurrentHP <= 0) trap.KillingBlow = {0, -1000.0f, kDamageSuicide};
}

void SatelliteTrap::Setup(TrapData& trap) {
  AnimationObj& own = ModelOf(trap).Animation;
  own.SetAnimation("Activate", true);
  DataController* dc = DataController::Current();
  // The game cursor is switched off and the hand hidden for as long as the satellite stands;
  // Destroyed restores both.
  if (dc) dc->SetCursorActive(false);
  ShowHand(false);
  if (Cog* cursor = traps::Spawn(kCursorFile)) {
    trap.AttachedCogID = int32_t(cursor->GetID());
    if (auto* model = traps::Get<Model>(cursor, COMP_MODEL)) {
      if (model->Animation.Animations.size() >= 2) model->Animation.SetAnimationByIndex(1, false);
    }
  }
  if (own.Animations.size() >= 2) own.SetAnimationByIndex(1, true);
  if (dc) dc->EarnPoints(50);
  traps::ShowPopup("Satellite Activated!", {0, 1, 0, 1});
}

void SatelliteTrap::Update(TrapData& trap) {
  // The right button scraps it, but not while its cursor is still arriving.
  if (RightDown() && !OrbitingIn(trap)) Scrap(trap);
  // Scrapping only lowers hit points and may set the killing blow, so the ordinary update still
  // runs in the same call.
  BasicTrap::Update(trap);
}

bool SatelliteTrap::ShouldActivate(TrapData&) { return LeftDown(); }

void SatelliteTrap::Activate(TrapData& trap) {
  BasicTrap::Activate(trap);
  ModelOf(trap).Animation.SetAnimation("Activate", true);
  if (Cog* cursor = Cursor(trap)) {
    traps::StopSound(*cursor, "Activate");
    traps::PlaySound(*cursor, "Activate");
  }
}

// Does the actual firing: each call draws a brief beam and charges for it, and State is left alone
// until the left button is up, so repeated calls keep the beam going.
void SatelliteTrap::Deactivate(TrapData& trap) {
  Cog* cursor = Cursor(trap);
  auto* place = traps::Get<Positional>(cursor, COMP_POSITIONAL);
  if (!cursor || !place) {
    // Nothing left to fire from.
    trap.State = kTrapResetting;
    return;
  }
  if (auto* model = traps::Get<Model>(cursor, COMP_MODEL)) {
    // Clip 2 starts only once the previous clip has ended, so repeated calls do not restart it.
    if (!model->Animation.AnimationActive && model->Animation.Animations.size() > 2)
      model->Animation.SetAnimationByIndex(2, true);
  }
  HoldExplosion(*cursor, false);
  const Vector3 p = place->Position;
  Ground* g = Ground::Current();
  // Without a ground the beam ends at height 0.
  const float ground = g ? g->SampleHeight(p.x, p.z) : 0.0f;
  if (BeamList* beams = traps::Beams()) {
    Beam::Create(*beams, cursor->GetID(), 0.01f, p.x, p.y - 2.0f, p.z, p.x, ground, p.z, 3.0f, 2.0f, 20, 1.0f,
                 Beam::RED_BEAM);
  }
  SetEmitRate(*cursor, 200.0f);
  if (DataController* dc = DataController::Current()) {
    // Tested after the beam is drawn, so the call that finds no credits still shows one before the
    // trap is scrapped.
    if (dc->GetCredits() <= 0) {
      Scrap(trap);
    } else {
      float& meter = CreditMeter();
      // Credits are spent whole and the remainder is kept: a meter of 0.95 and a frame step of
      // 0.016 make 1.11, so 1 is spent and 0.11 stays.
      meter += traps::FrameStep() * 10.0f;
      if (meter > 1.0f) {
        const int n = int(meter);
        dc->SpendCredits(n);
        meter -= float(n);
      }
    }
  }
  // Ends the firing by undoing what the calls above switched on: the explosion is held again, the
  // emitter stops, the clip no longer loops and the sound is cut.
  if (!LeftDown()) {
    trap.State = kTrapResetting;
    HoldExplosion(*cursor, true);
    SetEmitRate(*cursor, 0);
    if (auto* model = traps::Get<Model>(cursor, COMP_MODEL)) model->Animation.LoopAnimation = false;
    traps::StopSound(*cursor, "Activate");
  }
}

void SatelliteTrap::Destroyed(TrapData& trap) {
  BasicTrap::Destroyed(trap);
  ShowHand(true);
  if (DataController* dc = DataController::Current()) dc->SetCursorActive(true);
  // Looked up by ID, so a cursor that is already gone is simply passed over.
  if (Cog* cursor = Cursor(trap)) cursor->Destroy();
  traps::ShowPopup("Reciever Destroyed!", {1, 0, 0, 1});
}

// LaserTurret.

void LaserTurretTrap::ShowBarrel(TrapData& trap, bool shown) {
  for (uint32_t i = 3; i <= 8; ++i) ShowSubMesh(trap, i, shown);
}

// Scans afresh on each call and remembers no target, so the Zorblin that gets the bullet can
// differ from the one the barrel was aimed at. Null when no Zorblin is found.
Cog* LaserTurretTrap::FirstZorblin(TrapData& trap) {
  Cog* found = nullptr;
  SkippingScan(trap, [&](Cog& cog) {
    if (zorblin::IsZorblin(&cog)) found = &cog;
    return found == nullptr;
  });
  return found;
}

void LaserTurretTrap::Setup(TrapData& trap) {
  ShowBarrel(trap, false);
  BasicTrap::Setup(trap);
}

void LaserTurretTrap::Activate(TrapData& trap) {
  ShowBarrel(trap, true);
  Play(trap, "Activate", false);
  SetColor(trap, {1, 0, 0, 1});
  // ActiveUpdate measures ActivatingTime from here.
  trap.StateTime = float(traps::Now());
  trap.State = kTrapActivating;
}

// Once the activating time is over, the turret either aims at a Zorblin and fires or goes to
// resetting. After a shot's animation ends it returns to activating to look for another target;
// resetting ends at rest with the barrel hidden.
void LaserTurretTrap::ActiveUpdate(TrapData& trap) {
  const float d = float(traps::Now()) - trap.StateTime;
  AnimationObj& a = ModelOf(trap).Animation;
  switch (trap.State) {
    case kTrapActivating: {
      if (d <= trap.ActivatingTime) break;
      // Serves as a one-shot flag: 1 means the bullet is still to be fired, and firing sets it to
      // 0.
      trap.gfxTime2 = 1.0f;
      // Resetting is the default outcome; only a successful aim below replaces it with firing, and
      // the test after the block relies on that.
      trap.State = kTrapResetting;
      // The comparison is strict, so a charge of exactly 1 does not fire. If each shot takes 1, a
      // charge of 3 gives two shots.
      if (trap.Charge > 1.0f) {
        if (Cog* target = FirstZorblin(trap)) {
          auto* at = traps::Get<Positional>(target, COMP_POSITIONAL);
          if (at && GenerateIKAnimation(kConstraints, at->Position, 5.0f, &Owner(trap))) {
            SetColor(trap, {1, 0.4f, 0, 1});
            trap.State = kTrapFiring;
          }
        }
        a.AnimationActive = true;
      }
      if (trap.State == kTrapResetting) BlendToDeactivate(trap, 2.0f);
      break;
    }
    case kTrapFiring: {
      // If no target is found in this update the flag stays set, and the shot is tried again while
      // the generated clip is current.
      if (trap.gfxTime2 != 0 && a.GetCurrentAnimationName() == "IKGenerated") {
        Cog* target = FirstZorblin(trap);
        if (target && target->GetID() != 0) {
          traps::PlaySound(Owner(trap), "Activate");
          trap.gfxTime2 = 0;
          Model& model = ModelOf(trap);
          Matrix4 m;
          // Path 8 needs at least nine matrices. Otherwise its pose is sampled and placed by the
          // trap's own transform; either way row 3 holds the muzzle's position.
          if (model.Animation.Matrices.size() > 8 && model.HasMovingParts()) {
            m = model.Animation.Matrices[8];
          } else {
            m = model.Animation.SamplePathMatrixScaled(8) *
                Matrix4::FromRotationScaleTranslation(Place(trap).Position, Place(trap).Orientation, model.Scale);
          }
          if (Cog* bullet = traps::SpawnAt("LaserBullet", {m.m[3][0], m.m[3][1], m.m[3][2]})) {
            // The bullet is given the target's ID, not a pointer.
            ArgumentCursor args = ArgumentBuffer::AcquireWith(uint32_t(target->GetID()));
            bullet->CallFunction("SetTarget", args);
          }
        }
      }
      if (!a.AnimationActive) {
        Deactivate(trap);
        if (trap.State == kTrapResetting) trap.UseCharge(1.0f);
        // Overrides the resetting state that Deactivate has just set, which the line above needs
        // to see before the charge is used.
        trap.State = kTrapActivating;
      }
      break;
    }
    case kTrapResetting:
      // The barrel stays visible until the closing animation has run out.
      if (a.AnimationActive) break;
      SetColor(trap, {0, 1, 0, 1});
      trap.State = kTrapRest;
      a.AnimationActive = true;
      a.SetAnimation("Inactive", true);
      ShowBarrel(trap, false);
      break;
    default: break;
  }
}

void LaserTurretTrap::Deactivate(TrapData& trap) {
  // ActiveUpdate calls this when the animation has stopped, so it is made active again for the
  // blend.
  ModelOf(trap).Animation.AnimationActive = true;
  BlendToDeactivate(trap, 5.0f);
  trap.State = kTrapResetting;
}

}  // namespace DREV
