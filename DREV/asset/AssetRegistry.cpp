#include "DREV/asset/AssetRegistry.h"

#include <algorithm>

#include "DREV/asset/AssetManagerBase.h"
#include "DREV/console/Console.h"
#include "DREV/console/MemberCommand.h"

namespace DREV {

AssetRegistry& AssetRegistry::Instance() {
  static AssetRegistry registry;
  return registry;
}

AssetRegistry::AssetRegistry() {
  Console& console = Console::Instance();
  console.AddCommand(ResourceInfoCommand, MakeCommand(this, &AssetRegistry::ResourceInfo), ResourceInfoDescription);
  console.AddCommand(PurgeAssetsCommand, MakeCommand(this, &AssetRegistry::PurgeAssets), PurgeAssetsDescription);
}

void AssetRegistry::Register(AssetManagerBase* manager) { mManagers.push_back(manager); }

void AssetRegistry::Unregister(AssetManagerBase* manager) {
  mManagers.erase(std::remove(mManagers.begin(), mManagers.end(), manager), mManagers.end());
}

void AssetRegistry::ResourceInfo() const {
  for (const std::string& line : ResourceInfoLines()) Console::Instance().Log(line, LOG_GENERAL);
}

std::vector<std::string> AssetRegistry::ResourceInfoLines() const {
  std::vector<std::string> lines;
  for (const AssetManagerBase* manager : mManagers) {
    lines.push_back(manager->GetName());
    for (const auto& [name, asset] : manager->GetMap()) {
      lines.push_back(">>  Asset: " + name + " RefCount: " + std::to_string(asset->GetRefCount()));
    }
  }
  return lines;
}

void AssetRegistry::PurgeAssets() {
  for (AssetManagerBase* manager : mManagers) manager->FreeUnused();
}

}  // namespace DREV
