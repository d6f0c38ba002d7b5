#pragma once
// The drop of a trap onto the tile map: whether a trap may stand at a point, where it would
// stand, and the drop itself (made from the trap's archetype or a numbered variation, charged
// only once it exists). Also the console command "AttemptTrapDrop".
#include <string>

#include "DREV/math/Vector3.h"

namespace DREV {

// A current tile map, credits that cover the cost (unless in edit mode), a point on the map and
// a free, buildable tile area.
bool CanPlaceTrap(const std::string& trapName, const Vector3& position);
// The centre of the trap's tile area at the map's reference height; (0, 0, 0) without a map.
Vector3 SnapTrapPosition(const std::string& trapName, const Vector3& position);
// Checks, makes and charges; false (nothing changes, nothing spent) when refused or when the
// trap's archetype yields no cog.
bool AttemptTrapDrop(std::string trapName, Vector3 position, Vector3 direction);

}  // namespace DREV
