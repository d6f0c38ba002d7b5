#pragma once
// What the cog manager asks of the engine core and the script system, which are built on top
// of it: script globals of named cogs, timed messages, and the game hook's call point.
#include <cstdint>
#include <string>

namespace DREV {

class Cog;

class CogHooks {
 public:
  virtual ~CogHooks() = default;
  // The script global of a named cog now names the cog with this ID.
  virtual void SetGlobalCog(const std::string& name, uint32_t cogID) {
    (void)name;
    (void)cogID;
  }
  // The script global of a name becomes nil.
  virtual void ClearGlobal(const std::string& name) { (void)name; }
  // A timed message for a cog (interval in game milliseconds; repeat count 0 repeats forever).
  virtual void AddTimedMessage(uint32_t cogID, uint32_t intervalMs, const std::string& message, uint32_t repeat) {
    (void)cogID;
    (void)intervalMs;
    (void)message;
    (void)repeat;
  }
  // Every cog was deleted and IDs restart: forget what is keyed by cog ID.
  virtual void OnDestroyAll() {}
  // A queued cog is about to be deleted at the end of the turn.
  virtual void OnQueuedCogDeleted(Cog& cog) { (void)cog; }
};

}  // namespace DREV
