#pragma once
// The one engine object: owns the drevs, the clocks, the timed messages and the statistics, and
// sequences start-up, each main-loop turn, pause, restarts and shutdown.
#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <string>

#include "DREV/base/GameClock.h"
#include "DREV/base/Timer.h"
#include "DREV/cog/CallGroups.h"
#include "DREV/cog/GameHook.h"
#include "DREV/engine/Drev.h"

namespace plat {
class SteppedTimeSource;
}

namespace DREV {

class Cog;
class EngineHooks;
class MainWindow;
class QTree;

// A cog function called without arguments at intervals of game time.
struct TimedMessage {
  int repeatCount = 0;  // 0 for ever, 1 last firing, n > 1 firings left
  uint32_t interval = 0;
  int lastFired = 0;
  std::string message;
  uint32_t target = 0;
  bool removed = false;  // taken out while the list was being processed; erased after
};

// How the engine makes each drev; the program entry fills it with the real modules and tests
// with recording ones. An empty creator leaves its slot empty.
struct DrevCreators {
  std::function<Drev*()> audio, io, network, physics, graphics, logic;
};

class CoreEngine {
 public:
  // Drev slots in the engine's own order; the seventh is never filled.
  enum Slot { SLOT_GRAPHICS, SLOT_NETWORK, SLOT_PHYSICS, SLOT_AUDIO, SLOT_SEVENTH, SLOT_IO, SLOT_LOGIC, SLOT_COUNT };

  explicit CoreEngine(MainWindow* window, DrevCreators creators = {});
  ~CoreEngine();
  CoreEngine(const CoreEngine&) = delete;
  CoreEngine& operator=(const CoreEngine&) = delete;

  // The engine, or null before RunEngine creates it and after it deletes it.
  static CoreEngine* Instance();

  void Start();
  void Loop();
  void Shutdown();
  // One turn of the loop; false when the loop should end.
  bool Turn();

  void CreateDrevs();
  void RegisterTypes();
  void StartDrevs();
  void StartDrev(Drev* drev, const std::string& text);
  void UpdateDrevs();
  void UpdateStatistics();

  void AddTimedMessage(uint32_t cogID, uint32_t intervalMs, const std::string& message, int repeatCount);
  void ProcessTimedMessages();
  void RemoveTimedMessage(uint32_t cogID);
  // Drops every timed message (all cogs were destroyed).
  void ClearTimedMessages();
  size_t TimedMessageCount() const;

  void Exit();
  void TogglePause();
  void SetPause(bool paused);
  bool IsPaused();
  // Restarts asked for during a turn run at its end, so nothing running is torn down under itself.
  void SoftRestart();
  void HardRestart();
  // Runs a restart that was asked for; called at the end of each turn.
  void RunPendingRestart();

  // Test runs: every turn first steps this clock by the given seconds (it is the installed
  // time source), so frame times and game time repeat exactly. Null for real time.
  void SetFixedStep(plat::SteppedTimeSource* clock, double seconds) {
    mFixedClock = clock;
    mFixedStep = seconds;
  }

  GameHook* GetGameHook() { return mGameHook; }
  void SetGameHook(GameHook* hook) { mGameHook = hook; }
  Drev* GetDrev(Slot slot) { return mDrevs[slot]; }
  MainWindow* GetWindow() { return mWindow; }
  Timer& GetTimer() { return mTimer; }
  GameClock& GetGameClock() { return mGameClock; }
  CallGroups& GetCallGroups() { return mCallGroups; }
  bool IsRunning() const { return mRunning; }

  // Statistics, refreshed each turn.
  bool ShowDebugInfo = false;
  float FrameRate = 0;
  int LiveCogs = 0;
  int RunTime = 0;
  float GraphicsTime = 0;
  float PhysicsTime = 0;
  float SeventhTime = 0;
  float OtherDrevsTime = 0;
  float FrameSeconds = 0;

 private:
  enum class Restart { NONE, SOFT, HARD };
  void DoSoftRestart();
  void DoHardRestart();

  CallGroups mCallGroups;
  MainWindow* mWindow;
  DrevCreators mCreators;
  Timer mTimer;
  GameClock mGameClock;
  std::list<TimedMessage> mTimedMessages;
  bool mProcessingTimed = false;  // a cog call inside the pass may remove entries
  bool mRunning = false;
  bool mInTurn = false;
  Restart mPendingRestart = Restart::NONE;
  std::array<Drev*, SLOT_COUNT> mDrevs{};
  GameHook* mGameHook = nullptr;
  plat::SteppedTimeSource* mFixedClock = nullptr;
  double mFixedStep = 0;
  QTree* mQTree = nullptr;
  EngineHooks* mHooks = nullptr;
};

// The engine's whole life: working folder, engine, configuration, start, loop, teardown.
// Returns the process exit code.
int RunEngine(MainWindow* window, DrevCreators creators = {});

// Free cog function "AutoSelectEditor".
void AutoSelectEditor(Cog* cog);

}  // namespace DREV
