#pragma once
// What the rules ask of the player's hand (the CursorComp of the cog "Cursor"): show credits just
// earned and take up a trap to place. The hand's component implements it.
#include <cstdint>
#include <string>

namespace DREV {

class TrapCursor {
 public:
  virtual ~TrapCursor() = default;
  virtual void ShowEarnedCredits(uint32_t amount) = 0;
  virtual void SelectTrap(const std::string& trapName) = 0;
};

}  // namespace DREV
