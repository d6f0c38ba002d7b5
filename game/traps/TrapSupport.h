#pragma once
// What every trap piece needs from the engine: the game clock, the engine's random numbers,
// making cogs by name without the assertion a missing name raises, sounds and script pop-ups,
// components found on a cog, and the beams list.
#include <cstdint>
#include <string>

#include "DREV/math/Color.h"
#include "DREV/math/Vector3.h"

namespace DREV {

class BeamList;
class Cog;
class Component;

namespace traps {

// Game seconds now, and the game clock's step of this turn (0 while paused).
double Now();
float FrameStep();
// Real seconds of this frame.
float RealFrameTime();
bool Paused();
// A random integer 0..32767 and that divided by 32767.
int RandomInt();
float RandomFraction();
// pi as 2 asin(1).
float Pi();

// A cog of the name made and initialised (at the point, when given); a name that makes nothing
// is reported and gives null.
Cog* Spawn(const std::string& name);
Cog* SpawnAt(const std::string& name, const Vector3& position);
// Made but not initialised; reported the same way.
Cog* SpawnAllocated(const std::string& name);

// The named calls on a cog.
void PlaySound(Cog& cog, const std::string& nickname);
void StopSound(Cog& cog, const std::string& nickname);
// "SetTextPopupTiming" (0.1, 1, 0.25), then "ColorTextPopup" with the text and colour.
void ShowPopup(const std::string& text, const Color& color);

// The component of that number on the cog, cast; null when the cog or component is missing.
template <class T>
T* Get(const Cog* cog, uint32_t compID);
Component* GetComponent(const Cog* cog, uint32_t compID);

// The graphics drev's beams, or null.
BeamList* Beams();

// Throws n pieces of the archetype up from the point: each in a random direction of the upward
// cone of spread 0.78, turned randomly, placed one direction's length away, then sent at speed.
// Each piece made is handed to shape (may be null) before it flies.
void ThrowPieces(const std::string& archetype, const Vector3& from, int n, float speed,
                 void (*shape)(Cog& piece) = nullptr);

template <class T>
T* Get(const Cog* cog, uint32_t compID) {
  return static_cast<T*>(GetComponent(cog, compID));
}

}  // namespace traps
}  // namespace DREV
