/*
 * Sends a named call to a whole group by ID and looks each ID up in the cog manager at the moment
 * of use. A call works on copies of the member list and of the arguments, so called functions may
 * change the groups meanwhile; IDs that no longer resolve are erased afterwards. Each object
 * enters itself in the cog manager on construction and leaves on destruction.
 */
#include "DREV/cog/CallGroups.h"

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"

namespace DREV {

const std::set<uint32_t> CallGroups::kEmpty;

CallGroups::CallGroups() { CogManager::Instance().AddCallGroups(this); }

CallGroups::~CallGroups() { CogManager::Instance().RemoveCallGroups(this); }

void CallGroups::CallFunction(const std::string& group, const std::string& function, ArgumentCursor& cursor) {
  auto g = mGroups.find(group);
  if (g == mGroups.end()) return;
  // A member's call rewinds the buffer; every member gets what the caller packed.
  ArgumentSnapshot saved;
  saved.Save(cursor);
  // The loop walks a copy: a cog added during the call waits for the next one, and a cog removed
  // during it is still called if it lives.
  std::vector<uint32_t> members(g->second.begin(), g->second.end());
  // This call's own list: a member's function may call another group (or this one) in turn.
  std::vector<uint32_t> dead;
  for (uint32_t id : members) {
    Cog* cog = CogManager::Instance().AccessCog(id);
    if (!cog) {
      dead.push_back(id);
      continue;
    }
    saved.Restore(cursor);
    cog->CallFunction(function, cursor);
  }
  // A called function may have changed the groups.
  g = mGroups.find(group);
  // The whole group may be gone by now, for example after ClearAll.
  if (g != mGroups.end()) {
    for (uint32_t id : dead) g->second.erase(id);
  }
}

void CallGroups::CallFunctionNoArgs(const std::string& group, const std::string& function) {
  ArgumentCursor cursor = ArgumentBuffer::Acquire();
  CallFunction(group, function, cursor);
  cursor.Release();
}

// The first Add creates the group; adding an ID twice leaves one entry.
void CallGroups::Add(const std::string& group, uint32_t cogID) { mGroups[group].insert(cogID); }

void CallGroups::Clear(const std::string& group) {
  auto g = mGroups.find(group);
  if (g != mGroups.end()) g->second.clear();
}

void CallGroups::RemoveCog(const Cog* cog) {
  if (!cog) return;
  for (auto& [name, ids] : mGroups) ids.erase(cog->GetID());
}

void CallGroups::Remove(const std::string& group, const Cog* cog) {
  auto g = mGroups.find(group);
  if (g != mGroups.end() && cog) g->second.erase(cog->GetID());
}

const std::set<uint32_t>* CallGroups::Find(const std::string& group) const {
  auto g = mGroups.find(group);
  return g == mGroups.end() ? nullptr : &g->second;
}

Cog* CallGroups::Iterator::operator*() const { return CogManager::Instance().AccessCog(*mAt); }

CallGroups::Iterator CallGroups::begin(const std::string& group) const {
  // Both begin and end fall back to kEmpty, because iterators are comparable only within one set.
  const std::set<uint32_t>* ids = Find(group);
  return Iterator(ids ? ids->begin() : kEmpty.begin());
}

CallGroups::Iterator CallGroups::end(const std::string& group) const {
  const std::set<uint32_t>* ids = Find(group);
  return Iterator(ids ? ids->end() : kEmpty.end());
}

}  // namespace DREV
