#pragma once
// Squads: a leader Zorblin and up to five followers marching behind it. The logic drev owns the
// list of squads and updates it once a turn; Zorblins dissolve or shrink squads when their
// members are grabbed, thrown, destroyed or busy.
#include <cstddef>
#include <vector>

namespace DREV {

class BaseZorblin;

constexpr size_t kMaxFollowers = 5;

struct SquadRecord {
  BaseZorblin* Leader = nullptr;  // null once dissolved
  std::vector<BaseZorblin*> Followers;
};

class SquadList {
 public:
  SquadList() = default;
  ~SquadList();  // every squad dissolved and freed
  SquadList(const SquadList&) = delete;
  SquadList& operator=(const SquadList&) = delete;

  // The list the Zorblins reach (the logic drev's), or null.
  static SquadList* Current();
  static void SetCurrent(SquadList* list);

  // Once per turn.
  void Update();

  std::vector<SquadRecord*> Squads;  // in creation order
};

SquadRecord* CreateSquad(SquadList& list, BaseZorblin& leader);
// False when the squad is full.
bool AddFollower(SquadRecord& squad, BaseZorblin& zorblin);
// Followers only.
void RemoveMember(SquadRecord& squad, BaseZorblin& zorblin);
void ReleaseFollowers(SquadRecord& squad);
// Every follower heads 3 to 5 tiles away in x and in z, kept on the map.
void ScatterFollowers(SquadRecord& squad);
void DissolveSquad(SquadRecord& squad);
// The record of the leader's squad dissolved, freed and taken off the list.
void RemoveSquad(SquadList& list, BaseZorblin& leader);
void UpdateSquad(SquadRecord& squad);
void UpdateAllSquads(SquadList& list);
void DestroyAllSquads(SquadList& list);

}  // namespace DREV
