#pragma once
// A fixed ring of slots: before it first wraps the live entries are slots 0..count-1; once
// wrapped it holds capacity-1 live entries, the oldest just after the write position.
#include <vector>

namespace DREV {

template <class T>
class RingBuffer {
 public:
  explicit RingBuffer(int capacity) : mCapacity(capacity < 2 ? 2 : capacity), mSlots(mCapacity) {}

  void Push(T value) {
    mSlots[mWrite] = std::move(value);
    if (!mWrapped) ++mCount;
    if (++mWrite == mCapacity) {
      mWrite = 0;
      mWrapped = true;
    }
  }
  // Number of live entries.
  int Size() const { return mWrapped ? mCapacity - 1 : mCount; }
  int Capacity() const { return mCapacity; }
  bool Wrapped() const { return mWrapped; }
  // The slot the next push writes.
  int WritePosition() const { return mWrite; }
  // The i-th live entry, 0 the oldest.
  const T& At(int i) const { return mSlots[Wrap(Oldest() + i)]; }
  // Any slot, its index taken modulo the capacity into 0..capacity-1.
  const T& Slot(int index) const { return mSlots[Wrap(index)]; }

 private:
  int Oldest() const { return mWrapped ? Wrap(mWrite + 1) : 0; }
  int Wrap(int index) const {
    int r = index % mCapacity;
    return r < 0 ? r + mCapacity : r;
  }

  int mCapacity;
  int mCount = 0;
  bool mWrapped = false;
  int mWrite = 0;
  std::vector<T> mSlots;
};

}  // namespace DREV
