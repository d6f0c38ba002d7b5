#pragma once
// The game module: owns the data controller, the phrase bank and the squad list, registers the
// game's components and commands, publishes the game's counters to Lua each turn and starts a
// level by running its scripts. Winning and losing are the level scripts' business.
#include <memory>
#include <string>

#include "DREV/call/rConfig.h"
#include "DREV/engine/Drev.h"

namespace DREV {

class DataController;
class GameClock;
class TileMap;
class PhraseBank;
class SquadList;

class LogicDrev : public Drev {
 public:
  LogicDrev();
  ~LogicDrev() override;
  // The one instance, or null before the engine creates it and after it deletes it.
  static LogicDrev* Instance();

  // Creates the data controller (read from "Config/LogicData.xml"), the phrase bank (read
  // from "Config/PhraseBank.xml") and the squad list, and sets the game-state constants in Lua.
  void Init() override;
  // Deletes what Init made; safe twice.
  void Shutdown() override;
  void RegisterTypes() override;
  // Publishes NumZorblins, Kills, Points, LevelActive and GameState; updates the squads.
  void Update() override;
  void Reset() override;
  std::string GetDescription() override;
  std::string GetName() override;

  DataController* GetDataController() const { return mData.get(); }
  // The loaded level's tile map, or null.
  TileMap* GetTileMap() const;
  PhraseBank* GetPhraseBank() const { return mPhrases.get(); }
  SquadList* GetSquads() const { return mSquads.get(); }
  // The data file Init reads (tests give another).
  void SetLogicDataFile(const std::string& file) { mLogicDataFile = file; }
  void SetPhraseFile(const std::string& file) { mPhraseFile = file; }
  // The clock the game reads; the engine's unless one is given (tests).
  void SetGameClock(GameClock* clock) { mClock = clock; }
  GameClock* GetGameClock() const;

  // Console commands.
  bool IsCursorActive();
  void SetCursorActive(bool on);
  void ZorblinSpeech(bool on);
  void SetGameState(int state);
  void SetPoints(int points);
  void UpdateGameOverStats();
  void ResetGameClock();
  void ChangeSettings(rConfig settings);
  rConfig GetSettings();
  void GenMap();
  void LogicCreateLevel(std::string script);
  void SaveLevel(std::string name);

  // The game time as H:MM:SS.
  std::string GetGameTimeString() const;
  static std::string FormatGameTime(double seconds);

 private:
  std::unique_ptr<DataController> mData;
  std::unique_ptr<PhraseBank> mPhrases;
  std::unique_ptr<SquadList> mSquads;
  std::string mLogicDataFile = "Config/LogicData.xml";
  std::string mPhraseFile = "Config/PhraseBank.xml";
  GameClock* mClock = nullptr;
};

// The one logic drev, or null.
LogicDrev* GetLogicDrev();

}  // namespace DREV
