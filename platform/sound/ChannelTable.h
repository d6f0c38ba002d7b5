#pragma once
// The channel bookkeeping both sound backends share: which channel a new sound gets (a free,
// unreserved one, else the voice of lowest priority that the new sound outranks or equals, the
// oldest of those first), generation-tagged handles, and resolving a channel argument.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/sound/SoundTypes.h"

namespace plat {

struct ChannelSlot {
  uint32_t generation = 0;  // bumped by every sound that starts here
  bool reserved = false;    // never picked as a free channel
  bool active = false;      // holds a sound that was not stopped
  int priority = 0;
  uint64_t startOrder = 0;
  SampleHandle sample = 0;  // what plays (a stream's sample handle for streams)
  StreamHandle stream = 0;
};

class ChannelTable {
 public:
  void Resize(int count);
  int Count() const { return int(mSlots.size()); }
  ChannelSlot& Slot(int index) { return mSlots[size_t(index)]; }
  const ChannelSlot& Slot(int index) const { return mSlots[size_t(index)]; }

  // The channel index a new sound of this priority takes: the requested index, or for
  // kFreeChannel a channel whose voice is not playing (voicePlaying answers for an index) and
  // not reserved, else a steal; -1 when none can be had.
  int Pick(int request, int priority, const std::function<bool(int)>& voicePlaying) const;
  // Marks the channel as holding a new sound and answers its handle.
  int Begin(int index, SampleHandle sample, StreamHandle stream, int priority);
  // The index a channel argument addresses: an index as it is, a handle while its generation is
  // current; -1 for anything else (kAllChannels included).
  int Resolve(int channel) const;
  // The handle of the sound now on a channel index.
  int HandleOf(int index) const;

 private:
  std::vector<ChannelSlot> mSlots;
  uint64_t mNextOrder = 1;
};

}  // namespace plat
