/*
 * Creates OpenAL sources as one batch, updates them by index and deletes them together.
 */
#include "platform/sound/RawSources.h"

#include <AL/al.h>

namespace plat {

RawSources::RawSources(int count) {
  mSources.assign(size_t(count), 0);
  alGenSources(count, mSources.data());
  // After a failure the empty list leaves the destructor nothing to delete.
  if (alGetError() != AL_NO_ERROR) mSources.clear();
}

RawSources::~RawSources() {
  if (!mSources.empty()) alDeleteSources(ALsizei(mSources.size()), mSources.data());
}

void RawSources::Set(int i, const SoundVector& p, float gain) {
  ALuint s = mSources[size_t(i)];
  // OpenAL's axes are right-handed, hence the negated z.
  alSource3f(s, AL_POSITION, p.x, p.y, -p.z);
  alSourcef(s, AL_GAIN, gain);
}

}  // namespace plat
