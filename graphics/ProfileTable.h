#pragma once
// Timing of the frame's sections: eleven slots, each the name of the section that ended k-th in
// the frame and the running average of its last 240 durations.
#include <array>
#include <deque>
#include <string>

namespace DREV {

class ProfileTable {
 public:
  static constexpr int kSlots = 11;
  static constexpr size_t kSamples = 240;

  struct Slot {
    std::string name;
    std::deque<float> samples;
    float average = 0.0f;
  };

  // Back to slot 0 for a new frame.
  void BeginFrame() { mIndex = 0; }
  // Stores a finished section in the current slot and moves on; beyond the last slot nothing.
  void AddSection(const std::string& name, float seconds);
  int Index() const { return mIndex; }
  const Slot& GetSlot(int i) const { return mSlots[size_t(i)]; }
  // Sum of the slots' averages.
  float Total() const;

 private:
  std::array<Slot, kSlots> mSlots;
  int mIndex = 0;
};

}  // namespace DREV
