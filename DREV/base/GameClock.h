#pragma once
// The pausable, scalable clock of game time; the engine advances it once per turn.
#include <cstdint>

namespace DREV {

class GameClock {
 public:
  // Not paused, scale 1, counting from now.
  GameClock();
  // Adds the scaled time since the last update (or unpause); nothing while paused.
  void Update();
  // The last update's game seconds, 0 while paused.
  double DeltaSeconds() const { return mPaused > 0 ? 0.0 : mDeltaSeconds; }
  double GameSeconds() const { return mGameSeconds; }
  int GameMilliseconds() const { return mGameMilliseconds; }
  int DeltaMilliseconds() const { return mDeltaMilliseconds; }
  double GetScale() const { return mScale; }
  void SetScale(double scale) { mScale = scale; }
  bool IsPaused() const { return mPaused > 0; }
  // Sets the pause; clearing it restarts the counter now, whatever the previous state.
  void SetPaused(bool paused);
  // Unpausing restarts the counter now, so paused time never reaches game time.
  void TogglePause();
  // Game time back to 0 and scale to 1, counting from now; the pause stays.
  void Reset();
  // Counts from now, dropping the time since the last update; the pause stays (the engine calls
  // it just before the first turn so start-up time is not a frame).
  void RestartCounter();

  // Read directly by game code: mDeltaSeconds keeps the last delta while paused.
  int mPaused = 0;
  double mDeltaSeconds = 0.0;
  double mGameSeconds = 0.0;

 private:
  double mScale = 1.0;
  int64_t mLastCount;
  int64_t mDeltaCounts = 0;
  int mGameMilliseconds = 0;
  int mDeltaMilliseconds = 0;
  double mSecondsPerCount;
};

}  // namespace DREV
