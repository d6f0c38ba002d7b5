#pragma once
// The physics module: gravity, collisions, regions.
#include "DREV/engine/Drev.h"

namespace DREV {

class PhysicsDrev : public Drev {
 public:
  PhysicsDrev();
  ~PhysicsDrev() override;
  // The one instance, or null before the engine creates it and after it deletes it.
  static PhysicsDrev* Instance();

  void Init() override;
  void Shutdown() override;
  void RegisterTypes() override;
  void Update() override;
  void Reset() override;
  std::string GetDescription() override;
  std::string GetName() override;
};

}  // namespace DREV
