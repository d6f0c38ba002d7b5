/*
 * Keeps an ordered list of pointers it does not own, without nulls or duplicates, and passes
 * device loss and reset on to them.
 */
#include "graphics/render/DeviceObject.h"

#include <algorithm>

namespace DREV {

void DeviceObjectList::Add(DeviceObject* object) {
  if (object && std::find(mObjects.begin(), mObjects.end(), object) == mObjects.end()) mObjects.push_back(object);
}

void DeviceObjectList::Remove(DeviceObject* object) {
  mObjects.erase(std::remove(mObjects.begin(), mObjects.end(), object), mObjects.end());
}

// Walked over a copy: an object may add or remove others while it is told.
void DeviceObjectList::LostAll() {
  std::vector<DeviceObject*> objects = mObjects;
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    // A callback earlier in the walk may have removed and destroyed this object, so its copied
    // pointer is looked up before it is used.
    if (std::find(mObjects.begin(), mObjects.end(), *it) != mObjects.end()) (*it)->OnLostDevice();
  }
}

void DeviceObjectList::ResetAll() {
  std::vector<DeviceObject*> objects = mObjects;
  for (DeviceObject* object : objects) {
    if (std::find(mObjects.begin(), mObjects.end(), object) != mObjects.end()) object->OnResetDevice();
  }
}

}  // namespace DREV
