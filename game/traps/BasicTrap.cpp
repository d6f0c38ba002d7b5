/*
 * Runs a trap through its states: rest, triggered, activating, firing, resetting and back to rest.
 * The methods work on the TrapData passed in. Update first recharges and draws the bar, then
 * either carries on the active state or tests whether a resting trap should start. Effects reach
 * cogs through the region scans, which look up each ID afresh. The later methods are alternative
 * tests, endings and displays built from the same helpers.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/Quat.h"
#include "game/traps/TrapBehaviors.h"
#include "game/traps/TrapSupport.h"
#include "game/traps/ZorblinAccess.h"
#include "graphics/model/Animation.h"
#include "graphics/model/Model.h"
#include "graphics/overlay/HudDisplay.h"
#include "graphics/particles/ParticleComp.h"
#include "physics/RegionComp.h"

namespace DREV {

namespace {

// The region's IDs as they are now: a visit may make or end cogs.
std::vector<uint32_t> InsideNow(const TrapData& trap) {
  if (!trap.Region) return {};
  const std::set<uint32_t>& inside = trap.Region->GetInside();
  return {inside.begin(), inside.end()};
}

}  // namespace

void BasicTrap::StoppingScan(TrapData& trap, const std::function<bool(Cog&)>& visit) {
  CogManager& cogs = CogManager::Instance();
  for (uint32_t id : InsideNow(trap)) {
    // An ID whose cog is gone is passed over: a Zorblin that died in the region must not hide
    // the ones after it.
    Cog* cog = cogs.AccessCog(id);
    if (!cog) continue;
    if (!visit(*cog)) return;
  }
}

// Walks the region just as StoppingScan does: missing cogs are passed over, and a visitor that
// returns false ends the walk.
void BasicTrap::SkippingScan(TrapData& trap, const std::function<bool(Cog&)>& visit) {
  CogManager& cogs = CogManager::Instance();
  for (uint32_t id : InsideNow(trap)) {
    if (Cog* cog = cogs.AccessCog(id)) {
      if (!visit(*cog)) return;
    }
  }
}

bool BasicTrap::ZorblinInRegion(TrapData& trap) {
  bool found = false;
  StoppingScan(trap, [&](Cog& cog) {
    found = zorblin::IsZorblin(&cog);
    return !found;
  });
  return found;
}

// These accessors dereference at once, so the model, the positional and the owner must be in place
// before the methods using them run.
Model& BasicTrap::ModelOf(TrapData& trap) { return *trap.CachedModel; }
Positional& BasicTrap::Place(TrapData& trap) { return *trap.GetPositional(); }
Cog& BasicTrap::Owner(TrapData& trap) { return *trap.GetOwner(); }
int32_t BasicTrap::OwnID(TrapData& trap) { return int32_t(trap.GetOwner()->GetID()); }

void BasicTrap::SetColor(TrapData& trap, const Color& color) { ModelOf(trap).ModelColor = color; }

void BasicTrap::Play(TrapData& trap, const std::string& name, bool loop) {
  AnimationObj& a = ModelOf(trap).Animation;
  a.AnimationActive = true;
  a.SetAnimation(name, loop);
}

float BasicTrap::ChargeFraction(const TrapData& trap) {
  return trap.MaxCharge > 0 ? trap.Charge / trap.MaxCharge : 0.0f;
}

Vector3 BasicTrap::Facing(TrapData& trap) { return Quat::GetDirection(Place(trap).Orientation); }

void BasicTrap::Update(TrapData& trap) {
  IdleUpdate(trap);
  if (trap.State != kTrapRest) {
    ActiveUpdate(trap);
  } else if (ShouldActivate(trap)) {
    Activate(trap);
  }
}

bool BasicTrap::ShouldActivate(TrapData& trap) {
  if (trap.Charge < 1.0f) return false;
  if (!ZorblinInRegion(trap)) return false;
  // Activate moves on from this state within the same Update; ActiveUpdate has no case for it, so
  // a test that sets it must also return true.
  trap.State = kTrapTriggered;
  return true;
}

void BasicTrap::Activate(TrapData& trap) {
  traps::PlaySound(Owner(trap), "Activate");
  Play(trap, "Activate", false);
  SetColor(trap, {1, 0, 0, 1});
  trap.State = kTrapActivating;
  trap.StateTime = float(traps::Now());
}

void BasicTrap::ActiveUpdate(TrapData& trap) {
  // StateTime is set on activation and not renewed when resetting begins, so both limits count
  // from the same moment: with 1 second of activating and 3 of resetting, the trap rests again
  // just after second 3, not 4.
  const float d = float(traps::Now()) - trap.StateTime;
  switch (trap.State) {
    case kTrapActivating:
      if (d > trap.ActivatingTime) {
        SetColor(trap, {1, 0.4f, 0, 1});
        trap.State = kTrapFiring;
      }
      break;
    case kTrapFiring:
      Deactivate(trap);
      // The unit is paid once the blow has ended; a Deactivate that leaves the trap firing is run
      // again next update and pays nothing here.
      if (trap.State == kTrapResetting) trap.UseCharge(1.0f);
      break;
    case kTrapResetting:
      if (d > trap.ResetingTime) {
        SetColor(trap, {0, 1, 0, 1});
        trap.State = kTrapRest;
        AnimationObj& a = ModelOf(trap).Animation;
        a.AnimationActive = true;
        a.SetAnimationByIndex(0, true);
      }
      break;
    default: break;
  }
}

void BasicTrap::Deactivate(TrapData& trap) {
  const DamageInfo blow{OwnID(trap), -trap.EffectMagnitude, kDamageTrap};
  SkippingScan(trap, [&](Cog& cog) {
    if (zorblin::IsZorblin(&cog)) zorblin::Damage(cog, blow);
    return true;
  });
  Play(trap, "Deactivate", false);
  trap.State = kTrapResetting;
}

void BasicTrap::Destroyed(TrapData& trap) {
  if (trap.KillingBlow.Cause == kDamageExplosionNoEffect) return;
  traps::ThrowPieces("ExplosionChunk", Place(trap).Position, 3 + traps::RandomInt() % 5, 50.0f);
}

void BasicTrap::Setup(TrapData& trap) {
  auto* particles = traps::Get<ParticleComp>(&Owner(trap), COMP_PARTICLECOMP);
  if (Emitter* e = particles ? particles->GetEmitter(0) : nullptr) {
    // Turns the stored position in place, so a second Setup would turn it again.
    e->EPosition = Quat::RotateVector(Place(trap).Orientation, e->EPosition);
  }
}

bool BasicTrap::DisplayAlpha(const TrapData& trap, float& alpha) {
  // Opaque for 5 seconds after the last use, then fading over 2.5: at 6 seconds h is 0.4 and alpha
  // 0.6, and past 7.5 the display goes.
  const float h = (float(traps::Now()) - trap.LastUseTime - 5.0f) * 0.4f;
  if (h > 1.0f) return false;
  alpha = 1.0f - std::max(h, 0.0f);
  return true;
}

void BasicTrap::IdleUpdate(TrapData& trap) {
  // Recharging depends on the animation being played, not on State: a trap at rest gains nothing
  // while another animation is current.
  if (ModelOf(trap).Animation.GetCurrentAnimationName() == "Inactive") {
    trap.Charge = std::min(trap.Charge + trap.RechargeRate * traps::FrameStep(), trap.MaxCharge);
  }
  auto* hud = traps::Get<HudDisplay>(&Owner(trap), COMP_HUDDISPLAY);
  if (!hud) return;
  float alpha = 0;
  if (!DisplayAlpha(trap, alpha)) {
    hud->ShowBar(false);
    return;
  }
  hud->ShowBar(true);
  hud->SetPercent(ChargeFraction(trap));
  Color c = hud->GetColor();
  c.a = alpha;
  hud->SetHUDColor(c);
}

bool BasicTrap::FullCharge(TrapData& trap) { return trap.Charge >= trap.MaxCharge; }

bool BasicTrap::NotPsychic(TrapData& trap) {
  if (trap.Charge < 1.0f) return false;
  bool found = false;
  SkippingScan(trap, [&](Cog& cog) {
    // found is overwritten by each cog, which works because the scan stops at the first match; a
    // psychic Zorblin neither triggers the trap nor blocks it for others.
    found = zorblin::IsZorblin(&cog) && zorblin::Kind(cog) != zorblin::kPsychic;
    return !found;
  });
  if (found) trap.State = kTrapTriggered;
  return found;
}

void BasicTrap::StatusBlow(TrapData& trap) {
  SkippingScan(trap, [&](Cog& cog) {
    if (zorblin::IsZorblin(&cog)) zorblin::ChangeEffect(cog, trap.StatusEffectType, trap.EffectMagnitude);
    return true;
  });
  Play(trap, "Deactivate", false);
  trap.State = kTrapResetting;
}

void BasicTrap::PlainEnd(TrapData& trap) {
  Play(trap, "Deactivate", false);
  trap.State = kTrapResetting;
  traps::PlaySound(Owner(trap), "Deactivate");
}

void BasicTrap::UseCounter(TrapData& trap) {
  auto* hud = traps::Get<HudDisplay>(&Owner(trap), COMP_HUDDISPLAY);
  if (!hud) return;
  float alpha = 0;
  if (!DisplayAlpha(trap, alpha)) {
    hud->ShowNumber(false);
    return;
  }
  hud->ShowNumber(true);
  // Cuts off the fraction, so a charge of 2.9 shows 2.
  hud->SetNumber(int32_t(std::trunc(trap.Charge)));
  Color c = hud->GetColor();
  c.a = alpha;
  hud->SetHUDColor(c);
}

void BasicTrap::SelfDestruct(TrapData& trap, int32_t sourceID) {
  trap.CurrentHP -= 1000.0f;
  // The blow is recorded only if it kills: a trap with 1500 hit points is left with 500 and keeps
  // its old KillingBlow.
  if (trap.CurrentHP <= 0) trap.KillingBlow = {sourceID, -1000.0f, kDamageSuicide};
}

void BasicTrap::BlendToDeactivate(TrapData& trap, float rate) {
  AnimationObj& a = ModelOf(trap).Animation;
  Animation* found = a.FindAnimation("Deactivate");
  if (!found) return;
  // The blend gets a clone, so the model's own "Deactivate" animation is not the object being
  // blended.
  Animation* copy = Animation::Clone(*found);
  a.BlendTo(copy, 3, rate, false);
  // The blend holds its own reference.
  copy->Release();
}

}  // namespace DREV

namespace DREV {

void BasicTrap::ShowSubMesh(TrapData& trap, uint32_t index, bool shown) {
  Model& model = ModelOf(trap);
  if (index < model.GetVisibility().size()) model.SetSubMeshVisible(index, shown);
}

}  // namespace DREV
