/*
 * Turns a cog's region into a repeated push on the physical cogs listed inside it. The factory
 * binds Push as an update function of the archetype, and OnAttach must have stored the start time
 * and the region before Push can act. Push walks the region's inside set, and MagnitudeAt scales
 * the force by the time since attaching and the length of the push direction.
 */
#include "physics/PhysicsExplosion.h"

#include <cmath>
#include <vector>

#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/stream/Serialization.h"
#include "physics/PhysicsComp.h"
#include "physics/PhysicsDrev.h"
#include "physics/RegionComp.h"

namespace DREV {

PhysicsExplosionFactory& PhysicsExplosionFactory::Instance() {
  static PhysicsExplosionFactory factory;
  return factory;
}

void PhysicsExplosionFactory::RegisterFunctions(Archetype& archetype) {
  archetype.AddUpdateFunction(BindComponentMethod(COMP_PHYSICSEXPLOSION, &PhysicsExplosion::Push));
}

void PhysicsExplosion::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "ForceMagnitude", ForceMagnitude);
  SerializeLeaf(s, "CenterOnFocalPoint", CenterOnFocalPoint);
  SerializeField(s, "FocalPointOffset", FocalPointOffset);
  SerializeField(s, "ForceDirection", ForceDirection);
  SerializeLeaf(s, "ForceLossTime", ForceLossTime);
  SerializeLeaf(s, "ForceLossPercentPerSec", ForceLossPercentPerSec);
  SerializeLeaf(s, "ForceLossDist", ForceLossDist);
  SerializeLeaf(s, "ForceLossPercentPerUnit", ForceLossPercentPerUnit);
  SerializeLeaf(s, "StartingTimeOffset", StartingTimeOffset);
  SerializeLeaf(s, "AffectedCompID", AffectedCompID);
}

// The region is looked up once, so it must already be on the cog when this runs; otherwise mRegion
// stays null and Push returns at once.
void PhysicsExplosion::OnAttach() {
  PhysicsDrev* drev = GetPhysicsDrev();
  mStartTime = drev ? drev->GameSeconds() : 0.0;
  mRegion = mOwner ? static_cast<RegionComp*>(mOwner->GetComponent(COMP_REGIONCOMP)) : nullptr;
}

// Neither loss applies up to 1; beyond that the factor is raised to the whole value, not the
// excess. With the defaults, 2 seconds at distance 1 give 100 * 0.01^2 = 0.01.
float PhysicsExplosion::MagnitudeAt(float elapsed, float distance) const {
  float magnitude = ForceMagnitude;
  if (ForceLossTime && elapsed > 1.0f) magnitude *= std::pow(ForceLossPercentPerSec, elapsed);
  if (ForceLossDist && distance > 1.0f) magnitude *= std::pow(ForceLossPercentPerUnit, distance);
  return magnitude;
}

void PhysicsExplosion::Push() {
  if (!mRegion) return;
  PhysicsDrev* drev = GetPhysicsDrev();
  float elapsed = float((drev ? drev->GameSeconds() : 0.0) - mStartTime);
  // The delay counts as age: the decay runs from attaching, not from the first push.
  if (elapsed < StartingTimeOffset) return;
  CogManager& cogs = CogManager::Instance();
  const Vector3 focus = mRegion->GetBounds().Position + FocalPointOffset;
  // Walking a copy keeps the loop valid even if the region's set changes during the pushes.
  const std::vector<uint32_t> inside(mRegion->GetInside().begin(), mRegion->GetInside().end());
  for (uint32_t id : inside) {
    Cog* cog = cogs.AccessCog(id);
    // The set dates from the region's last refresh, so a listed cog may be gone by now.
    if (!cog) continue;
    auto* body = static_cast<PhysicsComp*>(cog->GetComponent(COMP_PHYSICSCOMP));
    if (!body || !cog->GetComponent(AffectedCompID)) continue;
    auto* pos = static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL));
    Vector3 direction = CenterOnFocalPoint ? (pos ? pos->Position : Vector3{}) - focus : ForceDirection;
    body->ApplyForce(MagnitudeAt(elapsed, direction.Length()), direction);
  }
}

}  // namespace DREV
