/*
 * Hands loading to DMLoader, which fills this very map's points.
 */
#include "graphics/model/DistanceMap.h"

#include "graphics/model/DMLoader.h"

namespace DREV {

bool DistanceMap::Load(std::string fileName) { return DMLoader::LoadDistanceMap(*this, fileName); }

}  // namespace DREV
