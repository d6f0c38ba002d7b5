#pragma once
// Base of every resource shared by file name: reference counted, it deletes itself when the
// last reference is released. Each managed asset class adds `bool Load(std::string fileName)`.
#include <cstddef>
#include <cstdint>
#include <string>

namespace DREV {

class Asset {
 public:
  Asset() = default;
  Asset(const Asset&) = delete;
  Asset& operator=(const Asset&) = delete;

  // One more reference; returns this asset.
  Asset* AddRef();
  // One reference less; at 0 the asset is deleted and 0 returned, else the new count.
  int Release();

  uint16_t GetID() const { return mID; }
  int GetRefCount() const { return mRefCount; }
  void SetIDs(uint16_t id, uint16_t typeTag);

  // Before a device reset.
  virtual void OnLostDevice() {}
  // After a device reset.
  virtual void OnResetDevice() {}
  // Memory the asset occupies.
  virtual std::size_t GetByteSize() const { return 0; }
  // Kind of asset for display.
  virtual std::string GetTypeName() const { return {}; }

 protected:
  // Only Release deletes an asset.
  virtual ~Asset() = default;

 private:
  int mRefCount = 1;
  uint16_t mID = 0;
  uint16_t mTypeTag = 0;
};

}  // namespace DREV
