/*
 * Passes this object to DMLoader and returns its verdict unchanged.
 */
#include "graphics/DistanceMap.h"

#include "graphics/DMLoader.h"

namespace DREV {

bool DistanceMap::Load(std::string fileName) { return DMLoader::LoadDistanceMap(*this, fileName); }

}  // namespace DREV
