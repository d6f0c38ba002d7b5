#pragma once
// An engine module. The engine holds one of each kind and drives them only through this
// interface, in fixed orders.
#include <string>

namespace DREV {

class Drev {
 public:
  virtual ~Drev() = default;
  // Brings the module up; may throw std::exception during start-up.
  virtual void Init() = 0;
  // Releases what Init created, leaving the module able to start again.
  virtual void Shutdown() = 0;
  // Registers component factories and console commands; once per run.
  virtual void RegisterTypes() = 0;
  // Once per main-loop turn.
  virtual void Update() = 0;
  // Drops run-time state while staying started.
  virtual void Reset() = 0;
  virtual std::string GetDescription() = 0;
  virtual std::string GetName() = 0;
};

}  // namespace DREV
