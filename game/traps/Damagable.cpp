#include "game/traps/Damagable.h"

#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/Positional.h"
#include "DREV/stream/Serialization.h"
#include "game/traps/TrapSupport.h"

namespace DREV {

DamagableFactory& DamagableFactory::Instance() {
  static DamagableFactory f;
  return f;
}

void DamagableFactory::RegisterFunctions(Archetype& a) {
  a.AddFunction("Damage", BindComponentMethod(COMP_DAMAGABLE, &Damagable::Damage));
}

void Damagable::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "MaxHP", MaxHP);
  SerializeLeaf(s, "spawnName", spawnName);
}

void Damagable::Damage(DamageInfo damage) {
  CurrentHP += damage.Amount;
  // One puff: later blows in the same turn find the cog already going.
  if (CurrentHP >= 0 || mGone || !mOwner) return;
  mGone = true;
  traps::SpawnAt("Dust", mPositional ? mPositional->Position : Vector3{});
  mOwner->Destroy();
}

// A prop made from a file archetype keeps only its composition's name, so the data names the
// archetype the level record is written under in spawnName.
std::string Damagable::GetLevelObjName() const {
  if (!spawnName.empty()) return spawnName;
  return mOwner ? mOwner->GetArchetypeName() : std::string();
}

}  // namespace DREV
