/*
 * Gives the player code one place to reach the clock, input, camera, ground and GUI. Each call
 * looks the object up anew and keeps nothing, so parts may appear or go between calls. When one is
 * missing the answer is neutral, such as null, a time of 0 or not paused, and callers can go on
 * without it.
 */
#include "game/player/PlayerContext.h"

#include <cmath>
#include <cstdio>

#include "DREV/base/GameClock.h"
#include "DREV/base/Timer.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/math/Plane.h"
#include "DREV/math/Ray.h"
#include "game/core/DataController.h"
#include "game/core/Ground.h"
#include "graphics/GraphicsDrev.h"
#include "gui/GuiSystem.h"
#include "input/IODrev.h"

namespace DREV::player {

GameClock* Clock() {
  CoreEngine* engine = CoreEngine::Instance();
  return engine ? &engine->GetGameClock() : nullptr;
}

std::string GameTimeString() {
  double seconds = GameTime();
  // Brought into the range of int first, because converting a larger or non-finite double is
  // undefined. Then 3725 seconds reads "1:02:05".
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  if (seconds > 2.0e9) seconds = 2.0e9;
  const int s = int(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d:%02d", s / 3600, s / 60 - 60 * (s / 3600), s % 60);
  return text;
}

double GameTime() {
  GameClock* c = Clock();
  return c ? c->GameSeconds() : 0.0;
}

float GameDelta() {
  GameClock* c = Clock();
  return c ? float(c->DeltaSeconds()) : 0.0f;
}

bool IsPaused() {
  GameClock* c = Clock();
  return c && c->IsPaused();
}

float RealDelta() {
  CoreEngine* engine = CoreEngine::Instance();
  return engine ? float(engine->GetTimer().DeltaSeconds()) : 0.0f;
}

// Makes a per-turn factor independent of the frame rate: 0.9 at 1/30 second gives 0.9 squared,
// 0.81, the same as two turns at 1/60.
float DecayPerTurn(float factor, float dt) { return std::pow(factor, 60.0f * dt); }

IODrev* Io() { return IODrev::Instance(); }

DataController* Data() { return DataController::Current(); }

bool IsEditMode() {
  DataController* d = Data();
  return d && d->IsEditMode();
}

bool IsCursorActive() {
  DataController* d = Data();
  return d && d->IsCursorActive();
}

// The minimap counts as world although it is part of the GUI.
bool MouseOverWorld() {
  GuiSystem* gui = GuiSystem::Instance();
  return !gui || !gui->IsMouseOverGui() || gui->GetMouseOverName() == "MiniMapImageBox";
}

Camera* ActiveCamera() {
  GraphicsDrev* g = GraphicsDrev::Instance();
  return g ? g->GetActiveCamera() : nullptr;
}

bool MouseOnPlane(float height, Vector3& hit) {
  GraphicsDrev* g = GraphicsDrev::Instance();
  IODrev* io = Io();
  if (!g || !io || !g->GetActiveCamera()) return false;
  const MousePoint m = io->GetMousePosition();
  Ray ray;
  if (!g->GetPickRay(m.x, m.y, ray)) return false;
  // The plane is y = height, hence the negative last term. Read hit only when the answer is true.
  return IntersectRayPlane(ray, Plane{0, 1, 0, -height}, &hit);
}

bool HasGround() { return Ground::Current() != nullptr; }

float GroundHeight(float x, float z, float fallback) {
  Ground* ground = Ground::Current();
  return ground ? ground->SampleHeight(x, z) : fallback;
}

// A reported size of 0 also falls back, so callers can divide by it.
int ScreenWidth() {
  GraphicsDrev* g = GraphicsDrev::Instance();
  const int w = g ? g->GetScreenWidth() : 0;
  return w > 0 ? w : 800;
}

int ScreenHeight() {
  GraphicsDrev* g = GraphicsDrev::Instance();
  const int h = g ? g->GetScreenHeight() : 0;
  return h > 0 ? h : 600;
}

}  // namespace DREV::player
