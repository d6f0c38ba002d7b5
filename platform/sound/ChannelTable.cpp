/*
 * Chooses an index with Pick, which leaves the table unchanged; the caller then records the new
 * sound with Begin, which bumps the slot's generation and start order. Handles carry that
 * generation above the index, so Resolve can refuse one whose channel has since gone to another
 * sound. Pick settles equal priorities by the start order Begin hands out.
 */
#include "platform/sound/ChannelTable.h"

namespace plat {

namespace {
// Generations stay within the bits above the index, so handles are positive ints.
constexpr uint32_t kGenerationLimit = (1u << (31 - kHandleShift)) - 1;
}  // namespace

void ChannelTable::Resize(int count) {
  if (count < 0) count = 0;
  if (count > kMaxChannels) count = kMaxChannels;
  mSlots.assign(size_t(count), ChannelSlot{});
}

int ChannelTable::Pick(int request, int priority, const std::function<bool(int)>& voicePlaying) const {
  int count = Count();
  if (request >= 0) return request < count ? request : -1;
  if (request != kFreeChannel) return -1;
  int steal = -1;
  for (int i = 0; i < count; ++i) {
    const ChannelSlot& s = mSlots[size_t(i)];
    if (s.reserved) continue;
    if (!s.active || !voicePlaying(i)) return i;
    if (s.priority > priority) continue;
    if (steal < 0) {
      steal = i;
      continue;
    }
    const ChannelSlot& best = mSlots[size_t(steal)];
    // For a new priority of 100 and two voices of 90, started 5th and 3rd, the 3rd is taken.
    if (s.priority < best.priority || (s.priority == best.priority && s.startOrder < best.startOrder)) steal = i;
  }
  return steal;
}

int ChannelTable::Begin(int index, SampleHandle sample, StreamHandle stream, int priority) {
  ChannelSlot& s = mSlots[size_t(index)];
  // Wraps to 1, since generation 0 would make the handle equal the bare index.
  s.generation = s.generation >= kGenerationLimit ? 1 : s.generation + 1;
  s.active = true;
  s.priority = priority;
  s.startOrder = mNextOrder++;
  s.sample = sample;
  s.stream = stream;
  return HandleOf(index);
}

int ChannelTable::Resolve(int channel) const {
  if (channel < 0) return -1;
  if (channel < kMaxChannels) return channel < Count() ? channel : -1;
  int index = channel & (kMaxChannels - 1);
  if (index >= Count()) return -1;
  uint32_t generation = uint32_t(channel) >> kHandleShift;
  return mSlots[size_t(index)].generation == generation ? index : -1;
}

int ChannelTable::HandleOf(int index) const {
  return int((mSlots[size_t(index)].generation << kHandleShift) | uint32_t(index));
}

}  // namespace plat
