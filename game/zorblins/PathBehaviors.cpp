/*
 * Picks, step by step, the tile a Zorblin aims at and the state it goes into. A step looks at the
 * tile ahead, Evaluate turns that tile into a result, Expand checks the two tiles beside it while
 * the way is free, and ChooseGoal may set a new target on a tile change. The result is then
 * compared with State and set as the state, so the kPath results must keep the same numbers as the
 * states. ApproachTowerStep is a small machine of its own, driven by SubStep, which ends in the
 * deciding state. The path objects are shared by all Zorblins of a key, so whatever belongs to one
 * Zorblin is kept in its BaseZorblin.
 */
#include "game/zorblins/PathBehaviors.h"

#include <algorithm>
#include <set>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/Random.h"
#include "game/core/BehaviorRegistry.h"
#include "game/tiles/TileComp.h"
#include "game/tiles/TileMap.h"
#include "game/zorblins/PathHelpers.h"
#include "game/zorblins/Squads.h"
#include "game/zorblins/ZorblinBehaviors.h"
#include "game/zorblins/ZorblinWorld.h"
#include "physics/RegionComp.h"

namespace DREV {

namespace {
constexpr int kRetargetDistance2 = 25;
constexpr int kGiveUpSteps = 30;
constexpr int kMaxApproachTurns = 5;
constexpr float kAuraSeconds = 1.0f;
constexpr int kMinerScan = 3;
// Squared world units, compared with dx * dx + dz * dz: the reach is about 7.07 units.
constexpr float kSpikerReach2 = 50.0f;

// A position without a tile counts as height 0, like flat ground.
int TileHeight(TilePair t) {
  const Tile* tile = TileAt(t);
  return tile ? tile->height : 0;
}

bool HasOccupant(TilePair t) { return OccupantOf(t) != nullptr; }

// The amount is minus the hit points left, so a Zorblin with 4 left passes -4. The owner must
// exist.
void Suicide(BaseZorblin& z) { zorworld::DamageCog(z.Owner(), int32_t(z.Owner()->GetID()), -z.CurHP, kDamageSuicide); }

// The cogs inside the Zorblin's own region that are Zorblins.
template <class F>
void ForZorblinsInRegion(BaseZorblin& z, F f) {
  auto* region = z.Owner() ? static_cast<RegionComp*>(z.Owner()->GetComponent(COMP_REGIONCOMP)) : nullptr;
  if (!region) return;
  // Copy: what f does may change the region's set.
  const std::set<uint32_t> inside = region->GetInside();
  CogManager& cogs = CogManager::Instance();
  // Each ID is resolved only at its turn, so a cog that f removed earlier in the loop is not
  // reached through an old pointer.
  for (uint32_t id : inside) {
    if (BaseZorblin* other = ZorblinOf(cogs.AccessCog(id))) f(*other);
  }
}
}  // namespace

void ChangeStateKeepingTarget(BaseZorblin& z, int state) {
  const TilePair keep = z.TargetTile;
  z.SetState(state);
  z.TargetTile = keep;
}

// Can run on every step: while the Zorblin stays on the tile it is counted on, nothing changes.
void SyncTileCount(BaseZorblin& z) {
  if (!TileMap::Current()) return;
  if (z.State == kZorHeld || z.State == kZorAirborne || z.State == kZorDropping) return;
  if (z.ZorID == kZorStacker && z.State == kZorSpecial) return;  // it counts as height instead
  if (!z.IsCountedOn(z.CurrentTile)) z.CountOnTile(z.CurrentTile);
}

void HeldOrAirborneStep(BaseZorblin& z) {
  // Only off the ground: a push while held would throw it out of the hand, and one after the
  // landing would keep it sliding so that it never rights itself.
  if (z.Climbing && z.State == kZorAirborne && zorworld::Now() - z.LastGroundTime > kGroundContactSeconds) {
    ZorblinJump(z, ZorblinHeading(z), 0.15f, 0, 0);
  }
  if (z.IsLeader()) {
    ReleaseFollowers(*z.CurrentSquad);
  } else if (z.IsFollower()) {
    RemoveMember(*z.CurrentSquad, z);
  }
}

// Approach is tested first, so evaluation never ends that state by itself. TargetTile changes only
// for an attack. An occupied tile of height 2 is attacked from height 0, but from height 1 the
// difference is only 1 and the answer is walk.
void BasePathBehavior::BaseEvaluate(BaseZorblin& z, TilePair t, int& result) {
  if (z.State == kZorApproaching || IsBlocked(z, t)) {
    result = kPathApproach;
  } else if (HasOccupant(t) && HeightDiff(t, z.CurrentTile) > 1) {
    result = kPathAttack;
    z.TargetTile = t;
  } else {
    result = kPathWalk;
  }
}

void BasePathBehavior::Evaluate(BaseZorblin& z, int x, int zt, int& result) { BaseEvaluate(z, {x, zt}, result); }

// Checks the two tiles beside the one looked at. From (4,4) looking at (5,4) they are (5,3) and
// (5,5); looking diagonally at (5,5) they are (5,4) and (4,5). The second is evaluated only while
// the first still answers walk, so the first obstacle decides.
void BasePathBehavior::Expand(BaseZorblin& z, int x, int zt, int& result) {
  const int dx = x - z.CurrentTile.first, dz = zt - z.CurrentTile.second;
  TilePair s1, s2;
  if (dx == 0) {
    s1 = {x - 1, zt}, s2 = {x + 1, zt};
  } else if (dz == 0) {
    s1 = {x, zt - 1}, s2 = {x, zt + 1};
  } else {
    s1 = {x, z.CurrentTile.second}, s2 = {z.CurrentTile.first, zt};
  }
  if (result == kPathWalk) Evaluate(z, s1.first, s1.second, result);
  if (result == kPathWalk) Evaluate(z, s2.first, s2.second, result);
}

void BasePathBehavior::Step(BaseZorblin& z) {
  if (z.State == kZorHeld || z.State == kZorAirborne) {
    HeldOrAirborneStep(z);
    return;
  }
  if (!TileMap::Current()) return;
  if (const Tile* here = TileAt(z.CurrentTile); here && !here->passable) {
    Suicide(z);
    return;
  }
  if (!zorworld::Named("Tower")) {
    if (z.State != kZorCelebrating) z.SetState(kZorCelebrating);
    return;
  }
  // Counted where it stands before it looks ahead, so it never sees its own count behind it.
  SyncTileCount(z);
  const TilePair a1 = TileAhead(z, 1.0f);
  // Another Zorblin on the tile ahead is climbed over. The Zorblin's own tile is left out, as its
  // own count would trigger this.
  if (const Tile* ahead = TileAt(a1); a1 != z.CurrentTile && ahead && ahead->zorblinCount > 0 && ahead->height != 1) {
    if (z.State == kZorApproaching) z.TowerSteps = kGiveUpSteps;
    z.HighClimb = false;
    z.SetState(kZorClimbing);
    return;
  }
  // While attacking it keeps judging the tile under attack, even if its heading has moved off it.
  const TilePair ref = z.State == kZorAttacking ? z.TargetTile : a1;
  // The look for a step up reaches 0.65 instead of 1.0, so the climb starts closer to the edge.
  // From a tile of height 1 it keeps the full 1.0.
  const TilePair a2 = TileAhead(z, TileHeight(z.CurrentTile) == 1 ? 1.0f : 0.65f);
  if (HeightDiff(a2, z.CurrentTile) == 1 && z.State != kZorSpecial) {
    z.HighClimb = true;
    z.SetState(kZorClimbing);
    return;
  }
  // A tall tile whose occupant has gone is levelled, or its old height would spoil the height
  // differences measured from here.
  if (Tile* here = TileAt(z.CurrentTile); here && !here->occupant && here->height > 1) here->height = 0;
  // Must be read before LastTile is overwritten below, since the step count and ChooseGoal both
  // depend on it.
  const bool moved = z.LastTile != z.CurrentTile;
  int result = kPathWalk;
  Evaluate(z, ref.first, ref.second, result);
  if (moved && z.State == kZorApproaching) ++z.TowerSteps;
  z.LastTile = z.CurrentTile;
  if (result == kPathApproach) {
    if (z.State != kZorApproaching) z.SetState(kZorApproaching);
    return;
  }
  if (result == kPathWalk) {
    // The side tiles get a result of their own, because their Evaluate may also overwrite
    // TargetTile. A special answer from the side, or any answer while standing at height 1, is
    // dropped and the saved target put back.
    int r = kPathWalk;
    const TilePair saved = z.TargetTile;
    Expand(z, ref.first, ref.second, r);
    if (r == kPathSpecial || TileHeight(z.CurrentTile) == 1) {
      z.TargetTile = saved;
    } else {
      result = r;
    }
  }
  if (moved) ChooseGoal(z, result);
  if (result != z.State) ChangeStateKeepingTarget(z, result);
  // A walk needs a target other than its own tile. A target 5 tiles off in a straight line gives
  // 25 and is kept; 5 by 1 gives 26 and is replaced.
  if (result == kPathWalk &&
      (z.TargetTile == z.CurrentTile || TileDistance2(z.TargetTile, z.CurrentTile) > kRetargetDistance2)) {
    RetargetTower(z);
  }
}

// Only the four moving or fighting states are turned back to deciding; held, airborne, dropping,
// special and celebrating run on undisturbed.
void StandStillPath::Step(BaseZorblin& z) {
  SyncTileCount(z);
  if (z.State == kZorWalking || z.State == kZorAttacking || z.State == kZorClimbing || z.State == kZorApproaching) {
    z.SetState(kZorDeciding);
  }
}

// Digging, once begun, is kept by every evaluation. The tower is attacked at any height
// difference. Other occupants are dug under only from height 0, while a tile that is absent or
// impassable is dug under from any height.
void DrillerPath::Evaluate(BaseZorblin& z, int x, int zt, int& result) {
  const TilePair t{x, zt};
  if (z.State == kZorSpecial) {
    result = kPathSpecial;
    return;
  }
  Cog* occupant = OccupantCog(t);
  if (occupant && IsTowerCog(occupant)) {
    result = kPathAttack;
    z.TargetTile = t;
    return;
  }
  const Tile* tile = TileAt(t);
  if ((occupant && TileHeight(z.CurrentTile) == 0) || !tile || !tile->passable) {
    z.TargetTile = t;
    z.DetourTile = t;
    FaceTarget(z);
    result = kPathSpecial;
    return;
  }
  result = kPathWalk;
}

void DrillerPath::Step(BaseZorblin& z) {
  if (z.State == kZorHeld || z.State == kZorAirborne) {
    HeldOrAirborneStep(z);
    return;
  }
  TileMap* map = TileMap::Current();
  if (!map) return;
  // Impassable ground kills only while it is not digging, since the tunnel leads under such tiles.
  if (const Tile* here = TileAt(z.CurrentTile); here && !here->passable && z.State != kZorSpecial) {
    Suicide(z);
    return;
  }
  if (!zorworld::Named("Tower")) {
    if (z.State != kZorCelebrating) z.SetState(kZorCelebrating);
    return;
  }
  const TilePair a1 = TileAhead(z, 1.0f);
  const TilePair ref = z.State == kZorAttacking ? z.TargetTile : a1;
  if (HeightDiff(ref, z.CurrentTile) == 1 && z.State != kZorSpecial) {
    z.HighClimb = true;
    z.SetState(kZorClimbing);
    return;
  }
  if (Tile* here = TileAt(z.CurrentTile); here && !here->occupant && here->height > 1) here->height = 0;
  const bool moved = z.LastTile != z.CurrentTile;
  int result = kPathWalk;
  Evaluate(z, ref.first, ref.second, result);
  if (result == kPathWalk) {
    int r = kPathWalk;
    const TilePair saved = z.TargetTile;
    Expand(z, ref.first, ref.second, r);
    if (r == kPathSpecial) {
      z.TargetTile = saved;
    } else {
      result = r;
    }
  }
  if (moved) {
    ChooseGoal(z, result);
    z.LastTile = z.CurrentTile;
  }
  // Nothing to change: it is already in that state with a target elsewhere, or still digging.
  if ((result == z.State && z.TargetTile != z.CurrentTile) || (result == kPathSpecial && z.State == kZorSpecial))
    return;
  if (result == kPathWalk) {
    // The tile is read again from the position, so the walk starts from where the Zorblin really
    // is and the target test below compares with that tile.
    if (Positional* p = z.GetPositional()) z.CurrentTile = map->WorldToTile(p->Position, true, true);
    TilePair centre;
    if (!TowerCentreTile(centre)) {
      z.SetState(kZorSpecial);
      return;
    }
    z.LastTile = z.CurrentTile;
    if (z.TargetTile == z.CurrentTile) z.TargetTile = centre;
  }
  ChangeStateKeepingTarget(z, result);
}

// For an occupant more than 1 higher, the tower means attack, one without a collision component
// means walk, and any other means special. TargetTile is set in all three cases.
void PsychicPath::Evaluate(BaseZorblin& z, int x, int zt, int& result) {
  const TilePair t{x, zt};
  Cog* occupant = OccupantCog(t);
  if (z.State != kZorApproaching && !IsBlocked(z, t) && occupant && HeightDiff(t, z.CurrentTile) > 1) {
    z.TargetTile = t;
    if (IsTowerCog(occupant)) {
      result = kPathAttack;
    } else if (!occupant->GetComponent(COMP_COLLISIONCOMP)) {
      result = kPathWalk;
    } else {
      result = kPathSpecial;
    }
    return;
  }
  BaseEvaluate(z, t, result);
}

void BomberPath::Evaluate(BaseZorblin& z, int x, int zt, int& result) {
  if (z.State == kZorSpecial) {
    result = kPathSpecial;
    return;
  }
  BaseEvaluate(z, {x, zt}, result);
}

// A rise of exactly 2 becomes special, replacing the attack or approach that the base evaluation
// gave. A rise of 3 or more stays an attack.
void NinjaPath::Evaluate(BaseZorblin& z, int x, int zt, int& result) {
  const TilePair t{x, zt};
  if (z.State == kZorSpecial) {
    result = kPathSpecial;
    return;
  }
  BaseEvaluate(z, t, result);
  if (z.State != kZorApproaching && HasOccupant(t) && HeightDiff(t, z.CurrentTile) == 2) {
    result = kPathSpecial;
    z.TargetTile = t;
  }
}

// The hand's nearness comes before everything else, even a running approach, and stops the Zorblin
// on the spot. Height is left out of the distance.
void SpikerPath::Evaluate(BaseZorblin& z, int x, int zt, int& result) {
  Positional* hand = zorworld::PositionalOf(zorworld::Named("Cursor"));
  Positional* p = z.GetPositional();
  if (hand && p) {
    const float dx = hand->Position.x - p->Position.x, dz = hand->Position.z - p->Position.z;
    if (dx * dx + dz * dz < kSpikerReach2) {
      p->Velocity = {0, 0, 0};
      result = kPathSpecial;
      return;
    }
  }
  BaseEvaluate(z, {x, zt}, result);
}

// Special lasts only while the tile looked at is occupied and not blocked, as those tests come
// first. After that a rise of 2 means special and 3 or more means attack.
void StackerPath::Evaluate(BaseZorblin& z, int x, int zt, int& result) {
  const TilePair t{x, zt};
  if (z.State == kZorApproaching || IsBlocked(z, t)) {
    result = kPathApproach;
    return;
  }
  if (!HasOccupant(t)) {
    result = kPathWalk;
    return;
  }
  if (z.State == kZorSpecial) {
    result = kPathSpecial;
    return;
  }
  const int rise = HeightDiff(t, z.CurrentTile);
  if (rise == 2) {
    result = kPathSpecial;
    z.TargetTile = t;
    // A diagonal tile is not used directly: the target becomes an occupied flank tile, b before a.
    // With neither occupied it walks to a.
    if (t.first != z.CurrentTile.first && t.second != z.CurrentTile.second) {
      TilePair a, b;
      FlankTiles(z.CurrentTile, t, a, b);
      if (HasOccupant(b)) {
        z.TargetTile = b;
      } else {
        z.TargetTile = a;
        if (!HasOccupant(a)) result = kPathWalk;
      }
    }
  } else if (rise >= 3) {
    result = kPathAttack;
    z.TargetTile = t;
  } else {
    result = kPathWalk;
  }
}

// Recruits on a tile change and leaves result and target alone. The size is tested again for each
// candidate because AddFollower fills the squad during the loop.
void SquadPath::ChooseGoal(BaseZorblin& z, int&) {
  if (z.State != kZorWalking || !z.IsLeader()) return;
  SquadRecord* squad = z.CurrentSquad;
  ForZorblinsInRegion(z, [&](BaseZorblin& other) {
    if (&other == &z || other.CurrentSquad || squad->Followers.size() >= kMaxFollowers) return;
    AddFollower(*squad, other);
  });
}

// The aura is given even when the base step returned early, for example while held.
void SquadPath::Step(BaseZorblin& z) {
  BasePathBehavior::Step(z);
  // Its neighbours, not itself: the aura it gave itself would never run out.
  ForZorblinsInRegion(z, [&z](BaseZorblin& other) {
    if (&other != &z) other.TakeAura(kAuraSeconds);
  });
}

// Scans the 7 by 7 tiles around it for occupants at least 2 higher. The tower ends the scan at
// once, however near another object is; otherwise the nearest wins, and the first found on a tie.
// The start value 99.9 lies above the largest possible distance, 9 + 9 = 18 at a corner. With
// nothing found the old target stays.
void MinerPath::ChooseGoal(BaseZorblin& z, int&) {
  if (z.State == kZorAttacking) return;
  z.ScanRadius = kMinerScan;
  float best = 99.9f;
  const TilePair c = z.CurrentTile;
  for (int x = c.first - z.ScanRadius; x <= c.first + z.ScanRadius; ++x) {
    for (int zt = c.second - z.ScanRadius; zt <= c.second + z.ScanRadius; ++zt) {
      const TilePair t{x, zt};
      Cog* occupant = OccupantCog(t);
      if (!occupant || HeightDiff(t, c) < 2) continue;
      if (IsTowerCog(occupant)) {
        z.TargetTile = t;
        return;
      }
      const float d = float(TileDistance2(t, c));
      if (TileHeight(t) != 0 && d < best) {
        z.TargetTile = t;
        best = d;
      }
    }
  }
}

void WanderPath::Step(BaseZorblin& z) {
  if (z.State == kZorHeld || z.State == kZorAirborne) {
    HeldOrAirborneStep(z);
    return;
  }
  SyncTileCount(z);
  // A new neighbour is picked only when deciding or once the target tile is reached.
  if (z.State != kZorDeciding && z.TargetTile != z.CurrentTile) return;
  TileMap* map = TileMap::Current();
  if (!zorworld::Named("Level") || !map) {
    z.SetState(kZorSpecial);
    return;
  }
  // Holds the different picks, so a repeated random number does not use up a try. When all
  // directions have failed, the Zorblin goes into the special state.
  std::set<int> tried;
  while (tried.size() < kNeighbourOffsets.size()) {
    const int pick = RandInt(0, 3);
    tried.insert(pick);
    const TilePair candidate{z.CurrentTile.first + kNeighbourOffsets[size_t(pick)].first,
                             z.CurrentTile.second + kNeighbourOffsets[size_t(pick)].second};
    if (map->IsAreaFree(candidate.first, candidate.second, 1, 1)) {
      z.LastTile = z.CurrentTile;
      z.TargetTile = candidate;
      ChangeStateKeepingTarget(z, kZorWalking);
      return;
    }
    if (mAttacks && HasOccupant(candidate)) {
      z.TargetTile = candidate;
      z.LastTile = z.CurrentTile;
      ChangeStateKeepingTarget(z, kZorAttacking);
      return;
    }
  }
  z.SetState(kZorSpecial);
}

// SubStep 1 sets up the edge following and falls through into 2, which moves along the edge over
// many calls. SubStep 3 hands back to deciding on the following call. Without a tower tile it goes
// back to deciding at once.
void ApproachTowerStep(BaseZorblin& z) {
  if (!TileMap::Current()) return;
  TilePair tt;
  if (!TowerTile(tt)) {
    z.SetState(kZorDeciding);
    return;
  }
  Positional* p = z.GetPositional();
  if (!p) return;
  const TilePair zt = TileMap::Current()->WorldToTile(p->Position, true, true);
  const int dist2 = TileDistance2(zt, tt);
  TilePair a = TileAhead(z, 1.0f), fa, fb;
  FlankTiles(z.CurrentTile, a, fa, fb);
  auto recompute = [&] {
    a = TileAhead(z, 1.0f);
    FlankTiles(z.CurrentTile, a, fa, fb);
  };
  if (z.SubStep == 0) z.SubStep = 1;
  if (z.SubStep == 1) {
    // It stops where it saw the obstacle: the walk would carry it on onto the blocked tile.
    p->Velocity = {0, 0, 0};
    // With the tile straight ahead free, the obstacle must be sought at a flank. Turning to it
    // makes the choice of direction below start from the obstacle.
    if (!IsBlocked(z, a)) {
      z.TargetTile = IsBlocked(z, fb) ? fb : fa;
      FaceTarget(z);
      recompute();
    }
    // The distance at the start is the mark to beat: the edge is left for the tower only from a
    // tile nearer than this one.
    z.TowerDistance = dist2;
    z.TargetTile = z.LastTile = z.DetourTile = z.CurrentTile;
    z.SubStep = 2;
    // Compares the steps counted for both ways round; equal counts set TurnRight.
    z.TurnRight = WallFollowSteps(z, a, false) <= WallFollowSteps(z, a, true);
  }
  if (z.SubStep == 2) {
    // BasePathBehavior::Step counts the tile changes made while approaching. At 31 the avoidance
    // of walls and traps is switched off, so a long way round does not go on forever on their
    // account.
    if (z.TowerSteps > kGiveUpSteps) {
      z.AvoidTrap = false;
      z.AvoidWall = false;
    }
    if (IsAttackTarget(z, z.TargetTile)) {
      z.SubStep = 0;
      ChangeStateKeepingTarget(z, kZorAttacking);
      return;
    }
    if (!AnyBlockedAround(z, z.CurrentTile)) {
      z.SubStep = 3;
      return;
    }
    if (z.TargetTile != z.CurrentTile) {
      if (z.KindBehavior) z.KindBehavior->Walk(z);
      const Vector3 d = TileCentre(z.TargetTile) - p->Position;
      // At the tile's centre the direction has no length and could not be normalized.
      if (d.x * d.x + d.z * d.z > 1e-8f) {
        p->Orientation = Quat::FromDirection(d);
        // Along the edge it keeps no sideways speed: the steering turns slowly, and a drift
        // would carry it onto the obstacle's tiles.
        Vector3 along{d.x, 0, d.z};
        along.Normalize();
        // Only the part of the velocity along the way is kept. With (3, 0, 4) and a way along x it
        // becomes (3, 0, 0); a backward drift becomes 0. The vertical speed is left as it is.
        const float forward = std::max(0.0f, p->Velocity.x * along.x + p->Velocity.z * along.z);
        p->Velocity = {along.x * forward, p->Velocity.y, along.z * forward};
      }
      TilePair sa, sb;
      FlankTiles(z.CurrentTile, z.TargetTile, sa, sb);
      for (TilePair flank : {sa, sb}) {
        if (IsTowerCog(OccupantCog(flank))) {
          // The blow goes to the tower beside the step.
          z.TargetTile = flank;
          z.SubStep = 0;
          ChangeStateKeepingTarget(z, kZorAttacking);
          return;
        }
      }
      // Still on its way to a free tile. The code below runs only on arrival or when the target
      // has become blocked.
      if (!IsBlocked(z, z.TargetTile)) return;
    }
    // The edge being followed lies on the side opposite to the turn: fb when turning right, fa
    // otherwise.
    const bool side = IsBlocked(z, z.TurnRight ? fb : fa);
    if (dist2 < z.TowerDistance && !side) {
      Vector3 d = TileCentre(z.TargetTile) - p->Position;
      d.y = 0;
      if (d.Length() > 1e-6f) d.Normalize();
      const TilePair toward =
          TileMap::Current()->WorldToTile(p->Position + d * TileMap::Current()->WorldTileScale.x, true, true);
      if (!IsBlocked(z, toward)) {
        z.SubStep = 3;
        return;
      }
    }
    if (IsBlocked(z, a)) {
      // Each turn changes the heading, so the tile ahead and its flanks are worked out again. It
      // stops at the first free tile ahead; after five failed turns it goes back to deciding with
      // avoidance off.
      for (int turn = 0; turn < kMaxApproachTurns; ++turn) {
        z.TargetTile = z.TurnRight ? fa : fb;
        FaceTarget(z);
        recompute();
        if (!IsBlocked(z, a)) return;
      }
      z.SetState(kZorDeciding);
      z.AvoidTrap = false;
      z.AvoidWall = false;
      z.TowerSteps = kGiveUpSteps;
      return;
    }
    // With the obstacle still beside it, it goes straight on. Once that side is free, it turns
    // into it and so rounds the corner.
    z.TargetTile = side ? a : (z.TurnRight ? fb : fa);
    return;
  }
  if (z.SubStep == 3) {
    // Cleared so that the next approach begins with the setup again.
    z.SubStep = 0;
    z.SetState(kZorDeciding);
  }
}

// The instances are static because the registry is handed their addresses. The place in byKey is
// the path key, so the order must not change, and each key in kPathBehaviorKeys must lie between 0
// and 12. Key 3 has the base behaviour in an instance of its own.
void RegisterPathInstances(BehaviorRegistry& registry) {
  static BasePathBehavior base;
  static StandStillPath still;
  static DrillerPath driller;
  static PsychicPath psychic;
  static BomberPath bomber;
  static SquadPath squad;
  static NinjaPath ninja;
  static MinerPath miner;
  static SpikerPath spiker;
  static StackerPath stacker;
  static WanderPath dumb(true);
  static WanderPath blind(false);
  static BasePathBehavior kamikaze;
  ZorblinPathBehavior* byKey[13] = {&base,  &still, &driller, &kamikaze, &psychic, &bomber, &squad,
                                    &ninja, &miner, &spiker,  &stacker,  &dumb,    &blind};
  for (int key : kPathBehaviorKeys) registry.RegisterPath(key, byKey[key]);
}

}  // namespace DREV
