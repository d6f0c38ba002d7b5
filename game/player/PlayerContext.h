#pragma once
// What the hand, the placer, the behaviours and the developer commands read of the running
// engine: the game clock, the real frame time, the input, whether the mouse points at the world
// rather than at a widget, the mouse ray cut with a level plane, and the terrain height. Each
// answers a harmless default when its module is absent (headless tests, the level not loaded).
#include <string>

#include "DREV/math/Vector3.h"

namespace DREV {

class Camera;
class DataController;
class GameClock;
class IODrev;

namespace player {

GameClock* Clock();
double GameTime();
// The game time as H:MM:SS.
std::string GameTimeString();
// The game clock's frame time; 0 while paused.
float GameDelta();
bool IsPaused();
// The real frame time in seconds (the camera flies in edit mode, when the game clock stands).
float RealDelta();
// A per-turn amount of the classic 60-turn loop, scaled to this frame: k × 60 × dt.
inline float PerTurn(float amount, float dt) { return amount * 60.0f * dt; }
// A per-turn decay factor f, scaled to this frame: f^(60 × dt).
float DecayPerTurn(float factor, float dt);

IODrev* Io();
DataController* Data();
bool IsEditMode();
bool IsCursorActive();

// No widget under the mouse, or the minimap is (the hand acts through it).
bool MouseOverWorld();
// The active camera, or null.
Camera* ActiveCamera();
// Where the ray through the mouse meets the plane y = height; false without a camera or a miss.
bool MouseOnPlane(float height, Vector3& hit);
// The terrain height at (x, z) when the level has ground, else the fallback.
float GroundHeight(float x, float z, float fallback);
bool HasGround();
// The screen size the mouse is measured in.
int ScreenWidth();
int ScreenHeight();

}  // namespace player
}  // namespace DREV
