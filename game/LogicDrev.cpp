/*
 * Connects the game's shared objects to the engine, the console and Lua. Init builds the data
 * controller, phrase bank and squad list and makes each one current, Update copies counters into
 * Lua globals, and Shutdown takes the objects down again. Console commands are plain methods
 * reached through the one instance pointer, and those that need an object from Init do nothing or
 * return a default when it is absent. A clock or file name has to be set before Init to reach
 * those objects. LogicCreateLevel clears the old level, then lets two scripts build the new one.
 */
#include "game/LogicDrev.h"

#include <cmath>
#include <cstdio>

#include "DREV/base/GameClock.h"
#include "DREV/base/Log.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/console/Console.h"
#include "DREV/console/ForwardCommand.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/script/ScriptSystem.h"
#include "game/Registration.h"
#include "game/core/Behaviors.h"
#include "game/core/DamageInfo.h"
#include "game/core/DataController.h"
#include "game/tiles/TileComp.h"
#include "game/tiles/TileMap.h"
#include "game/zorblins/PhraseBank.h"
#include "game/zorblins/Squads.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/terrain/HeightMap.h"

namespace DREV {

namespace {
// Set by the constructor and cleared by the destructor; it owns nothing.
LogicDrev* gInstance = nullptr;

// Each command carries the Instance function itself rather than an object, so no LogicDrev pointer
// is stored here.
void RegisterCommandsOnce() {
  Console& c = Console::Instance();
  constexpr auto drev = &LogicDrev::Instance;
  c.AddCommandOnce("IsCursorActive", MakeForwardCommand<drev, &LogicDrev::IsCursorActive>(), "");
  c.AddCommandOnce("SetCursorActive", MakeForwardProcedure<drev, &LogicDrev::SetCursorActive>(), "");
  c.AddCommandOnce("ZorblinSpeech", MakeForwardProcedure<drev, &LogicDrev::ZorblinSpeech>(), "");
  c.AddCommandOnce("SetGameState", MakeForwardProcedure<drev, &LogicDrev::SetGameState>(), "");
  c.AddCommandOnce("SetPoints", MakeForwardProcedure<drev, &LogicDrev::SetPoints>(), "");
  c.AddCommandOnce("UpdateGameOverStats", MakeForwardProcedure<drev, &LogicDrev::UpdateGameOverStats>(), "");
  c.AddCommandOnce("ResetGameClock", MakeForwardProcedure<drev, &LogicDrev::ResetGameClock>(), "");
  c.AddCommandOnce("ChangeSettings", MakeForwardProcedure<drev, &LogicDrev::ChangeSettings>(), "");
  c.AddCommandOnce("GetSettings", MakeForwardCommand<drev, &LogicDrev::GetSettings>(), "");
  c.AddCommandOnce("GenMap", MakeForwardProcedure<drev, &LogicDrev::GenMap>(), "");
  c.AddCommandOnce("LogicCreateLevel", MakeForwardProcedure<drev, &LogicDrev::LogicCreateLevel>(),
                   "Creates the level by running the script");
  c.AddCommandOnce("SaveLevel", MakeForwardProcedure<drev, &LogicDrev::SaveLevel>(),
                   "Save current Level to Data Files (string)");
}
}  // namespace

LogicDrev::LogicDrev() { gInstance = this; }

// The check leaves the pointer alone if a later LogicDrev has taken it over.
LogicDrev::~LogicDrev() {
  Shutdown();
  if (gInstance == this) gInstance = nullptr;
}

LogicDrev* LogicDrev::Instance() { return gInstance; }
LogicDrev* GetLogicDrev() { return gInstance; }

// A clock given through SetGameClock wins over the engine's. The result is null when there is
// neither, so callers check it.
GameClock* LogicDrev::GetGameClock() const {
  if (mClock) return mClock;
  CoreEngine* engine = CoreEngine::Instance();
  return engine ? &engine->GetGameClock() : nullptr;
}

void LogicDrev::Init() {
  mData = std::make_unique<DataController>();
  // The controller gets the clock as it is now, possibly null; a later SetGameClock changes only
  // what GetGameClock returns.
  mData->SetGameClock(mClock);
  DataController::SetCurrent(mData.get());
  mPhrases = std::make_unique<PhraseBank>();
  PhraseBank::SetCurrent(mPhrases.get());
  mPhrases->LoadFile(mPhraseFile);
  mData->LoadFile(mLogicDataFile);
  ScriptSystem& lua = ScriptSystem::Instance();
  // Gives scripts names for the values that Update publishes as GameState.
  lua.SetGlobalInt("InLevel", kInLevel);
  lua.SetGlobalInt("QuitLevel", kQuitLevel);
  lua.SetGlobalInt("Victory", kVictory);
  lua.SetGlobalInt("Defeat", kDefeat);
  mSquads = std::make_unique<SquadList>();
  SquadList::SetCurrent(mSquads.get());
}

void LogicDrev::Shutdown() {
  // Each current pointer is cleared before its object is deleted, and only if it still points to
  // this one, so it is not left dangling and another instance's object stays current.
  if (mData && DataController::Current() == mData.get()) DataController::SetCurrent(nullptr);
  mData.reset();
  if (PhraseBank::Current() == mPhrases.get()) PhraseBank::SetCurrent(nullptr);
  mPhrases.reset();
  if (SquadList::Current() == mSquads.get()) SquadList::SetCurrent(nullptr);
  mSquads.reset();
}

void LogicDrev::RegisterTypes() {
  RegisterGameBehaviors();
  RegisterGameFactories(CogManager::Instance());
  RegisterDamageInfoArgument();
  DataController::RegisterCommands();
  RegisterCommandsOnce();
  PhraseBank::RegisterCommands();
  RegisterGameControls(CogManager::Instance());
}

void LogicDrev::Update() {
  if (mData) {
    ScriptSystem& lua = ScriptSystem::Instance();
    lua.SetGlobalInt("NumZorblins", mData->GetLiveZorblins());
    lua.SetGlobalInt("Kills", mData->GetKills());
    // The controller's credits go by the name Points in Lua and on the console.
    lua.SetGlobalInt("Points", mData->GetCredits());
    lua.SetGlobalBool("LevelActive", mData->GetGameState() == kInLevel);
    lua.SetGlobalInt("GameState", mData->GetGameState());
  }
  if (mSquads) mSquads->Update();
}

void LogicDrev::Reset() {}
std::string LogicDrev::GetDescription() { return "Logic Drev"; }
std::string LogicDrev::GetName() { return "LogicDrev"; }

TileMap* LogicDrev::GetTileMap() const { return TileMap::Current(); }

bool LogicDrev::IsCursorActive() { return mData && mData->IsCursorActive(); }
void LogicDrev::SetCursorActive(bool on) {
  if (mData) mData->SetCursorActive(on);
}
void LogicDrev::ZorblinSpeech(bool on) {
  if (mPhrases) mPhrases->SpeechOn = on;
}
void LogicDrev::SetGameState(int state) {
  if (mData) mData->SetGameState(state);
}
void LogicDrev::SetPoints(int points) {
  if (mData) mData->SetCredits(points);
}

// Calls the menu's function by name with no arguments written; without a cog called MainMenu
// nothing happens.
void LogicDrev::UpdateGameOverStats() {
  if (Cog* menu = CogManager::Instance().FindCogByName("MainMenu")) {
    ArgumentCursor args = ArgumentBuffer::Acquire();
    menu->CallFunction("UpdateGameOver", args);
  }
}

void LogicDrev::ResetGameClock() {
  if (GameClock* clock = GetGameClock()) clock->Reset();
}

// Graphics takes the whole settings object, the phrase bank just the speech switch.
void LogicDrev::ChangeSettings(rConfig settings) {
  if (GraphicsDrev* g = GraphicsDrev::Instance()) g->ApplySettings(settings);
  if (mPhrases) mPhrases->SpeechOn = settings.ZorblinSpeech;
}

rConfig LogicDrev::GetSettings() {
  rConfig settings;
  if (GraphicsDrev* g = GraphicsDrev::Instance()) g->GetSettings(settings);
  // Speech counts as on when there is no phrase bank.
  settings.ZorblinSpeech = mPhrases ? mPhrases->SpeechOn : true;
  return settings;
}

void LogicDrev::GenMap() {
  HeightMap* map = HeightMap::Active;
  if (!map) return;
  // A refused generation keeps the heights (logged); they are still the ones written out.
  map->GenerateTerrain();
  // Normals follow from the heights, so they are computed after generation and before the refresh.
  map->ComputeAllNormals();
  map->RefreshTerrain();
  map->ExportBitmap("HMapOutput.bmp");
}

void LogicDrev::LogicCreateLevel(std::string script) {
  GraphicsDrev* g = GraphicsDrev::Instance();
  Log("Starting Level: " + script, LOG_LOADING);
  // Loading runs inside this one call, so the loading screen is redrawn by hand between the steps.
  if (g) g->RenderLoading();
  Log("Reseting Level Data", LOG_LOADING);
  // The objects of a level still running go first, so nothing refers to the old level.
  CogManager& cogs = CogManager::Instance();
  for (const char* group : {"zorblins", "traps", "walls", "tower"}) {
    for (Cog* cog : cogs.GetGroupCogs(group)) {
      // Each cog gives up its tiles before its group is destroyed; cogs without a tile component
      // are skipped.
      if (auto* tiles = static_cast<TileComp*>(cog->GetComponent(COMP_TILECOMP))) tiles->Release();
    }
    cogs.DestroyGroup(group);
  }
  // The reset comes after the old objects are dealt with and before the scripts run, so it cannot
  // wipe what the scripts set.
  if (mData) mData->Reset();
  Log("Loading Level Awesomeness", LOG_LOADING);
  if (g) g->RenderLoading();
  ScriptSystem& lua = ScriptSystem::Instance();
  // The defaults run first so that the level's own script can override them.
  lua.RunFile("Scripts/DefaultLevelConfig.lua");
  if (g) g->RenderLoading();
  lua.RunFile(script);
  if (g) g->RenderLoading();
  Log("Done Loading", LOG_LOADING);
  if (g) g->DoneLoading();
}

void LogicDrev::SaveLevel(std::string name) {
  if (TileMap* map = TileMap::Current()) map->SaveLevelFile(name);
}

std::string LogicDrev::FormatGameTime(double seconds) {
  // NaN, infinity and negative times all become 0. The cap below keeps the conversion in range, as
  // a 32-bit int ends at 2147483647.
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  if (seconds > 2.0e9) seconds = 2.0e9;
  const int s = int(seconds);
  char text[32];
  // Minutes are the total minutes less those in whole hours: 3725.9 seconds gives s = 3725, then
  // 1, 62 - 60 = 2 and 5, so 1:02:05. Hours are not padded and can go past 99.
  std::snprintf(text, sizeof text, "%d:%02d:%02d", s / 3600, s / 60 - 60 * (s / 3600), s % 60);
  return text;
}

std::string LogicDrev::GetGameTimeString() const {
  GameClock* clock = GetGameClock();
  return FormatGameTime(clock ? clock->GameSeconds() : 0.0);
}

}  // namespace DREV
