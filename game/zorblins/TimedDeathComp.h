#pragma once
// Removes its cog after a time on the game clock, optionally fading its model out over the
// last second. Short-lived effect cogs carry it.
#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"

namespace DREV {

class TimedDeathComp : public Component {
 public:
  void Serialize(Stream& stream) override;
  void OnAttach() override { Remaining = SecsTilDeath; }
  std::string GetTypeName() const override { return "TimedDeathComp"; }
  int GetCompID() const override { return COMP_TIMEDDEATHCOMP; }

  void Update();
  void ResetDeathTime() { Remaining = SecsTilDeath; }
  void Pause(bool paused) { StartPaused = paused; }

  float SecsTilDeath = 10.0f;
  bool FadeOut = false;
  bool StartPaused = false;  // also the live pause flag
  float Remaining = 0;
};

class TimedDeathCompFactory : public TypedComponentFactory<TimedDeathComp> {
 public:
  void RegisterFunctions(Archetype& archetype) override;
  static TimedDeathCompFactory& Instance();
};

// A component with no data and no behaviour, kept for the level editor's spawner cogs.
class Spawner : public Component {
 public:
  std::string GetTypeName() const override { return "Spawner"; }
  int GetCompID() const override { return COMP_SPAWNER; }
};

class SpawnerFactory : public TypedComponentFactory<Spawner> {
 public:
  static SpawnerFactory& Instance();
};

}  // namespace DREV
