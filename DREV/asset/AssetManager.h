#pragma once
// A reference-counted get-or-load cache of one kind of asset by file name. Names are kept as
// given (case and path form matter); the file itself is opened through the path resolver.
// Calls go through T, so an asset class may widen AddRef and Release (to count its parts).
#include <string>
#include <utility>

#include "DREV/asset/AssetManagerBase.h"
#include "DREV/base/Assert.h"
#include "platform/sys/PathResolver.h"

namespace DREV {

template <typename T>
class AssetManager : public AssetManagerBase {
 public:
  ~AssetManager() override = default;

  // The asset of this file, loaded on first use; holds one reference for the caller. A file
  // that fails to load stays cached under its name, as the asset class reports it.
  T* Get(std::string name) {
    if (T* found = static_cast<T*>(Find(name))) {
      found->AddRef();
      return found;
    }
    T* asset = new T();
    mAssets.emplace(name, asset);
    asset->Load(plat::ResolvePath(name));
    Stamp(asset);
    return asset;
  }

  // The same, with creator(path) making and loading a missing asset; a creator that gives
  // null leaves nothing cached and Get returns null.
  template <typename Creator>
  T* Get(std::string name, Creator&& creator) {
    if (T* found = static_cast<T*>(Find(name))) {
      found->AddRef();
      return found;
    }
    T* asset = std::forward<Creator>(creator)(plat::ResolvePath(name));
    if (!asset) return nullptr;
    mAssets.emplace(name, asset);
    Stamp(asset);
    return asset;
  }

  void ReleaseAll() override {
    // Assets that only other assets of this manager hold (frames of an animated texture) go
    // with their holders, so they are freed first and never reported as leaks.
    std::size_t before;
    do {
      before = mAssets.size();
      FreeUnused();
    } while (mAssets.size() != before);
    for (auto& [name, asset] : mAssets) {
      int Refcount = static_cast<T*>(asset)->Release();
      // The report shows the condition as written here; keep its spacing.
      // clang-format off
      DREV_ASSERT(Refcount==0, "Resource leak not all references released.\nFileName: " + name);
      // clang-format on
    }
    mAssets.clear();
  }

  void FreeUnused() override {
    for (auto it = mAssets.begin(); it != mAssets.end();) {
      if (it->second->GetRefCount() == 1) {
        T* asset = static_cast<T*>(it->second);
        it = mAssets.erase(it);
        asset->Release();
      } else {
        ++it;
      }
    }
  }
};

}  // namespace DREV
