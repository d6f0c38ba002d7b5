#pragma once
// The non-template part of every asset manager: a named map from file name to asset, entered in
// the asset registry for as long as the manager lives.
#include <cstdint>
#include <map>
#include <string>

#include "DREV/asset/Asset.h"

namespace DREV {

class AssetManagerBase {
 public:
  using AssetMap = std::map<std::string, Asset*>;

  // Registers the manager.
  AssetManagerBase();
  AssetManagerBase(const AssetManagerBase&) = delete;
  AssetManagerBase& operator=(const AssetManagerBase&) = delete;
  // Unregisters the manager; assets still in the map are not released.
  virtual ~AssetManagerBase();

  void SetName(const std::string& name) { mName = name; }
  const std::string& GetName() const { return mName; }
  // The asset loaded under exactly this name, or null; adds no reference.
  Asset* Find(const std::string& name) const;
  const AssetMap& GetMap() const { return mAssets; }
  std::size_t GetCount() const { return mAssets.size(); }
  // Hands out the next serial id (the first is 1; wraps after 65535).
  uint16_t NextID() { return ++mNextID; }
  // Gives a newly loaded asset the caller's reference, its id and the manager's type tag.
  void Stamp(Asset* asset);

  // Device loss and reset passed to every asset in map order.
  virtual void OnLostDeviceAll();
  virtual void OnResetDeviceAll();
  // Drops the manager's reference of every asset, reporting each one still held elsewhere, and
  // forgets them all.
  virtual void ReleaseAll() = 0;
  // Deletes every asset that only the manager still holds.
  virtual void FreeUnused() = 0;

 protected:
  AssetMap mAssets;

 private:
  std::string mName;
  uint16_t mNextID = 0;
  uint16_t mTypeTag = 0;
};

}  // namespace DREV
