#pragma once
// A game object: an ID, an optional name and its archetype's components, all in one block.
// Made and deleted only by the cog manager.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DREV/call/CallTarget.h"
#include "DREV/stream/Serializable.h"

namespace DREV {

class CallGroups;
class CogComposer;
class Component;

class Cog : public Serializable, public CallTarget {
 public:
  void Serialize(Stream& stream) override;
  MappedValue GetMappedData(const std::string& name) override;
  virtual uint32_t GetID() const { return mID; }
  virtual std::string GetArchetypeName() const;
  virtual std::string GetTypeName() const;
  virtual const std::string& GetName() const { return mName; }
  // Attaches every component in order (once), then Construct.
  virtual void Init();
  // Queues the cog for deletion at the end of the turn.
  virtual void Destroy();
  // The component of that number, or null.
  virtual Component* GetComponent(uint32_t compID) const;
  // Runs the archetype's per-turn functions on the cog.
  virtual void Update();
  ~Cog() override;
  // Registers the name, then calls "Construct".
  virtual void Construct();
  virtual void SetID(uint32_t id) { mID = id; }

  void CallFunction(const std::string& name, ArgumentCursor& cursor) override;
  BoundFunction* FindFunction(const std::string& name) override;

  void SetName(const std::string& name) { mName = name; }
  CogComposer* GetArchetype() const { return mArchetype; }
  uint32_t GetComponentCount() const { return mCount; }
  Component* GetComponentAt(uint32_t index) const { return index < mCount ? Table()[index] : nullptr; }
  bool IsInitialised() const { return mInitialised; }
  void JoinCallGroup(CallGroups& groups, const std::string& group);

  // The block that holds a cog of n components: the cog, the component table, then the
  // components at the offsets the archetype chose.
  static size_t HeaderSize(size_t componentCount);
  // Constructs the cog at the start of a block of HeaderSize(n) or more bytes.
  static Cog* Place(void* block, CogComposer* archetype, uint32_t id, uint32_t componentCount);
  void SetComponentAt(uint32_t index, Component* component);
  // The block came from ::operator new; the components live inside it.
  static void operator delete(void* block) { ::operator delete(block); }

 private:
  Cog(CogComposer* archetype, uint32_t id, uint32_t componentCount);
  // The component table right after the object, in the same block.
  Component** Table() const {
    constexpr size_t kAlign = alignof(Component*);
    constexpr size_t table = (sizeof(Cog) + kAlign - 1) / kAlign * kAlign;
    return reinterpret_cast<Component**>(reinterpret_cast<char*>(const_cast<Cog*>(this)) + table);
  }
  void RegisterName();
  void UnregisterName();

  CogComposer* mArchetype;
  uint32_t mID;
  std::string mName;
  uint32_t mCount;
  bool mInitialised = false;  // components attach only once
};

}  // namespace DREV
