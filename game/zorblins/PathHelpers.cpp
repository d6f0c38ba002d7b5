/*
 * Turns tile pairs into answers for moving Zorblins: what stands there, whether it blocks or can
 * be struck, how far the tower is and how long a detour takes. Lookups go through the current
 * TileMap to the tile record, or through the tile's world centre to its occupant, and the tests
 * build on those. The blocking tests also write to the Zorblin: an impassable tile clears
 * AvoidWall, after which walls no longer block it, so the order of calls matters.
 */
#include "game/zorblins/PathHelpers.h"

#include "DREV/cog/Cog.h"
#include "DREV/cog/Positional.h"
#include "game/tiles/TileComp.h"
#include "game/tiles/TileMap.h"
#include "game/zorblins/ZorblinBehaviors.h"
#include "game/zorblins/ZorblinWorld.h"

namespace DREV {

TilePair TileAhead(const BaseZorblin& z, float s) {
  TileMap* map = TileMap::Current();
  Positional* p = z.GetPositional();
  if (!map || !p) return z.CurrentTile;
  const Vector3 h = ZorblinHeading(z);
  // The x scale serves both axes: with s = 0.5 and a scale of 10 the point lies 5 units ahead.
  const float step = s * map->WorldTileScale.x;
  return map->WorldToTile(p->Position + h * step, true, true);
}

Tile* TileAt(TilePair t) {
  TileMap* map = TileMap::Current();
  return map ? map->GetTile(t.first, t.second) : nullptr;
}

int HeightDiff(TilePair a, TilePair b) {
  const Tile* ta = TileAt(a);
  const Tile* tb = TileAt(b);
  return (ta ? ta->height : 0) - (tb ? tb->height : 0);
}

Vector3 TileCentre(TilePair t) {
  TileMap* map = TileMap::Current();
  if (!map || !map->IsInside(t.first, t.second)) return {0, 0, 0};
  return map->TileCentre(t.first, t.second);
}

TileComp* OccupantOf(TilePair t) {
  TileMap* map = TileMap::Current();
  if (!map || !map->IsInside(t.first, t.second)) return nullptr;
  return map->GetOccupantAt(map->TileCentre(t.first, t.second));
}

Cog* OccupantCog(TilePair t) {
  TileComp* c = OccupantOf(t);
  return c ? c->GetOwner() : nullptr;
}

bool IsTowerCog(const Cog* cog) {
  if (!cog) return false;
  // The cog named "Tower" is the tower whatever its components.
  return cog->GetComponent(COMP_BASETOWER) || cog == zorworld::Named("Tower");
}

bool IsWallCog(const Cog* cog) { return cog && cog->GetComponent(COMP_WALL); }

bool IsBlocked(BaseZorblin& z, TilePair t, int* kind) {
  auto answer = [kind](int k) {
    if (kind) *kind = k;
    return k != kNotBlocked;
  };
  if (!TileMap::Current()) return answer(kNotBlocked);
  const Tile* tile = TileAt(t);
  // Off the map nothing stands to walk on.
  if (!tile || !tile->passable) {
    z.AvoidWall = false;
    return answer(kBlockedImpassable);
  }
  if (z.AvoidWall && IsWallCog(OccupantCog(t))) return answer(kBlockedWall);
  return answer(kNotBlocked);
}

bool IsAttackTarget(const BaseZorblin& z, TilePair t) {
  Cog* cog = OccupantCog(t);
  if (!cog) return false;
  if (IsTowerCog(cog)) return true;
  if (IsWallCog(cog) && !z.AvoidWall) return true;
  return cog->GetComponent(COMP_COLLISIONCOMP) && cog->GetComponent(COMP_TRAPDATA);
}

// Visits all nine tiles, t included, without stopping at the first hit, so an impassable tile
// among them still clears AvoidWall.
bool AnyBlockedAround(BaseZorblin& z, TilePair t) {
  if (!TileMap::Current()) return false;
  bool any = false;
  for (int i = -1; i <= 1; ++i) {
    for (int j = -1; j <= 1; ++j) {
      const TilePair n{t.first + i, t.second + j};
      const Tile* tile = TileAt(n);
      if (!tile || !tile->passable) {
        z.AvoidWall = false;
        any = true;
      } else if (z.AvoidWall && IsWallCog(OccupantCog(n))) {
        any = true;
      }
    }
  }
  return any;
}

// Seen with +x to the right and +z upwards, a lies right of the step and b left. From (5, 5) to
// (5, 6) that gives a = (6, 5) and b = (4, 5); the diagonal to (6, 6) gives a = (6, 5) and b = (5,
// 6). Equal tiles count as a step towards +z.
void FlankTiles(TilePair from, TilePair to, TilePair& a, TilePair& b) {
  const int x = from.first, z = from.second;
  const int dx = to.first - x, dz = to.second - z;
  if (dx == 0) {
    if (dz >= 0) {
      b = {x - 1, z}, a = {x + 1, z};
    } else {
      b = {x + 1, z}, a = {x - 1, z};
    }
  } else if (dz == 0) {
    if (dx > 0) {
      b = {x, z + 1}, a = {x, z - 1};
    } else {
      b = {x, z - 1}, a = {x, z + 1};
    }
  } else if (dz <= 0 && dx > 0) {
    b = {x + 1, z}, a = {x, z - 1};
  } else if (dz <= 0) {
    b = {x, z - 1}, a = {x - 1, z};
  } else if (dx > 0) {
    b = {x, z + 1}, a = {x + 1, z};
  } else {
    b = {x - 1, z}, a = {x, z + 1};
  }
}

bool TowerTile(TilePair& out) {
  TileMap* map = TileMap::Current();
  Positional* p = zorworld::PositionalOf(zorworld::Named("Tower"));
  if (!map || !p) return false;
  out = map->WorldToTile(p->Position, true, true);
  return true;
}

bool TowerCentreTile(TilePair& out) {
  Cog* tower = zorworld::Named("Tower");
  if (!tower) return false;
  if (auto* tiles = static_cast<TileComp*>(tower->GetComponent(COMP_TILECOMP)); tiles && tiles->IsPlaced()) {
    out = tiles->GetCentreTile();
    return true;
  }
  return TowerTile(out);
}

int TileDistance2(TilePair a, TilePair b) {
  const int dx = a.first - b.first, dz = a.second - b.second;
  return dx * dx + dz * dz;
}

int TowerTileDistance(TilePair t) {
  TilePair tower;
  if (!TowerTile(tower)) return -1;
  return TileDistance2(t, tower);
}

void FaceTarget(BaseZorblin& z) {
  // Counted before the early return, so TowerSteps grows even when the Zorblin cannot be turned.
  z.TowerSteps += 2;
  Positional* p = z.GetPositional();
  if (!p || !TileMap::Current()) return;
  const Vector3 d = TileCentre(z.TargetTile) - TileCentre(z.CurrentTile);
  // Equal tiles give a zero vector, which has no direction; the old orientation then stays.
  if (d.x * d.x + d.z * d.z > 1e-8f) p->Orientation = Quat::FromDirection(d);
}

void RetargetTower(BaseZorblin& z) {
  TileMap* map = TileMap::Current();
  Positional* p = z.GetPositional();
  if (map && p) z.CurrentTile = map->WorldToTile(p->Position, true, true);
  TilePair centre;
  if (!TowerCentreTile(centre)) {
    z.SetState(kZorCelebrating);
    return;
  }
  z.TargetTile = centre;
}

namespace {

constexpr TilePair kDirections[4] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};  // +z, -z, -x, +x

// A quarter turn: sense true runs +z, +x, -z, -x and round again, false the reverse, so turning
// with !sense undoes a turn.
int TurnDirection(int d, bool sense) {
  switch (d) {
    case 0: return sense ? 3 : 2;
    case 1: return sense ? 2 : 3;
    case 2: return sense ? 0 : 1;
    default: return sense ? 1 : 0;
  }
}

bool IsFree(BaseZorblin& z, TilePair t) {
  const Tile* tile = TileAt(t);
  if (!tile || !tile->passable) {
    z.AvoidWall = false;
    return false;
  }
  return !(z.AvoidWall && IsWallCog(OccupantCog(t)));
}

}  // namespace

// Counts steps round an obstacle until a tile is nearer the tower than start. With the tower at
// (5, 0), start (5, 5) blocked and the Zorblin at (5, 6), sense true walks (4, 6), (4, 5), (4, 4);
// the last has squared distance 17 against 25, so the result is 3. Zero means already nearer, or
// not nearer within 20 steps.
int WallFollowSteps(BaseZorblin& z, TilePair start, bool sense) {
  if (!TileMap::Current()) return 0;
  TilePair p = z.CurrentTile;
  const int base = TowerTileDistance(start);
  int dir;
  if (start.first == p.first) {
    dir = start.second <= p.second ? 1 : 0;
  } else {
    dir = start.first >= p.first ? 3 : 2;
  }
  for (int count = 0; count < 20; ++count) {
    if (TowerTileDistance(p) < base) return count;
    int turns = 0;
    while (!IsFree(z, {p.first + kDirections[dir].first, p.second + kDirections[dir].second})) {
      dir = TurnDirection(dir, sense);
      // Four turns try every direction. A second round can still succeed, because the first may
      // have cleared AvoidWall and so opened the walls.
      if (++turns > 8) return 21;
    }
    p = {p.first + kDirections[dir].first, p.second + kDirections[dir].second};
    // Trying the obstacle's side again after each step keeps the walk along its edge.
    const int back = TurnDirection(dir, !sense);
    if (IsFree(z, {p.first + kDirections[back].first, p.second + kDirections[back].second})) dir = back;
  }
  return 0;
}

}  // namespace DREV
