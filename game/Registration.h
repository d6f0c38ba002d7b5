#pragma once
// The game's component factories by CompID, registered in one place.
#include <cstdint>
#include <vector>

namespace DREV {

class CogManager;

// The CompIDs the game registers, in registration order.
std::vector<uint32_t> GameFactoryIDs();
// Registers every game component factory built so far.
void RegisterGameFactories(CogManager& cogs);

}  // namespace DREV
