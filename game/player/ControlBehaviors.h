#pragma once
// The control behaviours: free functions of one cog that compositions run once a turn through
// their update list or bind under a mapped name. Cameras, mouse look, a simple hand, attraction,
// drifting mist, tile editing, trap keys and debug read-outs. State shared by every cog that
// runs a behaviour is program-wide. Per-turn pushes scale with the frame time; at 60 frames a
// second they are the classic per-turn amounts.
#include "DREV/math/Vector3.h"

namespace DREV {

class Cog;

void RotateWithMouse(Cog& cog);
void MouseFPS(Cog& cog);
void WASDMove(Cog& cog);
void GameCameraRotate(Cog& cog);
void GameCameraMove(Cog& cog);
void GameCameraZoom(Cog& cog);
void MouseGrabZorblin(Cog& cog);
void AttractRegion(Cog& cog);
void SmoothMistMotion(Cog& cog);
void FollowCursor(Cog& cog);
void MouseProjectPosition(Cog& cog);
void OutputCogPosition(Cog& cog);
void CursorTileEdit(Cog& cog);
void Gunify(Cog& cog);
void TrapDrop(Cog& cog);
void DisplayQuadTreeNode(Cog& cog);
void OutputPlayerStats(Cog& cog);

// The program-wide values, back to their start (tests, and a new run of the engine).
void ResetControlBehaviorState();
// Whether GameCameraRotate is dragging now.
bool IsCameraRotating();

}  // namespace DREV
