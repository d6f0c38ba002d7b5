#pragma once
// The game's component factories by CompID and its strategy objects, registered in one place.
#include <cstdint>
#include <vector>

namespace DREV {

class CogManager;

// Every game CompID in registration order, built or not yet.
std::vector<uint32_t> GameFactoryOrder();
// The CompIDs the game registers a factory for, in registration order.
std::vector<uint32_t> GameFactoryIDs();
// Registers every game component factory built, in order; a later registration of a CompID
// replaces an earlier one.
void RegisterGameFactories(CogManager& cogs);
// Fills the behaviour registry once per process: path behaviours, kind behaviours, trap
// behaviours, in that order.
void RegisterGameBehaviors();

}  // namespace DREV
