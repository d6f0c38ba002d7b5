// Writes the small test level with the game's own level save: "Data/Maps/TestLevel.xml" (the
// level cog) and "Data/Maps/TestLevel.bin" (tile flags), under the data folder given.
// A 16 x 16 map of 4-unit tiles: a no-walk river across row 5 with a ford at column 8, and a
// rocky corner (columns and rows 12-15) where nothing can be built.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "game/Registration.h"
#include "game/tiles/TileMap.h"

using namespace DREV;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeTestLevel <data folder>\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(argv[1]) / "Data" / "Maps", ec);
  if (ec || chdir(argv[1]) != 0) {
    std::fprintf(stderr, "MakeTestLevel: cannot enter %s\n", argv[1]);
    return 1;
  }
  CogManager& cogs = CogManager::Instance();
  cogs.RegisterFactory(COMP_POSITIONAL, &PositionalFactory::Instance());
  RegisterGameFactories(cogs);
  auto* composer = new CogComposer;
  composer->SetName("LevelBase");
  composer->AddComponent(COMP_POSITIONAL, &PositionalFactory::Instance());
  composer->AddComponent(COMP_TILEMAP, cogs.FindFactory(COMP_TILEMAP));
  cogs.RegisterArchetype("LevelBase", composer);
  Cog* cog = cogs.Allocate("LevelBase");
  if (!cog) return 1;
  cog->SetName("Level");
  auto* map = static_cast<TileMap*>(cog->GetComponent(COMP_TILEMAP));
  map->width = 16;
  map->depth = 16;
  map->WorldOffset = {0, 0, 0};
  map->WorldTileScale = {4, 1, 4};
  cog->Init();
  for (int x = 0; x < 16; ++x) {
    if (x != 8) map->GetTile(x, 5)->passable = false;
  }
  for (int x = 12; x < 16; ++x) {
    for (int z = 12; z < 16; ++z) map->GetTile(x, z)->buildable = false;
  }
  const bool ok = map->SaveLevelFile("Data/Maps/TestLevel");
  cogs.DestroyAll();
  return ok ? 0 : 1;
}
