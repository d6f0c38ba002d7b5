#pragma once
// A drev's list of components, walked in attach order while the walk itself may add or
// remove entries: a handler that creates or destroys cogs during a step neither makes the
// walk skip or repeat an entry nor lets it reach one that left.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace DREV {

template <class T>
class ComponentList {
 public:
  // Appends; an entry added during a walk is first visited by the next walk.
  void Add(T* entry) {
    if (entry && std::find(mEntries.begin(), mEntries.end(), entry) == mEntries.end()) mEntries.push_back(entry);
  }
  // Takes the entry out; during a walk its slot is emptied and closed up when the walk ends.
  void Remove(T* entry) {
    auto it = std::find(mEntries.begin(), mEntries.end(), entry);
    if (it == mEntries.end()) return;
    if (mWalking > 0) {
      *it = nullptr;
      mHoles = true;
    } else {
      mEntries.erase(it);
    }
  }
  void Clear() {
    if (mWalking > 0) {
      std::fill(mEntries.begin(), mEntries.end(), nullptr);
      mHoles = true;
    } else {
      mEntries.clear();
    }
  }
  // Calls f on every entry listed when the walk began that is still listed when its turn
  // comes. Walks may nest.
  template <class F>
  void ForEach(F f) {
    ++mWalking;
    const size_t count = mEntries.size();
    for (size_t i = 0; i < count; ++i) {
      if (T* entry = mEntries[i]) f(entry);
    }
    if (--mWalking == 0 && mHoles) {
      mEntries.erase(std::remove(mEntries.begin(), mEntries.end(), nullptr), mEntries.end());
      mHoles = false;
    }
  }
  size_t Size() const {
    return mHoles ? size_t(std::count_if(mEntries.begin(), mEntries.end(), [](T* e) { return e != nullptr; }))
                  : mEntries.size();
  }
  bool Empty() const { return Size() == 0; }
  bool Contains(const T* entry) const { return std::find(mEntries.begin(), mEntries.end(), entry) != mEntries.end(); }
  // The entries in order (empty slots of a running walk included as null).
  const std::vector<T*>& Entries() const { return mEntries; }

 private:
  std::vector<T*> mEntries;
  int mWalking = 0;
  bool mHoles = false;
};

}  // namespace DREV
