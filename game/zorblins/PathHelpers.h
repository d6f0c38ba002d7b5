#pragma once
// The tile helpers the path behaviours and the obstacle approach share. Each needs a current
// tile map and does nothing, or answers "no", without one.
#include "DREV/math/Vector3.h"
#include "game/zorblins/BaseZorblin.h"

namespace DREV {

class Cog;
class TileComp;
class TileMap;
struct Tile;

// Squared tile distance within which a blow reaches its target: the neighbouring tiles.
constexpr int kAttackReach2 = 2;

// Blocking kinds of IsBlocked.
enum BlockKind { kNotBlocked = 0, kBlockedImpassable = 1, kBlockedWall = 2 };

// The tile under the point s tile lengths ahead along the heading.
TilePair TileAhead(const BaseZorblin& z, float s);
// The tile record, or null outside the map or without one.
Tile* TileAt(TilePair t);
// Height of a minus height of b (tiles outside the map read as tile (0, 0)).
int HeightDiff(TilePair a, TilePair b);
// The occupant standing on the tile (found at its world centre), or null.
TileComp* OccupantOf(TilePair t);
Cog* OccupantCog(TilePair t);
bool IsBlocked(BaseZorblin& z, TilePair t, int* kind = nullptr);
bool IsAttackTarget(const BaseZorblin& z, TilePair t);
bool AnyBlockedAround(BaseZorblin& z, TilePair t);
bool IsTowerCog(const Cog* cog);
bool IsWallCog(const Cog* cog);
// (A, B): the two tiles beside a step from -> to.
void FlankTiles(TilePair from, TilePair to, TilePair& a, TilePair& b);
// The tile under the tower cog's position; false without tower or map.
bool TowerTile(TilePair& out);
// The tower's centre tile (its TileComp's, else the tile under it); false without a tower.
bool TowerCentreTile(TilePair& out);
// Squared tile distance to the tower's tile; -1 without tower or map.
int TowerTileDistance(TilePair t);
int TileDistance2(TilePair a, TilePair b);
void FaceTarget(BaseZorblin& z);
void RetargetTower(BaseZorblin& z);
int WallFollowSteps(BaseZorblin& z, TilePair start, bool sense);
// World centre of the tile ((0, 0, 0) outside the map).
Vector3 TileCentre(TilePair t);

}  // namespace DREV
