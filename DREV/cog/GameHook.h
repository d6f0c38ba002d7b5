#pragma once
// An optional object a game installs to be told of a few engine events: an editor asked for on
// a cog, the end of each turn, the end of the loop, and a queued cog about to be deleted.
// The game itself installs none, so every call point is skipped.
#include <cstdint>

namespace DREV {

class Cog;

class GameHook {
 public:
  virtual ~GameHook() = default;
  virtual void SelectEditor(uint32_t cogID) = 0;
  virtual void EndOfTurn() = 0;
  virtual void EndOfLoop() = 0;
  // A cog queued for destruction is deleted at the end of the turn (not on DestroyAll).
  virtual void DeletingQueuedCog(Cog& cog) = 0;
};

}  // namespace DREV
