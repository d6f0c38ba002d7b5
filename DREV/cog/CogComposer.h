#pragma once
// The archetype built from a composition file: its components, named functions, per-turn
// functions and group. Shared by all its cogs.
#include <cstddef>
#include <map>
#include <string>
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

  // Index of the component of that number, or -1.
  int IndexOf(uint32_t compID) const;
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
  std::unordered_map<uint32_t, int> mIndex;
  std::map<std::string, BoundFunction*> mFunctions;
};

}  // namespace DREV
