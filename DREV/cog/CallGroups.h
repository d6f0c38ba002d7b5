#pragma once
// Named sets of cog IDs to which a named call is sent as a whole. Members are IDs, so a group
// never refers to a deleted cog; dead members are dropped when the group is called.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace DREV {

class Cog;
class ArgumentCursor;

class CallGroups {
 public:
  CallGroups();
  ~CallGroups();
  CallGroups(const CallGroups&) = delete;
  CallGroups& operator=(const CallGroups&) = delete;

  // Calls every living member in ascending ID order, each with the caller's arguments.
  void CallFunction(const std::string& group, const std::string& function, ArgumentCursor& cursor);
  void CallFunctionNoArgs(const std::string& group, const std::string& function);
  void Add(const std::string& group, uint32_t cogID);
  void Clear(const std::string& group);
  void RemoveCog(const Cog* cog);
  void Remove(const std::string& group, const Cog* cog);
  // Forgets every group (IDs restart after the cog manager deleted every cog).
  void ClearAll() { mGroups.clear(); }
  const std::set<uint32_t>* Find(const std::string& group) const;

  // Walks one group's members; the value is the living cog or null.
  class Iterator {
   public:
    Iterator(std::set<uint32_t>::const_iterator at) : mAt(at) {}
    Cog* operator*() const;
    Iterator& operator++() {
      ++mAt;
      return *this;
    }
    bool operator==(const Iterator& o) const { return mAt == o.mAt; }
    bool operator!=(const Iterator& o) const { return mAt != o.mAt; }

   private:
    std::set<uint32_t>::const_iterator mAt;
  };
  // Begin and end of a group; equal for a group that does not exist.
  Iterator begin(const std::string& group) const;
  Iterator end(const std::string& group) const;

 private:
  std::map<std::string, std::set<uint32_t>> mGroups;
  static const std::set<uint32_t> kEmpty;
};

using CallGroupIterator = CallGroups::Iterator;

}  // namespace DREV
