#pragma once
// The list of every live asset manager, in registration order, with the listing and purging
// that the console offers.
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

  // Logs each manager's name and, per asset, its file name and reference count.
  void ResourceInfo() const;
  // Frees every asset that only its manager still holds.
  void PurgeAssets();

 private:
  AssetRegistry() = default;
  std::vector<AssetManagerBase*> mManagers;
};

}  // namespace DREV
