/*
 * Implements the life of a cog whose component pointers lie in a table straight behind the object.
 * Place constructs the cog with an empty table, the archetype fills it through SetComponentAt, and
 * Init attaches the components and runs Construct. Named calls, updates and component look-ups go
 * through the archetype, which must outlive the cog because even the destructor asks it.
 */
#include "DREV/cog/Cog.h"

#include <new>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/CallGroups.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Component.h"
#include "DREV/stream/Stream.h"

namespace DREV {

void CallTarget::CallFunctionNoArgs(const std::string& name) {
  ArgumentCursor cursor = ArgumentBuffer::Acquire();
  CallFunction(name, cursor);
  cursor.Release();
}

Cog::Cog(CogComposer* archetype, uint32_t id, uint32_t componentCount)
    : mArchetype(archetype), mID(id), mCount(componentCount) {
  // The block is raw memory: without these nulls, GetComponentAt and the destructor would read
  // garbage from unfilled slots.
  for (uint32_t i = 0; i < mCount; ++i) Table()[i] = nullptr;
}

// Must give the same table offset as Table(). With a cog of 96 bytes, 8-byte pointers and 3
// components, the table starts at 96 and the header is 96 + 24 = 120 bytes.
size_t Cog::HeaderSize(size_t componentCount) {
  constexpr size_t kAlign = alignof(Component*);
  size_t table = (sizeof(Cog) + kAlign - 1) / kAlign * kAlign;
  return table + componentCount * sizeof(Component*);
}

Cog* Cog::Place(void* block, CogComposer* archetype, uint32_t id, uint32_t componentCount) {
  return new (block) Cog(archetype, id, componentCount);
}

void Cog::SetComponentAt(uint32_t index, Component* component) {
  if (index < mCount) Table()[index] = component;
}

Cog::~Cog() {
  CogManager& manager = CogManager::Instance();
  if (mArchetype->HasUpdateFunctions()) manager.RemoveFromUpdateList(this);
  // Only a constructed cog has entered its name.
  if (!mName.empty() && mInitialised) UnregisterName();
  // The components live inside this block: run their destructors, free nothing.
  for (uint32_t i = 0; i < mCount; ++i) {
    Component* c = Table()[i];
    // The slot is cleared first, so a component that looks itself or an earlier one up while being
    // destroyed gets null; later ones are still alive.
    Table()[i] = nullptr;
    if (c) c->~Component();
  }
}

void Cog::Serialize(Stream& stream) {
  std::string archetype = mArchetype->GetName();
  // "CogID" holds the archetype's name; the cog's number goes under "ID".
  stream.AttributeText("CogID", archetype.c_str());
  if (stream.WritesIDs()) stream.AttributeUInt("ID", mID);
  if (stream.StartElement("string", "cogname", true, TYPE_STRING, &mName)) {
    stream.ValueString(mName);
    stream.EndElement("string", true);
  }
  for (uint32_t i = 0; i < mCount; ++i) {
    Component* c = Table()[i];
    if (!c) continue;
    if (stream.StartElement("comp", nullptr, false, TYPE_COMP, c)) {
      c->Serialize(stream);
      stream.EndElement("comp", false);
    }
  }
}

MappedValue Cog::GetMappedData(const std::string& name) { return mArchetype->GetMappedData(this, name); }

std::string Cog::GetArchetypeName() const { return mArchetype->GetName(); }

std::string Cog::GetTypeName() const { return mArchetype->GetName(); }

void Cog::Init() {
  if (mInitialised) return;
  // Set before anything is attached, so an Init call made from Attach or Construct returns at
  // once.
  mInitialised = true;
  CogManager& cogs = CogManager::Instance();
  const bool fromFile = cogs.BeginInit(mID);
  // Every component is attached before "Construct" runs, so that function can use all of them.
  for (uint32_t i = 0; i < mCount; ++i) {
    if (Table()[i]) Table()[i]->Attach(this);
  }
  Construct();
  if (fromFile) cogs.EndInit();
}

void Cog::Destroy() { CogManager::Instance().QueueDestroy(this); }

Component* Cog::GetComponent(uint32_t compID) const {
  int index = mArchetype->IndexOf(compID);
  return index < 0 ? nullptr : GetComponentAt(static_cast<uint32_t>(index));
}

void Cog::Update() { mArchetype->RunUpdateFunctions(this); }

void Cog::Construct() {
  if (!mName.empty()) RegisterName();
  // An archetype without a "Construct" function is no error: the call finds no slot and returns.
  CallFunctionNoArgs("Construct");
}

void Cog::CallFunction(const std::string& name, ArgumentCursor& cursor) {
  mArchetype->CallFunction(this, name, cursor);
}

BoundFunction* Cog::FindFunction(const std::string& name) { return mArchetype->FindFunction(name); }

void Cog::JoinCallGroup(CallGroups& groups, const std::string& group) { groups.Add(group, mID); }

void Cog::RegisterName() { CogManager::Instance().RegisterName(this); }

void Cog::UnregisterName() { CogManager::Instance().UnregisterName(this); }

}  // namespace DREV
