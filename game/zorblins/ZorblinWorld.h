#pragma once
// What the Zorblin code reads of the world around it: the game clock, the current tile map,
// the terrain, the well-known cogs, and named calls on cogs.
#include <cstdint>
#include <string>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/math/Vector3.h"
#include "game/zorblins/BaseZorblin.h"

namespace DREV {

class GameClock;
class Positional;
class TileMap;
struct Tile;

namespace zorworld {

// The engine's game clock, or null without an engine.
GameClock* Clock();
// Game seconds now.
float Now();
// The turn's game step; 0 while paused.
float FrameStep();
bool Paused();
// The terrain height at (x, z); 0 without terrain.
float TerrainHeight(float x, float z);
bool HasTerrain();
// The cog of that unique name, or null.
Cog* Named(const char* name);
Positional* PositionalOf(const Cog* cog);

// A named call with its arguments on the cog; nothing without a cog.
template <class... A>
void Call(Cog* cog, const std::string& name, const A&... args) {
  if (!cog) return;
  ArgumentCursor c = ArgumentBuffer::AcquireWith(args...);
  cog->CallFunction(name, c);
}
inline void PlaySound(Cog* cog, const char* nickname) { Call(cog, "PlaySound3D", std::string(nickname)); }
inline void DamageCog(Cog* cog, int32_t source, float amount, int32_t cause) {
  Call(cog, "Damage", DamageInfo{source, amount, cause});
}

// A logged error once per distinct text.
void ReportOnce(const std::string& text);

}  // namespace zorworld
}  // namespace DREV
