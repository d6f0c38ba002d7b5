/*
 * Carries out level-building and test commands typed in the console, and supplies DropBomb to the
 * hand's bomb mode. Each command fetches the controller, clock, camera or cogs it needs when it is
 * called, and does nothing or reports an error when they are absent. New cogs follow one order:
 * allocate, set the position, then Init. The one value kept between calls is the pause state that
 * Edit remembers.
 */
#include "game/player/DevCommands.h"

#include <filesystem>
#include <vector>

#include "DREV/base/Files.h"
#include "DREV/base/GameClock.h"
#include "DREV/base/Log.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/CompID.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
#include "DREV/console/FreeCommand.h"
#include "DREV/stream/Serialization.h"
#include "game/core/DataController.h"
#include "game/player/PlayerContext.h"
#include "game/player/TrapDrop.h"
#include "game/tiles/TileMap.h"
#include "graphics/scene/Camera.h"
#include "platform/sys/PathResolver.h"

namespace DREV {

namespace {

// The edit switch remembers whether the game was paused when edit mode began.
bool gPausedBeforeEdit = false;

// The folder as the resolver finds it, when it lies inside the data folder; "" otherwise.
std::string InsideDataFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  // weakly_canonical resolves ".." and links and accepts a path whose end does not exist yet, such
  // as a new destination folder.
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(fs::path(GetWorkingFolder()), ec);
  const fs::path resolved = fs::weakly_canonical(fs::path(plat::ResolvePath(folder)), ec);
  if (ec) return "";
  auto r = root.begin(), p = resolved.begin();
  // Compared part by part, not as text, so a folder "Data2" beside a root "Data" does not pass for
  // being inside it. The root itself passes; a folder above it runs out of parts and fails.
  for (; r != root.end(); ++r, ++p) {
    if (p == resolved.end() || *r != *p) return "";
  }
  return resolved.string();
}

}  // namespace

// Only the 4 x 4 tiles that WorldToTile leads to are tried; if they are not free the answer is
// false and nothing is allocated. The tower stands at the given point itself, not at a tile's
// corner.
bool AttemptTowerDrop(Vector3 p) {
  TileMap* map = TileMap::Current();
  if (!map) return false;
  const TileCoord tile = map->WorldToTile(p, false, false);
  if (!map->IsAreaFree(tile.first, tile.second, 4, 4)) return false;
  Cog* tower = CogManager::Instance().Allocate("Data/BaseTower.xml");
  if (!tower) {
    Log("AttemptTowerDrop: no tower could be made from Data/BaseTower.xml", LOG_ERROR);
    return false;
  }
  // Set before Init, so that anything Init does with the position already sees the drop point.
  if (auto* pos = static_cast<Positional*>(tower->GetComponent(COMP_POSITIONAL))) pos->Position = p;
  tower->Init();
  return true;
}

// The point is used as given, height included, so a bomb from the hand starts at the hand's
// height.
void DropBomb(Vector3 p) {
  Cog* bomb = CogManager::Instance().Allocate("bomb");
  if (!bomb) {
    Log("DropBomb: no cog could be made from \"bomb\"", LOG_ERROR);
    return;
  }
  if (auto* pos = static_cast<Positional*>(bomb->GetComponent(COMP_POSITIONAL))) pos->SetPosition(p.x, p.y, p.z);
  bomb->Init();
}

void Money() {
  if (DataController* data = player::Data()) data->SetCredits(10000);
}

void SetCameraPosition(float x, float y, float z) {
  Camera* camera = player::ActiveCamera();
  // No camera and a camera without a Positional are handled alike: both are logged and nothing
  // moves.
  Positional* pos = camera ? camera->GetPositional() : nullptr;
  if (!pos) {
    Log("SetCameraPosition: there is no active camera", LOG_ERROR);
    return;
  }
  pos->SetPosition(x, y, z);
}

// An unknown cog name is passed over silently; only a failed write is logged.
void SaveObject(std::string cogName, std::string fileName) {
  Cog* cog = CogManager::Instance().FindCogByName(cogName);
  if (!cog) return;
  if (!SaveCogToXmlFile(*cog, fileName)) Log("SaveObject: could not write " + fileName, LOG_ERROR);
}

void ConvertFolder(std::string source, std::string destination) {
  const std::string from = InsideDataFolder(source), to = InsideDataFolder(destination);
  if (from.empty() || to.empty()) {
    Log("ConvertFolder: both folders must lie inside the data folder: \"" + source + "\", \"" + destination + "\"",
        LOG_ERROR);
    return;
  }
  std::vector<std::string> files;
  ListFiles(files, source, "XML");
  CogManager& cogs = CogManager::Instance();
  for (const std::string& name : files) {
    // The cog is never given Init, so what is written is the state read from the XML and not that
    // of a started cog.
    Cog* cog = cogs.Allocate(source + "\\" + name);
    if (!cog) {
      Log("ConvertFolder: " + source + "\\" + name + " is not a cog file; skipped", LOG_ERROR);
      // One bad file does not stop the run; the others are still converted.
      continue;
    }
    // The output keeps the whole file name, extension included.
    if (!SaveCogToBinaryFile(destination + "\\" + name, *cog))
      Log("ConvertFolder: could not write " + destination + "\\" + name, LOG_ERROR);
    // Destroyed whether or not the write succeeded, so the converted cogs do not pile up in the
    // game.
    cogs.DestroyCog(cog->GetID());
  }
}

void Edit(bool on) {
  DataController* data = player::Data();
  // Repeating the current state must do nothing. A second "on" would find the clock paused by the
  // first one and record that as the earlier state, so "off" would then leave a running game
  // paused.
  if (!data || on == data->IsEditMode()) return;
  GameClock* clock = player::Clock();
  if (on) {
    // Read before the clock is paused, or it would always say paused. Without a clock it is false.
    gPausedBeforeEdit = clock && clock->IsPaused();
    if (clock) clock->SetPaused(true);
    data->SetEditMode(true);
  } else {
    // Unpausing restarts the counter, so the time spent editing is not game time; a game that
    // was paused before stays paused.
    if (clock && !gPausedBeforeEdit) clock->SetPaused(false);
    data->SetEditMode(false);
  }
}

// An answer of 0 has several meanings: no controller, an unknown trap or a trap that costs
// nothing. Only the unknown trap is logged.
int GetTrapCost(std::string trapName) {
  DataController* data = player::Data();
  if (!data) return 0;
  if (!data->IsTrapKnown(trapName)) {
    Log("GetTrapCost: unknown trap \"" + trapName + "\"", LOG_ERROR);
    return 0;
  }
  return data->GetTrapInfo(trapName).creditCost;
}

// Works only in edit mode and with a cog named "Cursor" present. Names other than "spawner" and
// the known Zorblins are refused without a message, although Allocate might accept them.
void Spawn(std::string name) {
  DataController* data = player::Data();
  CogManager& cogs = CogManager::Instance();
  Cog* cursor = cogs.FindCogByName("Cursor");
  if (!data || !data->IsEditMode() || !cursor) return;
  if (name != "spawner" && !data->IsZorblinKnown(name)) return;
  Cog* cog = cogs.Allocate(name);
  if (!cog) return;
  auto* at = static_cast<Positional*>(cursor->GetComponent(COMP_POSITIONAL));
  auto* pos = static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL));
  // Takes over the hand's full position, so the new cog begins at hover height and not on the
  // ground.
  if (at && pos) pos->Position = at->Position;
  cog->Init();
}

// Win and Lose only set the game state; whatever follows from it is up to the controller.
void Win() {
  if (DataController* data = player::Data()) data->SetGameState(kVictory);
}

void Lose() {
  if (DataController* data = player::Data()) data->SetGameState(kDefeat);
}

// The first argument is the word typed in the console and need not match the function: Edit is
// typed as "edit". Renaming a function here leaves the commands unchanged.
void RegisterDeveloperCommands() {
  Console& c = Console::Instance();
  c.AddCommandOnce("AttemptTowerDrop", MakeCommand(&AttemptTowerDrop), "Drops a tower");
  c.AddCommandOnce("AttemptTrapDrop", MakeCommand(&AttemptTrapDrop), "AttemptTrapDrop");
  c.AddCommandOnce("DropBomb", MakeCommand(&DropBomb), "Drops a bomb here");
  c.AddCommandOnce("Money", MakeCommand(&Money), "Gives the player money.");
  c.AddCommandOnce("SetCameraPosition", MakeCommand(&SetCameraPosition), "Sets the position of the active camera.");
  c.AddCommandOnce("SaveObject", MakeCommand(&SaveObject), "Saves ObjectName to ObjectFile: takes two strings");
  c.AddCommandOnce("ConvertFolder", MakeCommand(&ConvertFolder),
                   "Coverts all XML files to BIN: takes folder source & folder dest ");
  c.AddCommandOnce("edit", MakeCommand(&Edit), "'on' and 'off'");
  c.AddCommandOnce("GetTrapCost", MakeCommand(&GetTrapCost), "Gets trap cost");
  c.AddCommandOnce("Spawn", MakeCommand(&Spawn), "spawns this zorblin at the cursor");
  c.AddCommandOnce("Win", MakeCommand(&Win), "Lets you win level");
  c.AddCommandOnce("Lose", MakeCommand(&Lose), "Lets you lose level");
}

}  // namespace DREV
