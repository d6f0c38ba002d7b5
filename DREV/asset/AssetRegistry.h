#pragma once
// The list of every live asset manager, in registration order, with the listing and purging
// that the console offers.
#include <string>
#include <vector>

namespace DREV {

class AssetManagerBase;

class AssetRegistry {
 public:
  // The one registry, made on first use.
  static AssetRegistry& Instance();

  // Appends a manager (not owned).
  void Register(AssetManagerBase* manager);
  // Removes a manager.
  void Unregister(AssetManagerBase* manager);
  const std::vector<AssetManagerBase*>& GetManagers() const { return mManagers; }

  // Console command names and descriptions of the two operations below.
  static constexpr const char* ResourceInfoCommand = "ResourceInfo";
  static constexpr const char* ResourceInfoDescription = "Displays Loaded Resources Filenames and Ref Counts";
  static constexpr const char* PurgeAssetsCommand = "PurgeAssets";
  static constexpr const char* PurgeAssetsDescription = "Purges all unsed assets";

  // Logs each manager's name and, per asset, its file name and reference count.
  void ResourceInfo() const;
  // The lines ResourceInfo logs, in order.
  std::vector<std::string> ResourceInfoLines() const;
  // Frees every asset that only its manager still holds.
  void PurgeAssets();

 private:
  // Registers the two console commands.
  AssetRegistry();
  std::vector<AssetManagerBase*> mManagers;
};

}  // namespace DREV
