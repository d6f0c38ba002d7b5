#include "DREV/AssetRegistry.h"

#include <algorithm>
#include <string>

#include "DREV/AssetManagerBase.h"
#include "DREV/Console.h"

namespace DREV {

AssetRegistry& AssetRegistry::Instance() {
  static AssetRegistry registry;
  return registry;
}

void AssetRegistry::Register(AssetManagerBase* manager) { mManagers.push_back(manager); }

void AssetRegistry::Unregister(AssetManagerBase* manager) {
  mManagers.erase(std::remove(mManagers.begin(), mManagers.end(), manager), mManagers.end());
}

void AssetRegistry::ResourceInfo() const {
  Console& console = Console::Instance();
  for (const AssetManagerBase* manager : mManagers) {
    console.Log(manager->GetName(), LOG_GENERAL);
    for (const auto& [name, asset] : manager->GetMap()) {
      console.Log(">>  Asset: " + name + " RefCount: " + std::to_string(asset->GetRefCount()),
                  LOG_GENERAL);
    }
  }
}

void AssetRegistry::PurgeAssets() {
  for (AssetManagerBase* manager : mManagers) manager->FreeUnused();
}

}  // namespace DREV
