#pragma once
// The game's rule book and score sheet: trap and Zorblin definitions from
// "Config/LogicData.xml", the order traps are offered in, credits, kills, kill target, base
// Zorblin speed and game state of the running level, the player's statistics, the live traps,
// walls and Zorblins, and the trap placer. Owned by the logic drev.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/core/GameRecords.h"
#include "game/core/TrapPlacer.h"

namespace DREV {

class GameClock;
class Stream;

// Game states as scripts see them.
enum GameState { kInLevel = 0, kQuitLevel = 1, kVictory = 2, kDefeat = 3, kDisconnected = 4 };

class DataController {
 public:
  // Empty tables, then Reset; the kind names are filled.
  DataController();
  ~DataController();
  DataController(const DataController&) = delete;
  DataController& operator=(const DataController&) = delete;

  // The controller the console commands reach (the one the logic drev owns), or null.
  static DataController* Current();
  static void SetCurrent(DataController* controller);
  // Registers the eleven rule commands once per process; they reach Current().
  static void RegisterCommands();

  // The three lists of "Config/LogicData.xml", in file order.
  void Serialize(Stream& stream);
  // Reads the file's "serializable" element; false (reported) when the file or element is
  // missing or the data is malformed. Whatever was read before a fault stays.
  bool LoadFile(const std::string& fileName);
  // Writes the three lists as such a file; false when it cannot be written.
  bool SaveFile(const std::string& fileName);

  // An unknown name is reported; the answer is then the first definition in name order, or a
  // default record when there is none.
  TrapInfo& GetTrapInfo(const std::string& name);
  ZorblinInfo& GetZorblinInfo(const std::string& name);
  bool IsTrapKnown(const std::string& name) const { return trapInfoMap.count(name) != 0; }
  bool IsZorblinKnown(const std::string& name) const { return zorblinInfoMap.count(name) != 0; }
  // The display name of a kind number; "" outside the list.
  std::string GetKindName(int kind) const;

  // Also shows the amount at the hand, when the cog "Cursor" has one. Credits and the earned
  // statistic stop at the largest int; an amount above it (a negative number passed through an
  // unsigned parameter) is refused, logged.
  void EarnPoints(uint32_t n);
  // The hand takes up the trap to place, when the cog "Cursor" has one.
  void SelectTrapOnCursor(const std::string& trapName);
  // Takes what the credits cover (never below 0) and counts only that as used.
  void SpendCredits(int n);
  void SetCredits(int n);
  int GetCredits() const { return mCredits; }
  int GetKills() const { return mKills; }
  int GetKillTarget() const { return mKillTarget; }
  void SetKillTarget(int n) { mKillTarget = n; }
  float GetBaseSpeed() const { return mBaseSpeed; }
  void SetBaseSpeed(float x) { mBaseSpeed = x; }
  int GetGameState() const { return mGameState; }
  void SetGameState(int state) { mGameState = state; }
  bool IsCursorActive() const { return mCursorActive; }
  void SetCursorActive(bool on) { mCursorActive = on; }
  bool IsEditMode() const { return mEditMode; }
  void SetEditMode(bool on) { mEditMode = on; }
  int GetLiveZorblins() const { return mLiveZorblins; }

  // Bookings of the level's Zorblins. A Zorblin is counted live when it comes into the level
  // and keeps the epoch it was counted in; a booking under another epoch (a Zorblin of the
  // level before, destroyed after a new level started) changes nothing. Only a death by damage
  // is a kill: it books the kill, the cause's statistic and the kind's credit value. A Zorblin
  // that leaves otherwise (destroyed by a level change, a script or a fall off the map) only
  // leaves the live count. The live count never goes below 0.
  using LevelEpoch = uint32_t;
  LevelEpoch ZorblinBorn();
  void ZorblinKilled(int kind, uint32_t points, int cause, LevelEpoch epoch);
  void ZorblinLeft(LevelEpoch epoch);
  // A kill booked under the current epoch.
  void ZorblinKilled(int kind, uint32_t points, int cause) { ZorblinKilled(kind, points, cause, mEpoch); }
  LevelEpoch GetLevelEpoch() const { return mEpoch; }
  void TrapPlaced(const std::string& name);
  void TrapDestroyed(const std::string& name, int counted);

  std::string GetGameStateText() const;
  // The kind name with the most kills; ties keep the lower kind; "None" without kills.
  std::string GetFavoriteTarget() const;

  // Zeroes the level's counters and statistics, enables every trap, base speed 10, state 1,
  // cursor inactive, edit mode off, restarts the game clock and starts a new booking epoch.
  void Reset();

  // The rule commands.
  void EnableTrap(std::string name);
  void DisableTrap(std::string name);
  void DisableTrapAll();
  void SetZorSpeed(float speed) { SetBaseSpeed(speed); }
  void ActivateTrapDrop() { mPlacer.DropAllowed = true; }
  void DeactivateTrapDrop();
  void SetMaxKills(int n) { SetKillTarget(n); }
  void KillAllZorblins();
  void DestroyAllTraps();
  void DestroyAllWalls();
  void CmdEarnPoints(uint32_t n) { EarnPoints(n); }

  // The live lists: units enter while they live. Entries are never owned.
  void AddUnit(std::vector<LiveUnit*>& list, LiveUnit* unit);
  void RemoveUnit(std::vector<LiveUnit*>& list, LiveUnit* unit);
  std::vector<LiveUnit*>& Traps() { return mTraps; }
  std::vector<LiveUnit*>& Walls() { return mWalls; }
  std::vector<LiveUnit*>& Zorblins() { return mZorblins; }

  TrapPlacer& GetTrapPlacer() { return mPlacer; }
  // The clock Reset restarts; the engine's unless one is given (tests).
  void SetGameClock(GameClock* clock) { mClock = clock; }

  // Statistics of the level, read by the game-over screen.
  int pointsEarned = 0;
  int pointsUsed = 0;
  int trapsPlaced = 0;
  int trapsDestroyed = 0;
  int trapKills = 0;
  int statusKills = 0;
  int physicsKills = 0;
  int suicideKills = 0;
  int explosionKills = 0;
  std::map<int, int> killsByKind;

  std::vector<std::string> trapOrder;
  std::map<std::string, TrapInfo> trapInfoMap;
  std::map<std::string, ZorblinInfo> zorblinInfoMap;

 private:
  // Asks the "HUD" cog to rebuild its trap buttons, when it exists.
  static void RefreshTrapButtons();
  // Every unit of a list gets the command's fatal damage; the list may change meanwhile.
  static void DamageAll(const std::vector<LiveUnit*>& list);

  std::vector<std::string> mKindNames;
  int mKillTarget = 0;
  float mBaseSpeed = 10.0f;
  int mGameState = kQuitLevel;
  bool mCursorActive = false;
  std::vector<LiveUnit*> mTraps;
  std::vector<LiveUnit*> mWalls;
  std::vector<LiveUnit*> mZorblins;
  int mLiveZorblins = 0;
  int mKills = 0;
  int mCredits = 0;
  LevelEpoch mEpoch = 0;  // raised by every Reset
  TrapPlacer mPlacer;
  bool mEditMode = false;
  GameClock* mClock = nullptr;
  TrapInfo mDefaultTrap;
  ZorblinInfo mDefaultZorblin;
};

}  // namespace DREV
