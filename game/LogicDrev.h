#pragma once
// The game module: game state, levels, Zorblins and traps.
#include "DREV/engine/Drev.h"

namespace DREV {

class LogicDrev : public Drev {
 public:
  LogicDrev();
  ~LogicDrev() override;
  // The one instance, or null before the engine creates it and after it deletes it.
  static LogicDrev* Instance();

  void Init() override;
  void Shutdown() override;
  void RegisterTypes() override;
  void Update() override;
  void Reset() override;
  std::string GetDescription() override;
  std::string GetName() override;
};

}  // namespace DREV
