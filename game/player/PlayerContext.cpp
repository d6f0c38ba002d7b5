#include "game/player/PlayerContext.h"

#include <cmath>

#include "DREV/base/GameClock.h"
#include "DREV/base/Timer.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/math/Plane.h"
#include "DREV/math/Ray.h"
#include "game/LogicDrev.h"
#include "game/core/DataController.h"
#include "game/core/Ground.h"
#include "graphics/GraphicsDrev.h"
#include "gui/GuiSystem.h"
#include "input/IODrev.h"

namespace DREV::player {

GameClock* Clock() {
  if (LogicDrev* logic = LogicDrev::Instance()) return logic->GetGameClock();
  CoreEngine* engine = CoreEngine::Instance();
  return engine ? &engine->GetGameClock() : nullptr;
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

float DecayPerTurn(float factor, float dt) { return std::pow(factor, 60.0f * dt); }

IODrev* Io() { return IODrev::Instance(); }

DataController* Data() {
  LogicDrev* logic = LogicDrev::Instance();
  return logic ? logic->GetDataController() : DataController::Current();
}

bool IsEditMode() {
  DataController* d = Data();
  return d && d->IsEditMode();
}

bool IsCursorActive() {
  DataController* d = Data();
  return d && d->IsCursorActive();
}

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
  return IntersectRayPlane(ray, Plane{0, 1, 0, -height}, &hit);
}

bool HasGround() { return Ground::Current() != nullptr; }

float GroundHeight(float x, float z, float fallback) {
  Ground* ground = Ground::Current();
  return ground ? ground->SampleHeight(x, z) : fallback;
}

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
