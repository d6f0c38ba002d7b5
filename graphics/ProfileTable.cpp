#include "graphics/ProfileTable.h"

namespace DREV {

void ProfileTable::AddSection(const std::string& name, float seconds) {
  if (mIndex < 0 || mIndex >= kSlots) return;
  Slot& s = mSlots[size_t(mIndex)];
  s.name = name;
  s.samples.push_back(seconds);
  if (s.samples.size() > kSamples) s.samples.pop_front();
  float sum = 0;
  for (float v : s.samples) sum += v;
  s.average = sum / float(s.samples.size());
  ++mIndex;
}

float ProfileTable::Total() const {
  float t = 0;
  for (const Slot& s : mSlots) t += s.average;
  return t;
}

}  // namespace DREV
