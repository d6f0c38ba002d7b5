#pragma once
// Where Zorblins and traps find their strategy objects: by kind number, by path key and by
// trap behaviour name, with the fall-backs kind 0, key 0 and "Basic". The registry never owns
// the objects; each kind registers its one instance at start-up. The keys and names the game
// registers are in game/core/Behaviors.h.
#include <array>
#include <map>
#include <string>
#include <utility>

namespace DREV {

class TrapBehavior;
class ZorblinBehavior;
class ZorblinPathBehavior;

class BehaviorRegistry {
 public:
  // The game's registry.
  static BehaviorRegistry& Instance();
  // An empty registry (the game's is Instance; tests make their own).
  BehaviorRegistry() = default;

  void RegisterKind(int kind, ZorblinBehavior* behavior) { mKinds[kind] = behavior; }
  void RegisterPath(int key, ZorblinPathBehavior* behavior) { mPaths[key] = behavior; }
  void RegisterTrap(const std::string& name, TrapBehavior* behavior) { mTraps[name] = behavior; }

  // The entry, else the fall-back's; null only when the fall-back is not registered either.
  ZorblinBehavior* GetKindBehavior(int kind) const;
  ZorblinPathBehavior* GetPathBehavior(int key) const;
  // Names are compared exactly.
  TrapBehavior* GetTrapBehavior(const std::string& name) const;

  const std::map<int, ZorblinBehavior*>& Kinds() const { return mKinds; }
  const std::map<int, ZorblinPathBehavior*>& Paths() const { return mPaths; }
  const std::map<std::string, TrapBehavior*>& Traps() const { return mTraps; }

 private:
  std::map<int, ZorblinBehavior*> mKinds;
  std::map<int, ZorblinPathBehavior*> mPaths;
  std::map<std::string, TrapBehavior*> mTraps;
};

// The four neighbour steps of the path walk, (dx, dz).
constexpr std::array<std::pair<int, int>, 4> kNeighbourOffsets{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};

}  // namespace DREV
