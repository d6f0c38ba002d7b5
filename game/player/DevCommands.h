#pragma once
// The developer commands for building and testing levels: drop a tower, a trap or a bomb
// anywhere, set the money, move the camera, save a cog, convert a folder of cog files to the
// binary form, switch edit mode, ask a trap's cost, spawn under the hand, win or lose at once.
#include <string>

#include "DREV/math/Vector3.h"

namespace DREV {

// The tower from "Data/BaseTower.xml" on the free 4 x 4 tiles nearest the point.
bool AttemptTowerDrop(Vector3 position);
// A cog of the archetype "bomb" at the point; nothing charged.
void DropBomb(Vector3 position);
void Money();
void SetCameraPosition(float x, float y, float z);
void SaveObject(std::string cogName, std::string fileName);
// Every XML cog file of a folder written as a binary cog file of the same name; both folders
// must lie inside the data folder.
void ConvertFolder(std::string source, std::string destination);
void Edit(bool on);
// The trap's cost; an unknown trap is reported and answers 0.
int GetTrapCost(std::string trapName);
void Spawn(std::string name);
void Win();
void Lose();

// Adds the commands to the console, in their order.
void RegisterDeveloperCommands();

}  // namespace DREV
