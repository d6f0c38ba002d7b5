/*
 * All three lookups share one template that tries the requested key, then the fall-back key, and
 * never inserts anything into the map.
 */
#include "game/core/BehaviorRegistry.h"

namespace DREV {

BehaviorRegistry& BehaviorRegistry::Instance() {
  static BehaviorRegistry registry;
  return registry;
}

namespace {
template <class Map, class Key>
typename Map::mapped_type Find(const Map& map, const Key& key, const Key& fallback) {
  auto it = map.find(key);
  // A key registered with a null pointer counts as found, so the fall-back is not tried.
  if (it != map.end()) return it->second;
  it = map.find(fallback);
  return it != map.end() ? it->second : nullptr;
}
}  // namespace

ZorblinBehavior* BehaviorRegistry::GetKindBehavior(int kind) const { return Find(mKinds, kind, 0); }
ZorblinPathBehavior* BehaviorRegistry::GetPathBehavior(int key) const { return Find(mPaths, key, 0); }
TrapBehavior* BehaviorRegistry::GetTrapBehavior(const std::string& name) const {
  return Find(mTraps, name, std::string("Basic"));
}

}  // namespace DREV
