/*
 * Holds one ordered table of component factories and either registers it with a cog manager or
 * reports its ids. The three functions that do this walk the same table, so the order registered
 * and the order reported cannot drift apart. Behaviours go a separate way, into a shared registry
 * that is filled once.
 */
#include "game/Registration.h"

#include "DREV/cog/CogManager.h"
#include "game/camera/GameCamera.h"
#include "game/core/BehaviorRegistry.h"
#include "game/core/Behaviors.h"
#include "game/hud/HUDComp.h"
#include "game/hud/MenuComp.h"
#include "game/player/CursorComp.h"
#include "game/tiles/TileComp.h"
#include "game/tiles/TileMap.h"
#include "game/traps/BaseTower.h"
#include "game/traps/BombComp.h"
#include "game/traps/Damagable.h"
#include "game/traps/HomingBulletComp.h"
#include "game/traps/RegionExplosionDamage.h"
#include "game/traps/StatusRegion.h"
#include "game/traps/TrapData.h"
#include "game/traps/Wall.h"
#include "game/zorblins/BaseZorblin.h"
#include "game/zorblins/FollowerComp.h"
#include "game/zorblins/PhraseBank.h"
#include "game/zorblins/TimedDeathComp.h"

namespace DREV {

namespace {
// Pairs a component id with the shared factory for it; the pointer is not owned.
struct Entry {
  uint32_t id;
  ComponentFactory* factory;  // null until the component is built
};

// The game's components first, then the gameplay pieces, in the order the engine has always
// registered them: later pieces may replace an earlier CompID's factory, so keep it.
std::vector<Entry> Entries() {
  // A component added here is picked up by registration and by both id lists with no other change.
  return {
      {COMP_TILEMAP, &TileMapFactory::Instance()},
      {COMP_TILECOMP, &TileCompFactory::Instance()},
      {COMP_BASETOWER, &BaseTowerFactory::Instance()},
      {COMP_WALL, &WallFactory::Instance()},
      {COMP_BASEZORBLIN, &BaseZorblinFactory::Instance()},
      {COMP_TRAPDATA, &TrapDataFactory::Instance()},
      {COMP_CURSORCOMP, &CursorCompFactory::Instance()},
      {COMP_MENUCOMP, &MenuCompFactory::Instance()},
      {COMP_HUDCOMP, &HUDCompFactory::Instance()},
      {COMP_SPAWNER, &SpawnerFactory::Instance()},
      {COMP_GAMECAMERA, &GameCameraFactory::Instance()},

      {COMP_TIMEDDEATHCOMP, &TimedDeathCompFactory::Instance()},
      {COMP_FOLLOWERCOMP, &FollowerCompFactory::Instance()},
      {COMP_REGIONEXPLOSIONDAMAGE, &RegionExplosionDamageFactory::Instance()},
      {COMP_PHRASECOMP, &PhraseCompFactory::Instance()},
      {COMP_STATUSREGION, &StatusRegionFactory::Instance()},
      {COMP_BOMBCOMP, &BombCompFactory::Instance()},
      {COMP_DAMAGABLE, &DamagableFactory::Instance()},
      {COMP_HOMINGBULLETCOMP, &HomingBulletCompFactory::Instance()},
  };
}
}  // namespace

std::vector<uint32_t> GameFactoryOrder() {
  std::vector<uint32_t> ids;
  for (const Entry& e : Entries()) ids.push_back(e.id);
  return ids;
}

// Leaves out ids without a factory. As each entry now has one, the result equals GameFactoryOrder.
std::vector<uint32_t> GameFactoryIDs() {
  std::vector<uint32_t> ids;
  for (const Entry& e : Entries()) {
    if (e.factory) ids.push_back(e.id);
  }
  return ids;
}

void RegisterGameFactories(CogManager& cogs) {
  for (const Entry& e : Entries()) {
    // A null factory is skipped, so it cannot displace one registered earlier for the same id.
    if (e.factory) cogs.RegisterFactory(e.id, e.factory);
  }
}

void RegisterGameBehaviors() {
  // The static initialiser runs the lambda on the first call only, and C++ makes concurrent first
  // calls wait for it to finish.
  static const bool filled = [] {
    BehaviorRegistry& registry = BehaviorRegistry::Instance();
    RegisterPathBehaviors(registry);
    RegisterKindBehaviors(registry);
    RegisterTrapBehaviors(registry);
    return true;
  }();
  (void)filled;
}

}  // namespace DREV
