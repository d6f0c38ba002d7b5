/*
 * Holds a trap's figures and passes control to a behaviour object found by name in the registry.
 * OnAttach must run before the first Update: it finds the model and region, corrects the figures,
 * fills hit points and charge, and runs Setup. Damage only changes the hit points and records the
 * killing blow; the next unpaused Update acts on it, and the destructor reports it to the data
 * controller.
 */
#include "game/traps/TrapData.h"

#include <cmath>

#include "DREV/base/Log.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/stream/Serialization.h"
#include "game/core/BehaviorRegistry.h"
#include "game/core/Behaviors.h"
#include "game/core/DataController.h"
#include "game/traps/TrapSupport.h"
#include "graphics/model/Model.h"
#include "physics/CollisionData.h"
#include "physics/RegionComp.h"

namespace DREV {

namespace {
// Null means the shared instance is used. The pointer is not owned, so a registry set here must
// outlive its use.
BehaviorRegistry* gRegistry = nullptr;
}  // namespace

TrapDataFactory& TrapDataFactory::Instance() {
  static TrapDataFactory f;
  return f;
}

void TrapDataFactory::RegisterFunctions(Archetype& a) {
  a.AddUpdateFunction(BindComponentMethod(COMP_TRAPDATA, &TrapData::Update));
  a.AddFunction("Damage", BindComponentMethod(COMP_TRAPDATA, &TrapData::Damage));
  a.AddFunction("CollideMap", BindComponentMethod(COMP_TRAPDATA, &TrapData::CollideMap));
  a.AddFunction("SetBehavior", BindComponentMethod(COMP_TRAPDATA, &TrapData::SetBehavior));
}

void TrapData::SetRegistry(BehaviorRegistry* registry) { gRegistry = registry; }
BehaviorRegistry& TrapData::Registry() { return gRegistry ? *gRegistry : BehaviorRegistry::Instance(); }

TrapBehavior* TrapData::Lookup(const std::string& name) { return Registry().GetTrapBehavior(name); }

TrapData::TrapData() {
  if (DataController* dc = DataController::Current()) dc->AddUnit(dc->Traps(), this);
}

TrapData::~TrapData() {
  // An ID of 0 means no cog is attached.
  if (AttachedCogID != 0) CogManager::Instance().DestroyCog(uint32_t(AttachedCogID));
  if (DataController* dc = DataController::Current()) {
    // The second argument is true only when a killing blow with a nonzero cause was recorded,
    // which sets a kill apart from other removals.
    dc->TrapDestroyed(Name, KillingBlow.Cause != 0);
    dc->RemoveUnit(dc->Traps(), this);
  }
}

void TrapData::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "Name", Name);
  SerializeLeaf(s, "MaxHP", MaxHP);
  SerializeLeaf(s, "MaxCharge", MaxCharge);
  SerializeLeaf(s, "RechargeRate", RechargeRate);
  SerializeLeaf(s, "BehaviorName", BehaviorName);
  SerializeLeaf(s, "ActivatingTime", ActivatingTime);
  SerializeLeaf(s, "ResetingTime", ResetingTime);
  SerializeLeaf(s, "gfxTime1", gfxTime1);
  SerializeLeaf(s, "gfxTime2", gfxTime2);
  SerializeLeaf(s, "EffectMagnitude", EffectMagnitude);
  SerializeEnumInt(s, "StatusEffectType", "EffectState", StatusEffectType);
}

// Needs the serialized values in place. The finite test is separate because NaN fails every
// comparison and would slip through the range checks.
void TrapData::ClampFigures() {
  auto report = [&](const char* field, float& value, float to) {
    Log("TrapData \"" + Name + "\": " + field + " " + std::to_string(value) + " is out of range; using " +
            std::to_string(to),
        LOG_ERROR);
    value = to;
  };
  // Zero is refused here, unlike for the charge and times, since a trap starting with no hit
  // points would be destroyed on its first update.
  if (!std::isfinite(MaxHP) || MaxHP <= 0) report("MaxHP", MaxHP, 100.0f);
  if (!std::isfinite(MaxCharge) || MaxCharge < 0) report("MaxCharge", MaxCharge, 0.0f);
  if (!std::isfinite(RechargeRate) || RechargeRate < 0) report("RechargeRate", RechargeRate, 0.0f);
  if (!std::isfinite(ActivatingTime) || ActivatingTime < 0) report("ActivatingTime", ActivatingTime, 0.0f);
  if (!std::isfinite(ResetingTime) || ResetingTime < 0) report("ResetingTime", ResetingTime, 0.0f);
  // Only has to be finite; negative values are kept, as for the two gfx times below.
  if (!std::isfinite(EffectMagnitude)) report("EffectMagnitude", EffectMagnitude, 0.0f);
  if (!std::isfinite(gfxTime1)) report("gfxTime1", gfxTime1, 0.0f);
  if (!std::isfinite(gfxTime2)) report("gfxTime2", gfxTime2, 0.0f);
}

void TrapData::OnAttach() {
  CachedModel = mOwner ? static_cast<Model*>(mOwner->GetComponent(COMP_MODEL)) : nullptr;
  Region = mOwner ? static_cast<RegionComp*>(mOwner->GetComponent(COMP_REGIONCOMP)) : nullptr;
  ClampFigures();
  // Comes after the clamping, so the trap starts from the corrected maximum.
  CurrentHP = MaxHP;
  Behavior = Lookup(BehaviorName);
  // Every behaviour works on the model and the region; without them the trap only stands.
  if (!CachedModel || !Region || !mPositional) {
    Log("TrapData \"" + Name + "\": the archetype " + (mOwner ? mOwner->GetArchetypeName() : std::string()) +
            " lacks a " +
            (!mPositional   ? "Positional"
             : !CachedModel ? "Model"
                            : "RegionComp") +
            "; the trap does nothing",
        LOG_ERROR);
    Behavior = Registry().GetTrapBehavior("None");
    // A lookup can answer with "Basic" for an unknown name, and that behaviour would use the parts
    // that are lacking. The count shows whether "None" is really registered; if not, the trap gets
    // no behaviour.
    if (Behavior && Registry().Traps().count("None") == 0) Behavior = nullptr;
  }
  if (Behavior && (CachedModel && Region && mPositional)) Behavior->Setup(*this);
  // Set after Setup, so a charge that Setup leaves behind is overwritten.
  Charge = MaxCharge;
  if (DataController* dc = DataController::Current()) dc->TrapPlaced(Name);
}

void TrapData::Update() {
  if (traps::Paused()) return;
  // Destruction waits for this point rather than happening inside Damage, so the behaviour's
  // Destroyed runs while the owner is still there. A paused game delays it too.
  if (CurrentHP <= 0) {
    if (Behavior && CachedModel && Region && mPositional) Behavior->Destroyed(*this);
    if (mOwner) mOwner->Destroy();
    return;
  }
  if (Behavior && CachedModel && Region && mPositional) Behavior->Update(*this);
}

void TrapData::Damage(DamageInfo damage) {
  CurrentHP += damage.Amount;
  // A later record that still leaves the points at 0 or below replaces the earlier one.
  if (CurrentHP <= 0) KillingBlow = damage;
}

void TrapData::CollideMap(CollisionData) {}

void TrapData::SetBehavior(std::string name) {
  BehaviorName = name;
  // State, StateTime and Charge carry over to the new behaviour.
  Behavior = Lookup(name);
}

void TrapData::UseCharge(float amount) {
  Charge -= amount;
  LastUseTime = float(traps::Now());
  if (Charge <= 0) {
    // OutOfCharge runs before the reset and sees the overdrawn value: spending 3 from 2 shows it
    // -1, and then the charge becomes 0.
    if (Behavior) Behavior->OutOfCharge(*this);
    Charge = 0;
  }
}

// The trap key: the trap placer makes the trap from the archetype of that name.
std::string TrapData::GetLevelObjName() const { return Name; }

}  // namespace DREV
