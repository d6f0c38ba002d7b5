#pragma once
// The mapped update function "SimpleWASDMove": moves its cog one world unit a call with W/S
// along the cog's forward axis and A/D sideways.
namespace DREV {

class Cog;

// Does nothing while the console line is open, without an IO drev or without a Positional.
void SimpleWASDMove(Cog* cog);

}  // namespace DREV
