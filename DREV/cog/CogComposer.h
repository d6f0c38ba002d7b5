#pragma once
// The archetype built from a composition file: its components, named functions, per-turn
// functions and group. Shared by all its cogs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "DREV/cog/Archetype.h"
#include "DREV/stream/Serializable.h"

namespace DREV {

class Component;
class ComponentFactory;
class ArgumentCursor;

class CogComposer : public Archetype {
 public:
  CogComposer() = default;
  CogComposer(const CogComposer&) = delete;
  CogComposer& operator=(const CogComposer&) = delete;

  Cog* CreateCog(uint32_t id) override;
  void AddFunction(const std::string& name, BoundFunction* binding) override;
  void AddMappedFunction(const std::string& name, BoundFunction* binding) override;
  void AddUpdateFunction(BoundFunction* binding) override;
  void AddMappedUpdateFunction(BoundFunction* binding) override;
  std::string GetName() const override { return mName; }
  void WriteDoc() override;
  ~CogComposer() override;

  // Appends a component class; it binds its functions at once.
  void AddComponent(uint32_t compID, ComponentFactory* factory);
  // The named call with the signature check.
  void CallFunction(Cog* cog, const std::string& name, ArgumentCursor& cursor);
  BoundFunction* FindFunction(const std::string& name) const;
  // Every per-turn function on the cog, with one buffer and no signature check.
  void RunUpdateFunctions(Cog* cog);
  MappedValue GetMappedData(Cog* cog, const std::string& name);

  void SetName(const std::string& name) { mName = name; }
  void SetGroupName(const std::string& name) { mGroupName = name; }
  const std::string& GetGroupName() const { return mGroupName; }
  Component* GetComponentOf(const Cog* cog, uint32_t compID) const;

  // Index of the component of that number, or -1. Every update and named call asks this, so
  // numbers below kDirectIDs (every CompID the engine has) index a table directly.
  int IndexOf(uint32_t compID) const {
    if (compID < mIndexByID.size()) return mIndexByID[compID];
    if (compID < kDirectIDs) return -1;
    auto it = mIndexFar.find(compID);
    return it == mIndexFar.end() ? -1 : it->second;
  }
  size_t GetComponentCount() const { return mFactories.size(); }
  bool HasUpdateFunctions() const { return !mUpdateFunctions.empty(); }
  const std::map<std::string, BoundFunction*>& GetFunctions() const { return mFunctions; }

 private:
  std::string mGroupName;
  std::vector<BoundFunction*> mOwned;
  std::vector<BoundFunction*> mUpdateFunctions;
  std::vector<ComponentFactory*> mFactories;
  std::vector<size_t> mOffsets;  // each component's place inside the cog's block
  size_t mCogSize = 0;           // bytes of the whole block
  std::string mName;
  // The named call's table: open addressing over a power-of-two array. A name is keyed by its
  // length and its first and last eight bytes, which for names of up to 16 bytes (nearly all)
  // are the whole name, so most lookups compare three words and call no memcmp. The names are
  // views of the keys of mFunctions, which never move.
  struct NameKey {
    uint64_t head = 0, tail = 0;
    size_t size = 0;
    explicit NameKey(std::string_view s);
    uint64_t Hash() const;
    bool operator==(const NameKey& o) const { return head == o.head && tail == o.tail && size == o.size; }
  };
  struct NameSlot {
    NameKey key{std::string_view()};
    std::string_view name;
    BoundFunction* binding = nullptr;
    // The binding's signature, kept beside it: a binding's parameters never change (a multicast
    // takes its first member's), and the named call then needs no virtual call to check it.
    uint32_t signature = 0;
  };
  const NameSlot* FindSlot(std::string_view name) const;
  BoundFunction* LookUp(std::string_view name) const {
    const NameSlot* s = FindSlot(name);
    return s ? s->binding : nullptr;
  }
  void IndexFunction(const std::string& name, BoundFunction* binding);

  static constexpr uint32_t kDirectIDs = 1024;
  std::vector<int16_t> mIndexByID;  // -1 where no component has the number
  std::unordered_map<uint32_t, int> mIndexFar;
  std::map<std::string, BoundFunction*> mFunctions;  // by name, in name order (documents)
  std::vector<NameSlot> mSlots;                      // the same bindings for the named call
  size_t mSlotsUsed = 0;
};

// The named call's look-up runs on every call: inline.
inline CogComposer::NameKey::NameKey(std::string_view s) : size(s.size()) {
  const char* p = s.data();
  if (size >= 8) {
    std::memcpy(&head, p, 8);
    std::memcpy(&tail, p + size - 8, 8);
  } else {
    for (size_t i = 0; i < size; ++i) head |= uint64_t(uint8_t(p[i])) << (8 * i);
  }
}

inline uint64_t CogComposer::NameKey::Hash() const {
  uint64_t h = head * 0x9E3779B97F4A7C15ull ^ (tail + size) * 0xC2B2AE3D27D4EB4Full;
  return h ^ (h >> 29);
}

inline const CogComposer::NameSlot* CogComposer::FindSlot(std::string_view name) const {
  if (mSlots.empty()) return nullptr;
  NameKey key(name);
  size_t mask = mSlots.size() - 1;
  for (size_t i = size_t(key.Hash()) & mask;; i = (i + 1) & mask) {
    const NameSlot& s = mSlots[i];
    if (!s.binding) return nullptr;
    if (s.key == key && (key.size <= 16 || s.name == name)) return &s;
  }
}

}  // namespace DREV
