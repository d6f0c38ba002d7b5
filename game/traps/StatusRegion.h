#pragma once
// Gives a status effect to the Zorblins inside its cog's region (a poison cloud), for a number
// of uses, after which the cloud may go.
#include <cstdint>
#include <string>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"

namespace DREV {

class StatusRegion : public Component {
 public:
  void Serialize(Stream& stream) override;
  std::string GetTypeName() const override { return "StatusRegion"; }
  int GetCompID() const override { return COMP_STATUSREGION; }

  void Update();

  int32_t StatusEffectType = 1;
  float EffectDuration = 5.0f;
  int32_t MaxUses = 10;
  bool KillAfterUses = true;
};

class StatusRegionFactory : public TypedComponentFactory<StatusRegion> {
 public:
  void RegisterFunctions(Archetype& archetype) override;
  static StatusRegionFactory& Instance();
};

}  // namespace DREV
