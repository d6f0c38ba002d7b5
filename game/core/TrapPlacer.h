#pragma once
// The holder of trap placement inside the data controller: the flag that gates every drop and
// the trap being placed. The preview, the drop itself and the wall rows belong to the hand's
// placement code, which grows this class.
#include <string>

namespace DREV {

class TrapPlacer {
 public:
  // Gates every placement; set and cleared by "ActivateTrapDrop" and "DeactivateTrapDrop".
  bool DropAllowed = true;

  // Starts placing a trap by name.
  void Begin(const std::string& trapName) { mTrap = trapName; }
  // Ends any placement.
  void Cancel() { mTrap.clear(); }
  bool IsPlacing() const { return !mTrap.empty(); }
  const std::string& GetTrapName() const { return mTrap; }

 private:
  std::string mTrap;
};

}  // namespace DREV
