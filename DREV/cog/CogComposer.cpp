/*
 * Builds an archetype step by step and then makes cogs from it. Each added component enlarges the
 * layout of the cog's single memory block and registers its functions; CreateCog allocates such a
 * block and constructs every component at its offset. Components must be added before cogs are
 * made, since an existing cog keeps its table size. Named functions are kept both in an ordered
 * map and in a hash table, which must change together. mOwned holds the bindings that die with the
 * archetype, while those added through the "Mapped" methods stay with their owner.
 */
#include "DREV/cog/CogComposer.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/call/BoundFunction.h"
#include "DREV/call/MulticastFunction.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/cog/DocWriter.h"
#include "DREV/console/Console.h"

namespace DREV {

namespace {

constexpr size_t kComponentAlign = alignof(std::max_align_t);

// Rounds up to the next multiple: with an alignment of 16, 40 becomes 48 and 48 stays 48.
size_t AlignUp(size_t n) { return (n + kComponentAlign - 1) / kComponentAlign * kComponentAlign; }

// Lets a multicast, which owns its members, hold a binding that belongs to someone else.
class BorrowedFunction : public BoundFunction {
 public:
  // The inner binding is not owned and must outlive this wrapper.
  explicit BorrowedFunction(BoundFunction* inner) : mInner(inner) {}
  uint32_t ParamHash() const override { return mInner->ParamHash(); }

 protected:
  void Call(void* target, ArgumentCursor& cursor) override { mInner->Invoke(target, cursor); }

 private:
  BoundFunction* mInner;
};

}  // namespace

CogComposer::~CogComposer() {
  for (BoundFunction* f : mOwned) f->Destroy();
}

Cog* CogComposer::CreateCog(uint32_t id) {
  CogManager& manager = CogManager::Instance();
  manager.JoinGroup(mGroupName, id);
  // mCogSize is still 0 when no component was added; the block then holds the cog alone.
  size_t size = mCogSize ? mCogSize : AlignUp(Cog::HeaderSize(0));
  void* block = ::operator new(size);
  Cog* cog = Cog::Place(block, this, id, static_cast<uint32_t>(mFactories.size()));
  for (size_t i = 0; i < mFactories.size(); ++i) {
    void* memory = static_cast<char*>(block) + mOffsets[i];
    cog->SetComponentAt(static_cast<uint32_t>(i), mFactories[i]->Construct(memory));
  }
  // Listed for updates only now that every component is in its slot.
  if (HasUpdateFunctions()) manager.AddToUpdateList(cog);
  return cog;
}

void CogComposer::AddComponent(uint32_t compID, ComponentFactory* factory) {
  int index = static_cast<int>(mFactories.size());
  mFactories.push_back(factory);
  // The block grows by this component; every earlier offset stays as it was.
  size_t header = AlignUp(Cog::HeaderSize(mFactories.size()));
  size_t at = header;
  std::vector<size_t> offsets;
  // All offsets are worked out afresh, because the pointer table in front grows too. With a
  // 96-byte cog, 8-byte pointers and an alignment of 16, the header is 112 bytes for one or two
  // components but 128 for three, so the first component then starts at 128.
  for (ComponentFactory* f : mFactories) {
    offsets.push_back(at);
    at += AlignUp(f->GetSize());
  }
  mOffsets = std::move(offsets);
  mCogSize = at;
  // Runs before the number is indexed below, so IndexOf does not yet know this component during
  // registration.
  factory->RegisterFunctions(*this);
  if (compID < kDirectIDs) {
    // Number 5 in an empty table makes six entries, the first five -1. If a number is added twice,
    // IndexOf gives the later component.
    if (mIndexByID.size() <= compID) mIndexByID.resize(compID + 1, -1);
    mIndexByID[compID] = int16_t(index);
  } else {
    mIndexFar[compID] = index;
  }
}

void CogComposer::IndexFunction(const std::string& name, BoundFunction* binding) {
  // The slot keeps a view of the map's own key, so the name must already be in mFunctions.
  std::string_view key = mFunctions.find(name)->first;
  // At most half full, so every probe ends at an empty slot.
  if ((mSlotsUsed + 1) * 2 > mSlots.size()) {
    // The ninth name in 16 slots gives 18 > 16 and doubles the table to 32. Each old entry is
    // inserted again because its place depends on the mask.
    std::vector<NameSlot> old = std::move(mSlots);
    mSlots.assign(old.empty() ? 16 : old.size() * 2, NameSlot{});
    mSlotsUsed = 0;
    for (const NameSlot& s : old) {
      if (s.binding) IndexFunction(std::string(s.name), s.binding);
    }
  }
  NameKey k(key);
  size_t mask = mSlots.size() - 1;
  for (size_t i = size_t(k.Hash()) & mask;; i = (i + 1) & mask) {
    NameSlot& s = mSlots[i];
    if (!s.binding) {
      s = NameSlot{k, key, binding, binding->ParamHash()};
      ++mSlotsUsed;
      return;
    }
    // A known name keeps its slot and gets the new binding, as when AddFunction replaces a single
    // binding with a multicast.
    if (s.key == k && s.name == key) {
      s.binding = binding;
      s.signature = binding->ParamHash();
      return;
    }
  }
}

void CogComposer::AddFunction(const std::string& name, BoundFunction* binding) {
  if (!binding) return;
  auto it = mFunctions.find(name);
  if (it == mFunctions.end()) {
    mFunctions[name] = binding;
    IndexFunction(name, binding);
    mOwned.push_back(binding);
    return;
  }
  BoundFunction* first = it->second;
  bool owned = false;
  // A multicast destroys its members, so the first binding must leave mOwned or it would be
  // destroyed twice. If it is not listed there, it came from AddMappedFunction and is only
  // borrowed. A third binding of the name wraps the existing multicast in a new one.
  for (auto o = mOwned.begin(); o != mOwned.end(); ++o) {
    if (*o == first) {
      mOwned.erase(o);
      owned = true;
      break;
    }
  }
  auto* multicast = new MulticastFunction(owned ? first : new BorrowedFunction(first));
  multicast->Add(binding);
  mOwned.push_back(multicast);
  it->second = multicast;
  IndexFunction(name, multicast);
}

void CogComposer::AddMappedFunction(const std::string& name, BoundFunction* binding) {
  if (!binding) return;
  // The first binding of a name wins; a later one is ignored here and stays with the caller.
  if (mFunctions.emplace(name, binding).second) IndexFunction(name, binding);
}

void CogComposer::AddUpdateFunction(BoundFunction* binding) {
  if (!binding) return;
  mUpdateFunctions.push_back(binding);
  mOwned.push_back(binding);
}

void CogComposer::AddMappedUpdateFunction(BoundFunction* binding) {
  if (binding) mUpdateFunctions.push_back(binding);
}

void CogComposer::CallFunction(Cog* cog, const std::string& name, ArgumentCursor& cursor) {
  const NameSlot* slot = FindSlot(name);
  if (!slot) return;
  BoundFunction* f = slot->binding;
  // The packed argument types must equal the binding's signature; otherwise the call is logged and
  // dropped.
  if (cursor.TypeWord() != slot->signature) {
    Console::Instance().Log("Simulated Virtual Function Paramater Hash Failure", LOG_ERROR);
    return;
  }
  // Checked once here (Invoke would check it all again).
  if (cog && cursor.Held()) f->InvokeChecked(cog, cursor);
}

BoundFunction* CogComposer::FindFunction(const std::string& name) const { return LookUp(name); }

void CogComposer::RunUpdateFunctions(Cog* cog) {
  if (mUpdateFunctions.empty()) return;
  ArgumentCursor cursor = ArgumentBuffer::Acquire();
  // The loop walks the list itself, so an update function must not add to it.
  for (BoundFunction* f : mUpdateFunctions) {
    // One block for all; a result left by the previous function is not an argument.
    cursor.Rewind();
    f->Invoke(cog, cursor);
  }
  cursor.Release();
}

MappedValue CogComposer::GetMappedData(Cog* cog, const std::string& name) {
  // No data-member tables are filled in this engine.
  (void)cog;
  (void)name;
  return {};
}

Component* CogComposer::GetComponentOf(const Cog* cog, uint32_t compID) const {
  return cog ? cog->GetComponent(compID) : nullptr;
}

void CogComposer::WriteDoc() {
  if (!CogManager::Instance().ExportDocs) return;
  WriteComposerDoc(*this);
}

}  // namespace DREV
