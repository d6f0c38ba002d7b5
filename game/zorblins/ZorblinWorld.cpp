/*
 * Answers questions about the running engine, the terrain and cogs by looking them up anew on each
 * call, so no pointer is held that could go stale; the time readings all go through Clock.
 */
#include "game/zorblins/ZorblinWorld.h"

#include <set>

#include "DREV/base/GameClock.h"
#include "DREV/base/Log.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/engine/CoreEngine.h"
#include "game/core/Ground.h"

namespace DREV::zorworld {

GameClock* Clock() {
  CoreEngine* engine = CoreEngine::Instance();
  return engine ? &engine->GetGameClock() : nullptr;
}

float Now() {
  GameClock* c = Clock();
  return c ? float(c->GameSeconds()) : 0.0f;
}

float FrameStep() {
  GameClock* c = Clock();
  return c ? float(c->DeltaSeconds()) : 0.0f;
}

bool Paused() {
  GameClock* c = Clock();
  return c && c->IsPaused();
}

float TerrainHeight(float x, float z) {
  Ground* g = Ground::Current();
  return g ? g->GetHeight(x, z) : 0.0f;
}

bool HasTerrain() { return Ground::Current() != nullptr; }

Cog* Named(const char* name) { return CogManager::Instance().FindCogByName(name); }

Positional* PositionalOf(const Cog* cog) {
  return cog ? static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL)) : nullptr;
}

void ReportOnce(const std::string& text) {
  // Grows by one entry for each distinct text, so a text with changing numbers in it is logged
  // again each time.
  static std::set<std::string> said;
  if (said.insert(text).second) Log(text, LOG_ERROR);
}

}  // namespace DREV::zorworld
