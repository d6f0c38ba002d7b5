#pragma once
// The one registry of the object model: cogs by ID and unique name, archetypes, component
// factories, mapped functions, composition groups, the update list and the destroy queue.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "DREV/math/Vector3.h"

namespace DREV {

class Archetype;
class BoundFunction;
class CallGroups;
class Cog;
class CogHooks;
class ComponentFactory;
class FileArchetype;
class GameHook;

// Group lists at least this long are cleared of dead IDs as they grow.
constexpr size_t kGroupCompactAt = 1024;
// How many list files may be open inside one another.
constexpr size_t kMaxListNesting = 32;

class CogManager {
 public:
  static CogManager& Instance();

  // Registration.
  void RegisterFactory(uint32_t compID, ComponentFactory* factory);
  ComponentFactory* FindFactory(uint32_t compID) const;
  // Takes ownership; a replaced archetype lives on for the cogs made from it.
  void RegisterArchetype(const std::string& name, Archetype* archetype);
  Archetype* FindArchetype(const std::string& name) const;
  // Takes ownership; replaces (and destroys) an earlier binding of the name.
  void RegisterMappedFunction(const std::string& name, BoundFunction* binding);
  BoundFunction* FindMappedFunction(const std::string& name) const;
  // The engine's test functions "Death", "AutoFire", "TestFunc", "TestConstruct", "TestDestroy".
  void RegisterTestFunctions();

  // Making cogs.
  Cog* CreateFromArchetype(const std::string& archetype, uint32_t id);
  Cog* AllocateFromArchetype(const std::string& archetype);
  Cog* Allocate(const std::string& name);
  Cog* Create(const std::string& name);
  Cog* CreateAt(const std::string& name, const Vector3& position);
  // Around a cog's Init: while a cog made from a file starts, that file makes no other cog (a
  // level whose objects name its own file would otherwise start itself without end).
  bool BeginInit(uint32_t id);
  void EndInit();

  // Finding cogs.
  Cog* AccessCog(uint32_t id) const;
  Cog* FindCogByName(const std::string& name) const;
  Cog* GetCogName(const std::string& name) const { return FindCogByName(name); }
  uint32_t GetCogCount() const { return static_cast<uint32_t>(mCogs.size()); }
  uint32_t GetQueuedCount() const { return static_cast<uint32_t>(mDestroyQueue.size()); }
  uint32_t GetCogsCreated() const { return mCogsCreated; }
  // Cogs deleted since start: while it stays the same, every pointer to a cog taken meanwhile
  // is still good, and callers in a hot loop may skip looking the cog up by its ID again.
  uint64_t GetCogsDeleted() const { return mCogsDeleted; }
  void CallFunctionOnAll(const std::string& function);

  // Destroying cogs.
  void QueueDestroy(Cog* cog);
  void DestroyCog(uint32_t id);
  void DestroyQueued();
  void DestroyAll();

  void UpdateCogs();
  void DisplayCogs();
  void Export();

  // Composition groups.
  void DestroyGroup(const std::string& group);
  std::vector<Cog*> GetGroupCogs(const std::string& group);

  // Loading ("Composer" and "file").
  void LoadComposition(const std::string& file);
  void LoadFile(const std::string& file);

  bool CacheBinaryArchetypes = true;
  bool ExportDocs = false;
  void SetHooks(CogHooks* hooks) { mHooks = hooks; }
  CogHooks* GetHooks() const { return mHooks; }
  // Told of each queued cog before it is deleted; copied from the engine at start-up.
  void SetGameHook(GameHook* hook) { mGameHook = hook; }
  GameHook* GetGameHook() const { return mGameHook; }

  // Used by cogs and composers.
  void JoinGroup(const std::string& group, uint32_t id);
  void LeaveGroup(const std::string& group, uint32_t id);
  void AddToUpdateList(Cog* cog);
  // Constant time: the cog's place is emptied, and the list closes up later, order kept.
  void RemoveFromUpdateList(Cog* cog);
  // First holder keeps a name unless it is queued for destruction; returns whether this cog now
  // holds it. A holder that is queued or deleted passes the name to another cog of that name.
  bool RegisterName(Cog* cog);
  void UnregisterName(Cog* cog);
  void AddCallGroups(CallGroups* groups);
  void RemoveCallGroups(CallGroups* groups);
  // "AutoFire" sets up its timed message once per cog.
  bool MarkAutoFire(uint32_t id) { return mAutoFire.insert(id).second; }
  const std::map<std::string, std::vector<uint32_t>>& GetGroups() const { return mGroups; }

  CogManager(const CogManager&) = delete;
  CogManager& operator=(const CogManager&) = delete;

 private:
  CogManager();
  ~CogManager();
  void DeleteCog(Cog* cog, bool queued);
  // Who takes the name of a cog that leaves: another constructed cog of that name, one that is
  // not queued for destruction first (queued ones only when queuedToo), then the earliest made.
  Cog* NameSuccessor(const Cog* leaving, bool queuedToo) const;
  void LoadFileNested(const std::string& file, std::vector<std::string>& openLists);
  // Drops the cached images of the file archetypes of a composition that was replaced.
  void DropCachedImages(const std::string& composition);

  void CompactUpdateList();
  std::vector<Cog*> mUpdateList;  // in order of creation; null where a cog has left
  std::unordered_map<const Cog*, size_t> mUpdatePlace;
  size_t mUpdateHoles = 0;
  int mUpdating = 0;  // update passes in progress: the list keeps its places meanwhile
  std::unordered_map<std::string, Cog*> mNamedCogs;
  CogHooks* mHooks = nullptr;
  GameHook* mGameHook = nullptr;
  std::map<std::string, std::vector<uint32_t>> mGroups;
  std::vector<uint32_t> mDestroyQueue;      // IDs in insertion order
  std::unordered_set<uint32_t> mQueuedIDs;  // each cog at most once, until it is deleted
  std::map<std::string, BoundFunction*> mMappedFunctions;
  std::map<std::string, Archetype*> mArchetypes;
  std::vector<Archetype*> mRetired;  // replaced archetypes, still used by their cogs
  std::vector<FileArchetype*> mFileArchetypes;
  std::vector<BoundFunction*> mRetiredFunctions;  // replaced mapped functions composers hold
  uint32_t mDestroyAllCount = 0;
  uint64_t mCogsDeleted = 0;
  std::map<uint32_t, ComponentFactory*> mFactories;
  std::unordered_map<uint32_t, Cog*> mCogs;
  uint32_t mNextID = 1;
  uint32_t mCogsCreated = 0;
  std::vector<CallGroups*> mCallGroups;
  std::unordered_set<uint32_t> mAutoFire;
  std::unordered_map<uint32_t, std::string> mMadeFromFile;  // resolved file of each cog not yet started
  std::vector<std::string> mStartingFiles;                  // files whose cogs are in their Init
};

}  // namespace DREV
