#pragma once
// What the rest of the game asks of the player's hand (the CursorComp of the cog "Cursor"): the
// rules show credits just earned and hand it a trap to place; Zorblins that break free ask
// whether it holds them and make it let go. The hand's component implements it, so the
// Zorblin and rule code need not know the hand's class.
#include <cstdint>
#include <string>

namespace DREV {

class TrapCursor {
 public:
  virtual ~TrapCursor() = default;
  virtual void ShowEarnedCredits(uint32_t amount) = 0;
  virtual void SelectTrap(const std::string& trapName) = 0;
  // Whether the hand holds the cog with this ID now.
  virtual bool IsHolding(uint32_t cogID) const = 0;
  // Drops whatever the hand holds; stunned: no throw, and the hand reels until its stun ends.
  virtual void Release(bool stunned) = 0;
};

// The hand on the cog "Cursor", or null when there is none.
TrapCursor* HandOnCursor();

}  // namespace DREV
