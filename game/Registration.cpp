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

namespace DREV {

namespace {
struct Entry {
  uint32_t id;
  ComponentFactory* factory;  // null until the component is built
};

// The game's components first, then the gameplay pieces, in the order the engine has always
// registered them: later pieces may replace an earlier CompID's factory, so keep it.
std::vector<Entry> Entries() {
  return {
      {COMP_TILEMAP, &TileMapFactory::Instance()},
      {COMP_TILECOMP, &TileCompFactory::Instance()},
      {COMP_BASETOWER, nullptr},
      {COMP_WALL, nullptr},
      {COMP_BASEZORBLIN, nullptr},
      {COMP_TRAPDATA, nullptr},
      {COMP_CURSORCOMP, &CursorCompFactory::Instance()},
      {COMP_MENUCOMP, &MenuCompFactory::Instance()},
      {COMP_HUDCOMP, &HUDCompFactory::Instance()},
      {COMP_SPAWNER, nullptr},
      {COMP_GAMECAMERA, &GameCameraFactory::Instance()},

      {COMP_TIMEDDEATHCOMP, nullptr},
      {COMP_FOLLOWERCOMP, nullptr},
      {COMP_REGIONEXPLOSIONDAMAGE, nullptr},
      {COMP_PHRASECOMP, nullptr},
      {COMP_STATUSREGION, nullptr},
      {COMP_BOMBCOMP, nullptr},
      {COMP_DAMAGABLE, nullptr},
      {COMP_HOMINGBULLETCOMP, nullptr},
  };
}
}  // namespace

std::vector<uint32_t> GameFactoryOrder() {
  std::vector<uint32_t> ids;
  for (const Entry& e : Entries()) ids.push_back(e.id);
  return ids;
}

std::vector<uint32_t> GameFactoryIDs() {
  std::vector<uint32_t> ids;
  for (const Entry& e : Entries()) {
    if (e.factory) ids.push_back(e.id);
  }
  return ids;
}

void RegisterGameFactories(CogManager& cogs) {
  for (const Entry& e : Entries()) {
    if (e.factory) cogs.RegisterFactory(e.id, e.factory);
  }
}

void RegisterGameBehaviors() {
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
