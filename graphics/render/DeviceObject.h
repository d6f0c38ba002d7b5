#pragma once
// What owns a device resource that a reset loses: it frees what the device cannot keep when the
// device is lost and makes it again after the reset. Owners add themselves to the render
// context's list, which the graphics drev walks on every loss and reset.
#include <cstddef>
#include <vector>

namespace DREV {

class DeviceObject {
 public:
  virtual ~DeviceObject() = default;
  virtual void OnLostDevice() = 0;
  virtual void OnResetDevice() = 0;
};

// The registered objects: made again in the order they were added, freed in the reverse order.
class DeviceObjectList {
 public:
  void Add(DeviceObject* object);
  void Remove(DeviceObject* object);
  void LostAll();
  void ResetAll();
  size_t Size() const { return mObjects.size(); }

 private:
  std::vector<DeviceObject*> mObjects;
};

}  // namespace DREV
