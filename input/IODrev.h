#pragma once
// The input module: keyboard and mouse states, control maps.
#include "DREV/Drev.h"

namespace DREV {

class IODrev : public Drev {
 public:
  // Creates the one instance and stores it in the global pointer.
  static IODrev* Create();
  IODrev();
  ~IODrev() override;
  // The one instance, or null before the engine creates it and after it deletes it.
  static IODrev* Instance();

  void Init() override;
  void Shutdown() override;
  void RegisterTypes() override;
  void Update() override;
  void Reset() override;
  std::string GetDescription() override;
  std::string GetName() override;
};

}  // namespace DREV
