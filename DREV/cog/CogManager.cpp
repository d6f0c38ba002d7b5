#include "DREV/cog/CogManager.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "DREV/base/Assert.h"
#include "DREV/base/Files.h"
#include "DREV/call/BoundFunction.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundCogFunction.h"
#include "DREV/cog/CallGroups.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogFiles.h"
#include "DREV/cog/CogHooks.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/cog/FileArchetype.h"
#include "DREV/cog/GameHook.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
#include "DREV/console/MemberCommand.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLWriter.h"
#include "platform/sys/FileSystem.h"
#include "platform/sys/PathResolver.h"

namespace DREV {

namespace {

void TestDeath(Cog* cog) { cog->Destroy(); }

void TestAutoFire(Cog* cog) {
  CogManager& manager = CogManager::Instance();
  // Each firing runs "AutoFire" again: add the repeating message once, not once per firing.
  if (!manager.MarkAutoFire(cog->GetID())) return;
  if (CogHooks* hooks = manager.GetHooks()) hooks->AddTimedMessage(cog->GetID(), 0, "AutoFire", 0);
}

void TestFunc(Cog*) { Console::Instance().Log("Test Func Fired", LOG_GENERAL); }
void TestConstruct(Cog*) { Console::Instance().Log("Constructed", LOG_GENERAL); }
void TestDestroy(Cog*) { Console::Instance().Log("Destroyed", LOG_GENERAL); }

}  // namespace

CogManager& CogManager::Instance() {
  static CogManager manager;
  return manager;
}

CogManager::CogManager() {
  // The console is made on first use, so it outlives the manager.
  Console& console = Console::Instance();
  console.AddCommand("Composer", MakeCommand(this, &CogManager::LoadComposition), "Creates a Cog Composer");
  console.AddCommand("destroygroup", MakeCommand(this, &CogManager::DestroyGroup), "Destroys given Group");
  console.AddCommand("Create", MakeCommand(this, &CogManager::Create), "Creates a Cog (Filename or Archetype)");
  console.AddCommand("CreateAt", MakeCommand(this, &CogManager::CreateAt),
                     "Creates a Cog at a given position (Filename or Archetype)");
  console.AddCommand("dis", MakeCommand(this, &CogManager::DisplayCogs), "Displays all Cogs");
  console.AddCommand("des", MakeCommand(this, &CogManager::DestroyCog), "Destroys a Cog by ID");
  console.AddCommand("Export", MakeCommand(this, &CogManager::Export), "Exports all Component Defs");
  console.AddCommand("dg", MakeCommand(this, &CogManager::DestroyGroup), "Destroys given Group");
  console.AddCommand("file", MakeCommand(this, &CogManager::LoadFile), "Loads a File");
  console.AddCommand("Allocate", MakeCommand(this, &CogManager::Allocate), "Allocates a Cog");
  console.AddFunction("GetCogName", MakeCommand(this, &CogManager::GetCogName));
  console.AddFunction("AccessCog", MakeCommand(this, &CogManager::AccessCog));
  // The console's cog prefix "c"/"cog" reaches cogs by ID, looked up at each use.
  CogAccess access;
  access.findByID = [this](uint32_t id) -> uint32_t { return AccessCog(id) ? id : 0; };
  access.findByName = [this](const std::string& name) -> uint32_t {
    Cog* cog = FindCogByName(name);
    return cog ? cog->GetID() : 0;
  };
  access.signature = [this](uint32_t id, const std::string& function, uint32_t& signature) {
    Cog* cog = AccessCog(id);
    BoundFunction* f = cog ? cog->FindFunction(function) : nullptr;
    if (f) signature = f->ParamHash();
    return f != nullptr;
  };
  access.call = [this](uint32_t id, const std::string& function, ArgumentCursor& args) {
    if (Cog* cog = AccessCog(id)) cog->CallFunction(function, args);
  };
  console.SetCogAccess(std::move(access));
}

CogManager::~CogManager() {
  for (auto& [name, f] : mMappedFunctions) f->Destroy();
  for (BoundFunction* f : mRetiredFunctions) f->Destroy();
  for (auto& [name, a] : mArchetypes) delete a;
  for (Archetype* a : mRetired) delete a;
}

void CogManager::RegisterFactory(uint32_t compID, ComponentFactory* factory) { mFactories[compID] = factory; }

ComponentFactory* CogManager::FindFactory(uint32_t compID) const {
  auto it = mFactories.find(compID);
  return it == mFactories.end() ? nullptr : it->second;
}

void CogManager::RegisterArchetype(const std::string& name, Archetype* archetype) {
  if (!archetype) return;
  auto it = mArchetypes.find(name);
  if (it != mArchetypes.end()) {
    if (it->second == archetype) return;
    mRetired.push_back(it->second);
    it->second = archetype;
  } else {
    mArchetypes[name] = archetype;
  }
  // Images made from the composition registered under this name no longer fit its cogs.
  DropCachedImages(name);
}

void CogManager::DropCachedImages(const std::string& composition) {
  for (FileArchetype* file : mFileArchetypes) {
    if (file->GetName() == composition) file->DropImage();
  }
}

Archetype* CogManager::FindArchetype(const std::string& name) const {
  auto it = mArchetypes.find(name);
  return it == mArchetypes.end() ? nullptr : it->second;
}

void CogManager::RegisterMappedFunction(const std::string& name, BoundFunction* binding) {
  if (!binding) return;
  auto it = mMappedFunctions.find(name);
  if (it != mMappedFunctions.end()) {
    if (it->second == binding) return;
    // Composers that bound the old one keep a pointer to it: keep it alive, unlisted.
    mRetiredFunctions.push_back(it->second);
    it->second = binding;
    return;
  }
  mMappedFunctions[name] = binding;
}

BoundFunction* CogManager::FindMappedFunction(const std::string& name) const {
  auto it = mMappedFunctions.find(name);
  return it == mMappedFunctions.end() ? nullptr : it->second;
}

void CogManager::RegisterTestFunctions() {
  RegisterMappedFunction("Death", BindCogFunction(&TestDeath));
  RegisterMappedFunction("AutoFire", BindCogFunction(&TestAutoFire));
  RegisterMappedFunction("TestFunc", BindCogFunction(&TestFunc));
  RegisterMappedFunction("TestConstruct", BindCogFunction(&TestConstruct));
  RegisterMappedFunction("TestDestroy", BindCogFunction(&TestDestroy));
}

Cog* CogManager::CreateFromArchetype(const std::string& archetype, uint32_t id) {
  Archetype* a = FindArchetype(archetype);
  return a ? a->CreateCog(id) : nullptr;
}

Cog* CogManager::AllocateFromArchetype(const std::string& archetype) {
  Archetype* a = FindArchetype(archetype);
  if (!a) return nullptr;
  Cog* cog = a->CreateCog(mNextID);
  if (!cog) return nullptr;
  mCogs[mNextID] = cog;
  ++mNextID;
  ++mCogsCreated;
  return cog;
}

Cog* CogManager::Allocate(const std::string& name) {
  if (Cog* cog = AllocateFromArchetype(name)) {
    Console::Instance().Log(
        "Creating Cog From Archetype TypeName: \"" + name + "\" ID: " + std::to_string(cog->GetID()), LOG_ENGINE);
    return cog;
  }
  if (GetExtension(name) != "xml" || !FileReadable(name)) return nullptr;
  const std::string key = plat::ResolvePath(name);
  if (std::find(mStartingFiles.begin(), mStartingFiles.end(), key) != mStartingFiles.end()) {
    Console::Instance().Log("Cog file " + name + " is made again while its own cog starts: refused", LOG_ERROR);
    return nullptr;
  }
  RootTag root;
  if (!ReadRootTag(name, root) || root.name != "cog") return nullptr;
  Cog* cog = AllocateFromArchetype(root.cogID);
  if (!cog) return nullptr;
  if (!LoadCogData(name, *cog)) {
    // A damaged cog file makes no cog.
    DeleteCog(cog, false);
    return nullptr;
  }
  Console::Instance().Log("Creating Cog From File File: \"" + name + "\" ID: " + std::to_string(cog->GetID()),
                          LOG_ENGINE);
  mMadeFromFile[cog->GetID()] = key;
  return cog;
}

bool CogManager::BeginInit(uint32_t id) {
  auto it = mMadeFromFile.find(id);
  if (it == mMadeFromFile.end()) return false;
  mStartingFiles.push_back(std::move(it->second));
  mMadeFromFile.erase(it);
  return true;
}

void CogManager::EndInit() {
  if (!mStartingFiles.empty()) mStartingFiles.pop_back();
}

Cog* CogManager::Create(const std::string& name) {
  Cog* cog = Allocate(name);
  if (!cog) {
    Console::Instance().Log("Failed to Create: " + name, LOG_ERROR);
    return nullptr;
  }
  cog->Init();
  return cog;
}

Cog* CogManager::CreateAt(const std::string& name, const Vector3& position) {
  Cog* cog = Allocate(name);
  // The report shows the condition as written here; keep its spacing.
  // clang-format off
  DREV_ASSERT(cog !=0, "Failed to Create Positional Cog");
  // clang-format on
  if (!cog) return nullptr;
  if (auto* pos = static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL))) {
    pos->Position = position;
    // File it where it now is, not where it was made.
    pos->UpdateTree();
  }
  cog->Init();
  return cog;
}

Cog* CogManager::AccessCog(uint32_t id) const {
  auto it = mCogs.find(id);
  return it == mCogs.end() ? nullptr : it->second;
}

Cog* CogManager::FindCogByName(const std::string& name) const {
  auto it = mNamedCogs.find(name);
  return it == mNamedCogs.end() ? nullptr : it->second;
}

void CogManager::CallFunctionOnAll(const std::string& function) {
  // A called function may make or queue cogs: walk a snapshot of the IDs.
  std::vector<uint32_t> ids;
  ids.reserve(mCogs.size());
  for (auto& [id, cog] : mCogs) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  for (uint32_t id : ids) {
    if (Cog* cog = AccessCog(id)) cog->CallFunctionNoArgs(function);
  }
}

void CogManager::QueueDestroy(Cog* cog) {
  // Only a living cog of the ID table can be queued, and only once until it is deleted.
  if (!cog || AccessCog(cog->GetID()) != cog) return;
  if (!mQueuedIDs.insert(cog->GetID()).second) return;
  mDestroyQueue.push_back(cog->GetID());
  // A cog on its way out that holds its name hands it to one of the same name that stays, so
  // the replacement made in the same turn (a new level's tower, camera, HUD) is found by it.
  if (!cog->GetName().empty()) {
    auto it = mNamedCogs.find(cog->GetName());
    if (it != mNamedCogs.end() && it->second == cog) {
      if (Cog* next = NameSuccessor(cog, false)) {
        it->second = next;
        if (mHooks) mHooks->SetGlobalCog(next->GetName(), next->GetID());
      }
    }
  }
}

Cog* CogManager::NameSuccessor(const Cog* leaving, bool queuedToo) const {
  // The earliest made of the others that have entered the name, those staying first.
  Cog* best = nullptr;
  bool bestStays = false;
  for (const auto& [id, cog] : mCogs) {
    if (cog == leaving || !cog->IsInitialised() || cog->GetName() != leaving->GetName()) continue;
    const bool stays = mQueuedIDs.count(id) == 0;
    if (!stays && !queuedToo) continue;
    if (!best || (stays && !bestStays) || (stays == bestStays && id < best->GetID())) {
      best = cog;
      bestStays = stays;
    }
  }
  return best;
}

void CogManager::DestroyCog(uint32_t id) {
  if (Cog* cog = AccessCog(id)) QueueDestroy(cog);
}

void CogManager::DeleteCog(Cog* cog, bool queued) {
  uint32_t id = cog->GetID();
  mCogs.erase(id);
  mAutoFire.erase(id);
  mMadeFromFile.erase(id);
  if (queued && mHooks) mHooks->OnQueuedCogDeleted(*cog);
  if (queued && mGameHook) mGameHook->DeletingQueuedCog(*cog);
  ++mCogsDeleted;
  delete cog;
  mQueuedIDs.erase(id);
}

void CogManager::DestroyQueued() {
  // A destructor may queue or make cogs: take the queue out and repeat until it stays empty.
  while (!mDestroyQueue.empty()) {
    std::vector<uint32_t> batch;
    batch.swap(mDestroyQueue);
    uint32_t epoch = mDestroyAllCount;
    for (uint32_t id : batch) {
      // A destructor that destroyed everything has emptied this batch too.
      if (epoch != mDestroyAllCount) break;
      if (Cog* cog = AccessCog(id)) DeleteCog(cog, true);
    }
  }
}

void CogManager::DestroyAll() {
  while (!mCogs.empty()) {
    std::unordered_map<uint32_t, Cog*> cogs;
    cogs.swap(mCogs);
    // Deleting in ID order keeps destructor effects in creation order.
    std::vector<std::pair<uint32_t, Cog*>> ordered(cogs.begin(), cogs.end());
    std::sort(ordered.begin(), ordered.end());
    for (auto& [id, cog] : ordered) {
      mAutoFire.erase(id);
      mMadeFromFile.erase(id);
      ++mCogsDeleted;
      delete cog;
    }
  }
  mDestroyQueue.clear();
  mQueuedIDs.clear();
  mNamedCogs.clear();
  mAutoFire.clear();
  // IDs restart at 1: nothing keyed by an old ID may reach a new cog.
  mGroups.clear();
  for (CallGroups* g : mCallGroups) g->ClearAll();
  if (mHooks) mHooks->OnDestroyAll();
  mNextID = 1;
  mCogsCreated = 0;
  ++mDestroyAllCount;
}

void CogManager::UpdateCogs() {
  // The length is read again each step: cogs made during the pass are updated in it too.
  ++mUpdating;
  for (size_t i = 0; i < mUpdateList.size(); ++i) {
    if (Cog* cog = mUpdateList[i]) cog->Update();
  }
  --mUpdating;
  if (!mUpdating && mUpdateHoles * 2 > mUpdateList.size()) CompactUpdateList();
}

void CogManager::AddToUpdateList(Cog* cog) {
  mUpdatePlace[cog] = mUpdateList.size();
  mUpdateList.push_back(cog);
}

void CogManager::RemoveFromUpdateList(Cog* cog) {
  auto it = mUpdatePlace.find(cog);
  if (it == mUpdatePlace.end()) return;
  mUpdateList[it->second] = nullptr;
  mUpdatePlace.erase(it);
  ++mUpdateHoles;
  if (!mUpdating && mUpdateHoles > 64 && mUpdateHoles * 2 > mUpdateList.size()) CompactUpdateList();
}

void CogManager::CompactUpdateList() {
  size_t to = 0;
  for (Cog* cog : mUpdateList) {
    if (!cog) continue;
    mUpdatePlace[cog] = to;
    mUpdateList[to++] = cog;
  }
  mUpdateList.resize(to);
  mUpdateHoles = 0;
}

void CogManager::DisplayCogs() {
  Console& console = Console::Instance();
  if (mCogs.empty()) {
    console.Log("No Cogs Active", LOG_GENERAL);
    return;
  }
  std::vector<std::pair<uint32_t, Cog*>> ordered(mCogs.begin(), mCogs.end());
  std::sort(ordered.begin(), ordered.end());
  for (auto& [id, cog] : ordered) {
    std::string line = "cog: " + std::to_string(id) + " Type: " + cog->GetTypeName();
    if (!cog->GetName().empty()) line += " Name: " + cog->GetName();
    console.Log(line, LOG_ENGINE);
  }
}

void CogManager::JoinGroup(const std::string& group, uint32_t id) {
  std::vector<uint32_t>& ids = mGroups[group];
  // Every cog ever made joins a group, and nothing else may look at the group for a long time:
  // drop the dead IDs whenever the list has doubled, so it stays in proportion to the living.
  if (ids.size() >= kGroupCompactAt && (ids.size() & (ids.size() - 1)) == 0) {
    ids.erase(std::remove_if(ids.begin(), ids.end(), [this](uint32_t i) { return !AccessCog(i); }), ids.end());
  }
  ids.push_back(id);
}

void CogManager::LeaveGroup(const std::string& group, uint32_t id) {
  auto g = mGroups.find(group);
  if (g == mGroups.end()) return;
  auto it = std::find(g->second.rbegin(), g->second.rend(), id);
  if (it != g->second.rend()) g->second.erase(std::next(it).base());
}

void CogManager::DestroyGroup(const std::string& group) {
  std::vector<uint32_t> ids;
  ids.swap(mGroups[group]);
  for (uint32_t id : ids) {
    if (Cog* cog = AccessCog(id)) QueueDestroy(cog);
  }
}

std::vector<Cog*> CogManager::GetGroupCogs(const std::string& group) {
  std::vector<uint32_t>& ids = mGroups[group];
  std::vector<Cog*> cogs;
  std::vector<uint32_t> living;
  for (uint32_t id : ids) {
    if (Cog* cog = AccessCog(id)) {
      cogs.push_back(cog);
      living.push_back(id);
    }
  }
  ids.swap(living);
  return cogs;
}

bool CogManager::RegisterName(Cog* cog) {
  const std::string& name = cog->GetName();
  if (mHooks) mHooks->SetGlobalCog(name, cog->GetID());
  auto [it, entered] = mNamedCogs.emplace(name, cog);
  if (entered || it->second == cog) return true;
  // A holder queued for destruction gives the name to the cog made to replace it.
  if (mQueuedIDs.count(it->second->GetID()) == 0) return false;
  it->second = cog;
  return true;
}

void CogManager::UnregisterName(Cog* cog) {
  const std::string& name = cog->GetName();
  auto it = mNamedCogs.find(name);
  if (it != mNamedCogs.end() && it->second != cog) {
    // A later cog of the same name leaves: the name stays with its first holder.
    if (mHooks) mHooks->SetGlobalCog(name, it->second->GetID());
    return;
  }
  // The holder leaves: the name passes to another cog of that name, if one is left.
  if (it != mNamedCogs.end()) {
    if (Cog* next = NameSuccessor(cog, true)) {
      it->second = next;
      if (mHooks) mHooks->SetGlobalCog(name, next->GetID());
      return;
    }
  }
  if (mHooks) mHooks->ClearGlobal(name);
  if (it != mNamedCogs.end()) mNamedCogs.erase(it);
}

void CogManager::LoadComposition(const std::string& file) {
  CompositionRecord record;
  // The loader has reported what is wrong with a file it could not read.
  if (!LoadFileComposition(file, record)) return;
  Console& console = Console::Instance();
  // Every CompID must be known before the composer is made.
  std::vector<ComponentFactory*> factories;
  for (uint32_t id : record.Components) {
    ComponentFactory* factory = FindFactory(id);
    if (!factory) {
      console.Log("Bad Component ID in File: " + file, LOG_ERROR);
      return;
    }
    factories.push_back(factory);
  }
  auto* composer = new CogComposer;
  composer->SetName(record.CogName);
  composer->SetGroupName(record.GroupName);
  for (size_t i = 0; i < factories.size(); ++i) composer->AddComponent(record.Components[i], factories[i]);
  for (const auto& [func, mappedName] : record.Functions) {
    if (BoundFunction* binding = FindMappedFunction(func)) {
      composer->AddMappedFunction(mappedName, binding);
    } else {
      console.Log("Function: " + func + " Not Found", LOG_ERROR);
    }
  }
  for (const std::string& name : record.UpdateList) {
    if (BoundFunction* binding = FindMappedFunction(name)) {
      composer->AddMappedUpdateFunction(binding);
    } else {
      console.Log("Update Function: " + name + " Not Found", LOG_ERROR);
    }
  }
  for (const auto& [name, cogFile] : record.Archetypes) {
    if (FindArchetype(name)) continue;
    auto* archetype = new FileArchetype(record.CogName, cogFile);
    mFileArchetypes.push_back(archetype);
    mArchetypes[name] = archetype;
  }
  composer->WriteDoc();
  console.Log("Loaded Cog File >  File: " + file + " Name: " + record.CogName, LOG_ENGINE);
  RegisterArchetype(record.CogName, composer);
}

void CogManager::LoadFile(const std::string& file) {
  std::vector<std::string> openLists;
  LoadFileNested(file, openLists);
}

void CogManager::LoadFileNested(const std::string& file, std::vector<std::string>& openLists) {
  Console& console = Console::Instance();
  if (!FileReadable(file)) {
    console.Log("File Not Found: " + file, LOG_ENGINE);
    return;
  }
  RootTag root;
  if (!ReadRootTag(file, root)) return;
  if (root.name == "cog") {
    if (Cog* cog = Allocate(root.cogID)) {
      if (!LoadCogData(file, *cog)) {
        DeleteCog(cog, false);
        return;
      }
      cog->Init();
    }
  } else if (root.name == "list") {
    if (root.type != "file") return;
    std::string key = plat::ResolvePath(file);
    if (openLists.size() >= kMaxListNesting) {
      console.Log("Cog List Files nested too deep: " + file, LOG_ERROR);
      return;
    }
    if (std::find(openLists.begin(), openLists.end(), key) != openLists.end()) {
      // A list reached again through itself would never end.
      console.Log("Cog List File includes itself: " + file, LOG_ERROR);
      return;
    }
    console.Log("Reading Cog List File >  File: " + file, LOG_ENGINE);
    std::vector<std::string> files;
    if (!LoadFileList(file, files)) return;
    openLists.push_back(key);
    for (const std::string& f : files) LoadFileNested(f, openLists);
    openLists.pop_back();
  } else if (root.name == "FileComposition") {
    LoadComposition(file);
  }
}

void CogManager::Export() {
  Console& console = Console::Instance();
  console.Log("Exporting...", LOG_GENERAL);
  // The folder is made when missing, so an export never quietly writes nothing.
  if (!plat::MakeFolder("Components")) { console.Log("Export: cannot make the folder Components", LOG_ERROR); }
  int failed = 0;
  for (auto& [id, factory] : mFactories) {
    // A temporary component with its defaults, attached to no cog.
    size_t size = factory->GetSize();
    void* memory = ::operator new(size ? size : 1, std::align_val_t(alignof(std::max_align_t)));
    Component* component = factory->Construct(memory);
    if (component) {
      std::string file = "Components\\" + component->GetTypeName() + ".xml";
      XMLWriter writer(plat::NativeSeparators(file));
      if (!writer.IsValid()) {
        console.Log("Export: cannot write " + file, LOG_ERROR);
        ++failed;
      }
      if (writer.StartElement("comp", nullptr, false, TYPE_COMP, component)) {
        component->Serialize(writer);
        writer.EndElement("comp", false);
      }
      writer.Close();
      component->~Component();
    }
    ::operator delete(memory, std::align_val_t(alignof(std::max_align_t)));
  }
  std::vector<std::string> names;
  for (auto& [name, f] : mMappedFunctions) names.push_back(name);
  XMLWriter writer("FileFunctions.xml");
  if (!writer.IsValid()) {
    console.Log("Export: cannot write FileFunctions.xml", LOG_ERROR);
    ++failed;
  }
  if (writer.StartElement("list", nullptr, false, 1, &names)) {
    SerializeList(writer, names);
    writer.EndElement("list", false);
  }
  writer.Close();
  if (failed) {
    console.Log("Export Failed: " + std::to_string(failed) + " files not written", LOG_ERROR);
  } else {
    console.Log("Done", LOG_GENERAL);
  }
}

void CogManager::AddCallGroups(CallGroups* groups) { mCallGroups.push_back(groups); }

void CogManager::RemoveCallGroups(CallGroups* groups) {
  mCallGroups.erase(std::remove(mCallGroups.begin(), mCallGroups.end(), groups), mCallGroups.end());
}

}  // namespace DREV
