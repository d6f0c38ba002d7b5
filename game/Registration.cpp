#include "game/Registration.h"

#include "DREV/cog/CogManager.h"
#include "game/camera/GameCamera.h"
#include "game/tiles/TileComp.h"
#include "game/tiles/TileMap.h"

namespace DREV {

namespace {
struct Entry {
  uint32_t id;
  ComponentFactory* factory;
};
std::vector<Entry> Entries() {
  return {{COMP_TILEMAP, &TileMapFactory::Instance()},
          {COMP_TILECOMP, &TileCompFactory::Instance()},
          {COMP_GAMECAMERA, &GameCameraFactory::Instance()}};
}
}  // namespace

std::vector<uint32_t> GameFactoryIDs() {
  std::vector<uint32_t> ids;
  for (const Entry& e : Entries()) ids.push_back(e.id);
  return ids;
}

void RegisterGameFactories(CogManager& cogs) {
  for (const Entry& e : Entries()) cogs.RegisterFactory(e.id, e.factory);
}

}  // namespace DREV
