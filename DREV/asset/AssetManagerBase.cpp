#include "DREV/asset/AssetManagerBase.h"

#include "DREV/asset/AssetRegistry.h"

namespace DREV {

AssetManagerBase::AssetManagerBase() { AssetRegistry::Instance().Register(this); }

AssetManagerBase::~AssetManagerBase() { AssetRegistry::Instance().Unregister(this); }

Asset* AssetManagerBase::Find(const std::string& name) const {
  auto it = mAssets.find(name);
  return it == mAssets.end() ? nullptr : it->second;
}

void AssetManagerBase::Stamp(Asset* asset) {
  asset->AddRef();
  asset->SetIDs(NextID(), mTypeTag);
}

void AssetManagerBase::OnLostDeviceAll() {
  for (auto& [name, asset] : mAssets) asset->OnLostDevice();
}

void AssetManagerBase::OnResetDeviceAll() {
  for (auto& [name, asset] : mAssets) asset->OnResetDevice();
}

}  // namespace DREV
