#pragma once
// Bare OpenAL sources on the current context, set with plain calls: the reference the audio
// benchmark measures the engine's per-turn sound update against. Needs an initialised
// OpenAL sound system (its context is current).
#include <vector>

#include "platform/sound/SoundTypes.h"

namespace plat {

class RawSources {
 public:
  explicit RawSources(int count);
  ~RawSources();
  RawSources(const RawSources&) = delete;
  RawSources& operator=(const RawSources&) = delete;

  int Count() const { return int(mSources.size()); }
  // One alSource3f for the position and one alSourcef for the gain of source i.
  void Set(int i, const SoundVector& position, float gain);

 private:
  std::vector<unsigned> mSources;
};

}  // namespace plat
