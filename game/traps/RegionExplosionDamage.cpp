/*
 * Update waits out the start delay and then calls Explode, once or on every later update. Explode
 * sends "Damage" to the matching cogs in the owner's region, shakes the camera if asked, and
 * leaves the ground to Crater, which limits its own rate through LastDeformTime. StartTime and
 * Started carry the delay from one update to the next.
 */
#include "game/traps/RegionExplosionDamage.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/stream/Serialization.h"
#include "game/core/DamageInfo.h"
#include "game/core/Ground.h"
#include "game/traps/TrapSupport.h"
#include "physics/RegionComp.h"

namespace DREV {

RegionExplosionDamageFactory& RegionExplosionDamageFactory::Instance() {
  static RegionExplosionDamageFactory f;
  return f;
}

void RegionExplosionDamageFactory::RegisterFunctions(Archetype& a) {
  a.AddUpdateFunction(BindComponentMethod(COMP_REGIONEXPLOSIONDAMAGE, &RegionExplosionDamage::Update));
  a.AddFunction("ResetStartTime",
                BindComponentMethod(COMP_REGIONEXPLOSIONDAMAGE, &RegionExplosionDamage::ResetStartTime));
}

void RegionExplosionDamage::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeEnumInt(s, "DamageType", "DamageTypes", DamageType);
  SerializeLeaf(s, "DamageAmount", DamageAmount);
  SerializeLeaf(s, "ContinuousDamage", ContinuousDamage);
  SerializeLeaf(s, "DamageStartTime", DamageStartTime);
  SerializeLeaf(s, "TileBased", TileBased);
  SerializeLeaf(s, "DropoffRate", DropoffRate);
  SerializeLeaf(s, "DamageTerrain", DamageTerrain);
  SerializeLeaf(s, "ContinuousTerrainDeformRate", ContinuousTerrainDeformRate);
  SerializeLeaf(s, "ShakeCamera", ShakeCamera);
  if (s.StartElement("list", "damagableTypes", false, 1, &damagableTypes)) {
    SerializeList(s, damagableTypes);
    s.EndElement("list", false);
  }
}

void RegionExplosionDamage::OnAttach() { StartTime = float(traps::Now()); }

// Restarts the delay only while Started is false; an explosion that has begun is not rearmed.
void RegionExplosionDamage::ResetStartTime() { StartTime = float(traps::Now()); }

void RegionExplosionDamage::Update() {
  // The clock runs on while held, so a release after the delay has passed explodes on the next
  // update.
  if (Held) return;
  if (!Started) {
    if (float(traps::Now()) - StartTime > DamageStartTime) {
      if (!ContinuousDamage) Explode();
      // Set for both modes: it stops a single blast from repeating, and lets continuous damage
      // begin on the following update.
      Started = true;
    }
  } else if (ContinuousDamage) {
    Explode();
  }
}

float RegionExplosionDamage::BlowAt(float amount, float distance) const {
  float a = -amount;
  // The cap at 0 keeps distance from turning damage into healing. With amount 100 and rate 5, a
  // cog 10 away takes -50, and one 30 away takes 0 rather than +50.
  if (DropoffRate > 0.00001f) a = std::min(a + distance * DropoffRate, 0.0f);
  return a;
}

void RegionExplosionDamage::Explode() {
  if (!mOwner) return;
  traps::PlaySound(*mOwner, "Explode");
  auto* region = traps::Get<RegionComp>(mOwner, COMP_REGIONCOMP);
  // Without a Positional, distances are measured from the default vector.
  const Vector3 at = mPositional ? mPositional->Position : Vector3{};
  if (region) {
    // Continuous damage is a rate: 100 with a frame step of 0.02 gives 2 for this update.
    const float amount = ContinuousDamage ? DamageAmount * traps::FrameStep() : DamageAmount;
    const std::set<uint32_t>& inside = region->GetInside();
    // Copied because a "Damage" call may change who is inside, which would upset a walk over the
    // live set.
    const std::vector<uint32_t> ids(inside.begin(), inside.end());
    CogManager& cogs = CogManager::Instance();
    for (uint32_t id : ids) {
      Cog* cog = cogs.AccessCog(id);
      if (!cog) continue;
      // One matching component type is enough; an empty list spares everyone.
      const bool damagable = std::any_of(damagableTypes.begin(), damagableTypes.end(),
                                         [&](uint32_t type) { return cog->GetComponent(type) != nullptr; });
      if (!damagable) continue;
      // A cog without a position takes the full amount, with no dropoff.
      float a = -amount;
      if (auto* pos = traps::Get<Positional>(cog, COMP_POSITIONAL)) a = BlowAt(amount, (pos->Position - at).Length());
      ArgumentCursor args = ArgumentBuffer::AcquireWith(DamageInfo{int32_t(mOwner->GetID()), a, DamageType});
      cog->CallFunction("Damage", args);
    }
  }
  if (ShakeCamera) {
    if (Cog* camera = CogManager::Instance().FindCogByName("Camera")) {
      ArgumentCursor args = ArgumentBuffer::AcquireWith(2.0f, 500.0f, 2.0f);
      camera->CallFunction("CameraShake", args);
    }
  }
  if (region) Crater(*region);
}

void RegionExplosionDamage::Crater(const RegionComp& region) {
  Ground* g = Ground::Current();
  const float now = float(traps::Now());
  // The interval applies to single blasts as well, and LastDeformTime moves on only when a crater
  // is really made.
  if (!DamageTerrain || !g || !(now - LastDeformTime > ContinuousTerrainDeformRate)) return;
  LastDeformTime = now;
  const Positional& bounds = region.GetBounds();
  float r = bounds.GetRadius();
  if (bounds.BoundingType == 1) {
    const Vector3 size = bounds.GetLocalBox().GetSize();
    // For a box, the radius is the full diagonal of its base: sides 3 and 4 give 5.
    r = std::sqrt(size.x * size.x + size.z * size.z);
  }
  const float k = CraterRadius(r);
  g->AddCrater(bounds.Position, k, 0.15f * r + 3.5f, 0.075f * r + 0.35f);
  // The larger mark needs a region radius above 4: radius 5 gives 17.5, while exactly 4 gives 15
  // and takes the other branch.
  if (k > 15.0f) {
    g->AddDecal(bounds.Position, k, 0, 120.0f);
  } else {
    g->AddDecal(bounds.Position, k, 1, 60.0f);
  }
}

}  // namespace DREV
