/*
 * Each update gives the effect to the Zorblins in the owner's region that do not already have it,
 * and counts each one given against MaxUses. The remaining count lives in MaxUses itself, the same
 * field that is serialized.
 */
#include "game/traps/StatusRegion.h"

#include <set>
#include <vector>

#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/stream/Serialization.h"
#include "game/traps/TrapSupport.h"
#include "game/traps/ZorblinAccess.h"
#include "physics/RegionComp.h"

namespace DREV {

StatusRegionFactory& StatusRegionFactory::Instance() {
  static StatusRegionFactory f;
  return f;
}

void StatusRegionFactory::RegisterFunctions(Archetype& a) {
  a.AddUpdateFunction(BindComponentMethod(COMP_STATUSREGION, &StatusRegion::Update));
}

void StatusRegion::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "StatusEffectType", StatusEffectType);
  SerializeLeaf(s, "EffectDuration", EffectDuration);
  SerializeLeaf(s, "MaxUses", MaxUses);
  SerializeLeaf(s, "KillAfterUses", KillAfterUses);
}

void StatusRegion::Update() {
  auto* region = traps::Get<RegionComp>(mOwner, COMP_REGIONCOMP);
  if (!region) return;
  const std::set<uint32_t>& inside = region->GetInside();
  // A copy, so that changes to the region's set during the loop cannot invalidate the iteration.
  const std::vector<uint32_t> ids(inside.begin(), inside.end());
  CogManager& cogs = CogManager::Instance();
  for (uint32_t id : ids) {
    Cog* cog = cogs.AccessCog(id);
    // A Zorblin already under this effect costs no use and its duration is not renewed; one under
    // another effect is changed over.
    if (!zorblin::IsZorblin(cog) || zorblin::CurrentEffect(*cog) == StatusEffectType) continue;
    zorblin::ChangeEffect(*cog, StatusEffectType, EffectDuration);
    // A count that reaches 0 stays there.
    if (MaxUses != 0) --MaxUses;
  }
  // Checked after the whole pass, so the owner outlasts the loop.
  if (KillAfterUses && MaxUses <= 0) mOwner->Destroy();
}

}  // namespace DREV
