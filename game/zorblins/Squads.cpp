/*
 * Keeps squads together by pointing each follower at the leader's tile and adjusting its speed
 * once per update. The list owns the SquadRecords but not the Zorblins, which point back through
 * CurrentSquad; a record must therefore be dissolved before it is deleted. A record whose Leader
 * is null is finished, and UpdateAllSquads frees it on its next pass.
 */
#include "game/zorblins/Squads.h"

#include <algorithm>
#include <cstdlib>

#include "DREV/cog/Positional.h"
#include "DREV/math/Random.h"
#include "game/tiles/TileMap.h"
#include "game/zorblins/BaseZorblin.h"
#include "game/zorblins/ZorblinBehaviors.h"
#include "game/zorblins/ZorblinWorld.h"

namespace DREV {

namespace {
SquadList* gCurrent = nullptr;

// Resets only the Zorblin's side; the caller must take it out of the record.
void Leave(BaseZorblin& z) {
  z.CurrentSquad = nullptr;
  z.FollowerSpeed = 10.0f;
}
}  // namespace

SquadList* SquadList::Current() { return gCurrent; }
void SquadList::SetCurrent(SquadList* list) { gCurrent = list; }

SquadList::~SquadList() {
  DestroyAllSquads(*this);
  if (gCurrent == this) gCurrent = nullptr;
}

void SquadList::Update() { UpdateAllSquads(*this); }

// The leader must not be in another squad, because CurrentSquad is overwritten without leaving the
// old one.
SquadRecord* CreateSquad(SquadList& list, BaseZorblin& leader) {
  auto* squad = new SquadRecord;
  squad->Leader = &leader;
  list.Squads.push_back(squad);
  leader.CurrentSquad = squad;
  return squad;
}

bool AddFollower(SquadRecord& squad, BaseZorblin& z) {
  if (squad.Followers.size() >= kMaxFollowers) return false;
  z.CurrentSquad = &squad;
  z.FollowerSpeed = 10.0f;
  squad.Followers.push_back(&z);
  return true;
}

// A leader is ignored here; its squad ends through DissolveSquad or RemoveSquad. The last follower
// fills the gap, so a different one may become the front follower that UpdateSquad lets jump.
void RemoveMember(SquadRecord& squad, BaseZorblin& z) {
  if (squad.Leader == &z) return;
  auto& f = squad.Followers;
  auto it = std::find(f.begin(), f.end(), &z);
  if (it == f.end()) return;
  Leave(z);
  *it = f.back();
  f.pop_back();
}

void ReleaseFollowers(SquadRecord& squad) {
  for (BaseZorblin* z : squad.Followers) {
    Leave(*z);
    // Without this the follower would keep heading for the leader's last tile.
    z->TargetTile = z->CurrentTile;
  }
  squad.Followers.clear();
}

void ScatterFollowers(SquadRecord& squad) {
  if (!squad.Leader) return;
  const TilePair lead = squad.Leader->CurrentTile;
  TileMap* map = TileMap::Current();
  for (BaseZorblin* z : squad.Followers) {
    int x = 3 + RandInt(0, 2);
    if (RandInt(0, 1) == 0) x = -x;
    int dz;
    // A follower sent towards +x while the leader is on that side moves away from it in z instead.
    // With the leader at (10, 10), a follower at (8, 8) and x = 4, dz is -5 to -3, so the target
    // may be (12, 4).
    if (x > 0 && lead.first > z->CurrentTile.first) {
      dz = lead.second > z->CurrentTile.second ? RandInt(0, 2) - 5 : RandInt(0, 2) + 3;
    } else {
      dz = 3 + RandInt(0, 2);
      if (RandInt(0, 1) == 0) dz = -dz;
    }
    TilePair t{z->CurrentTile.first + x, z->CurrentTile.second + dz};
    // Off the map a target would read as the map's corner tile: keep it on the map.
    if (map) t = map->ClampTile(t.first, t.second);
    z->TargetTile = t;
  }
}

void DissolveSquad(SquadRecord& squad) {
  for (BaseZorblin* z : squad.Followers) Leave(*z);
  squad.Followers.clear();
  if (squad.Leader) Leave(*squad.Leader);
  squad.Leader = nullptr;
}

void RemoveSquad(SquadList& list, BaseZorblin& leader) {
  auto& v = list.Squads;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i]->Leader != &leader) continue;
    SquadRecord* squad = v[i];
    DissolveSquad(*squad);
    delete squad;
    v[i] = v.back();
    v.pop_back();
    return;
  }
}

void UpdateSquad(SquadRecord& squad) {
  BaseZorblin* leader = squad.Leader;
  if (!leader || squad.Followers.empty()) return;
  for (BaseZorblin* z : squad.Followers) {
    const int dx = leader->CurrentTile.first - z->CurrentTile.first;
    const int dz = leader->CurrentTile.second - z->CurrentTile.second;
    const int m = std::max(std::abs(dx), std::abs(dz));
    // Stragglers speed up by 0.1 per tile beyond the first, capped by their own speed. Three tiles
    // behind a leader of speed 1.0, a follower capable of 1.5 gets 1.2; on the leader's tile it
    // drops to 0.9.
    z->FollowerSpeed = std::min(float(m - 1) * 0.1f + leader->MoveSpeed, z->MoveSpeed);
    z->TargetTile = leader->CurrentTile;
  }
  Cog* cursor = zorworld::Named("Cursor");
  TileMap* map = TileMap::Current();
  Positional* hand = zorworld::PositionalOf(cursor);
  if (!hand || !map) return;
  const TilePair c = map->WorldToTile(hand->Position, true, true);
  const int ex = c.first - leader->CurrentTile.first, ez = c.second - leader->CurrentTile.second;
  // Only the leader's own tile and its four edge neighbours pass; a diagonal gives 2.
  if (ex * ex + ez * ez >= 2) return;
  BaseZorblin* first = squad.Followers.front();
  Positional* lp = leader->GetPositional();
  Positional* fp = first->GetPositional();
  if (!lp || !fp) return;
  const Vector3 v = lp->Position - fp->Position;
  const float len = v.Length();
  // v is not a unit vector, so the forward push grows with the square of the distance: 5 units
  // apart gives 5, 8 gives 12.8.
  if (len < 10.0f) ZorblinJump(*first, v, 0.2f * len, 30.0f, 0.0f);
}

void UpdateAllSquads(SquadList& list) {
  auto& v = list.Squads;
  for (size_t i = 0; i < v.size();) {
    if (!v[i]->Leader) {
      DissolveSquad(*v[i]);
      delete v[i];
      v[i] = v.back();
      v.pop_back();
      continue;  // the record moved here is processed next
    }
    UpdateSquad(*v[i]);
    ++i;
  }
}

void DestroyAllSquads(SquadList& list) {
  for (SquadRecord* squad : list.Squads) {
    DissolveSquad(*squad);
    delete squad;
  }
  list.Squads.clear();
}

}  // namespace DREV
