/*
 * Gives trap code a thin, null-tolerant layer over the engine's clocks, random numbers, cogs,
 * script calls and beams. With no engine the times read 0 and the game counts as running. The
 * spawning functions share one allocation step that reports a failure, and they differ in what
 * happens before the cog is initialised. ThrowPieces builds on Spawn and then sets each piece's
 * place and motion itself.
 */
#include "game/traps/TrapSupport.h"

#include <cmath>

#include "DREV/base/GameClock.h"
#include "DREV/base/Log.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/math/Quat.h"
#include "DREV/math/Random.h"
#include "DREV/script/ScriptSystem.h"
#include "graphics/GraphicsDrev.h"
#include "platform/sys/Random.h"

namespace DREV::traps {

namespace {

void ReportMissing(const std::string& name) {
  Log("Traps: nothing can be made of \"" + name + "\"; skipped", LOG_ERROR);
}

}  // namespace

double Now() {
  CoreEngine* e = CoreEngine::Instance();
  return e ? e->GetGameClock().GameSeconds() : 0.0;
}

float FrameStep() {
  CoreEngine* e = CoreEngine::Instance();
  return e ? float(e->GetGameClock().DeltaSeconds()) : 0.0f;
}

float RealFrameTime() {
  CoreEngine* e = CoreEngine::Instance();
  return e ? float(e->GetTimer().DeltaSeconds()) : 0.0f;
}

// With no engine this is false, so callers see a running game whose steps are 0.
bool Paused() {
  CoreEngine* e = CoreEngine::Instance();
  return e && e->GetGameClock().IsPaused();
}

int RandomInt() { return plat::Random15(); }
// Both ends can come up: a draw of 0 gives 0 and a draw of kRandMax gives exactly 1, so an index
// scaled from this can land one past the last.
float RandomFraction() { return float(plat::Random15()) / float(plat::kRandMax); }
float Pi() { return 2.0f * std::asin(1.0f); }

Cog* SpawnAllocated(const std::string& name) {
  Cog* cog = CogManager::Instance().Allocate(name);
  if (!cog) ReportMissing(name);
  return cog;
}

Cog* Spawn(const std::string& name) {
  Cog* cog = SpawnAllocated(name);
  if (cog) cog->Init();
  return cog;
}

// The position is set before Init, so whatever Init runs already finds the cog at its place. A cog
// without a Positional is still initialised and returned, and the position is then ignored.
Cog* SpawnAt(const std::string& name, const Vector3& position) {
  Cog* cog = SpawnAllocated(name);
  if (!cog) return nullptr;
  if (auto* pos = Get<Positional>(cog, COMP_POSITIONAL)) {
    pos->Position = position;
    pos->UpdateTree();
  }
  cog->Init();
  return cog;
}

void PlaySound(Cog& cog, const std::string& nickname) {
  ArgumentCursor args = ArgumentBuffer::AcquireWith(nickname);
  cog.CallFunction("PlaySound3D", args);
}

void StopSound(Cog& cog, const std::string& nickname) {
  ArgumentCursor args = ArgumentBuffer::AcquireWith(nickname);
  cog.CallFunction("StopSound", args);
}

void ShowPopup(const std::string& text, const Color& color) {
  ScriptSystem& lua = ScriptSystem::Instance();
  ArgumentCursor timing = ArgumentBuffer::AcquireWith(0.1, int32_t(1), 0.25);
  lua.CallFunction("SetTextPopupTiming", timing);
  ArgumentCursor popup = ArgumentBuffer::AcquireWith(text, color);
  lua.CallFunction("ColorTextPopup", popup);
}

Component* GetComponent(const Cog* cog, uint32_t compID) { return cog ? cog->GetComponent(compID) : nullptr; }

// The list belongs to the graphics drev, so callers must not delete it.
BeamList* Beams() {
  GraphicsDrev* g = GraphicsDrev::Instance();
  return g ? &g->GetBeams() : nullptr;
}

void ThrowPieces(const std::string& archetype, const Vector3& from, int n, float speed, void (*shape)(Cog&)) {
  for (int i = 0; i < n; ++i) {
    Cog* piece = Spawn(archetype);
    if (!piece) return;  // reported once; the rest would fail the same way
    // Shape runs after Init but before placement, so anything it does to the piece's position,
    // turn or velocity is overwritten below.
    if (shape) shape(*piece);
    auto* pos = Get<Positional>(piece, COMP_POSITIONAL);
    // A piece that cannot be placed stays in the world and still counts towards n.
    if (!pos) continue;
    Vector3 v = RandDirectionInCone({0, 1, 0}, 0.78f);
    pos->Velocity = v;
    pos->Orientation = Quat::FromDirection(RandUnitVector());
    const Vector3 at = from + v;
    pos->SetPosition(at.x, at.y, at.z);
    // The same direction serves as offset and as heading, so a piece moves straight away from the
    // point; its orientation was drawn separately.
    pos->Velocity = v * speed;
  }
}

}  // namespace DREV::traps
