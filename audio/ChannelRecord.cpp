/*
 * Starts one sound on a channel and later answers questions about it. Play picks a variation, has
 * the audio drev load the definition's files when needed, and starts the stream or sample the
 * loaded mode calls for. Stop, pause and the stream queries first go through IsPlaying, because a
 * channel number alone does not prove the sound is still this record's. The drev's loaded-sound
 * table, keyed by the current file, is the shared state behind all of this.
 */
#include "audio/ChannelRecord.h"

#include "DREV/base/Log.h"
#include "audio/AudioDrev.h"
#include "audio/SoundDef.h"
#include "platform/sound/SoundSystem.h"
#include "platform/sys/Random.h"

namespace DREV {

namespace {
// Counting starts at 1, which keeps 0 for default-constructed records.
uint32_t gNextOrigin = 1;
}

ChannelRecord::ChannelRecord(SoundDef* def)
    : remaining(def ? def->LoopDuration : 0.0f), definition(def), origin(gNextOrigin++) {}

// Call this before Play: Play reads the override to choose the loop mode and copies the record,
// remaining time included, into the timed list.
void ChannelRecord::LoopFor(float seconds) {
  mLoopOverride = true;
  mDurationOverride = NormaliseLoopDuration(seconds);
  remaining = mDurationOverride;
}

bool ChannelRecord::Loops() const { return definition && (definition->IsLooping || mLoopOverride); }

float ChannelRecord::Duration() const {
  if (mLoopOverride) return mDurationOverride;
  return definition ? definition->LoopDuration : -1.0f;
}

std::string ChannelRecord::CurrentFile() const {
  if (!definition) return {};
  return definition->FileName(variation);
}

bool ChannelRecord::Play() {
  AudioDrev* drev = AudioDrev::Instance();
  if (!drev || !drev->IsSoundEnabled() || !definition || IsPlaying()) return false;
  if (!definition->Problem().empty()) return false;
  SoundDef& def = *definition;
  // With 3 variations, a draw of 7 gives 7 % 3 + 1 = 2. The file name below depends on this
  // choice.
  if (def.numVariations > 1) variation = plat::Random15() % def.numVariations + 1;
  std::string file = CurrentFile();
  if (!drev->HoldsReferences(def) || !drev->FindLoaded(file)) drev->LoadSoundDef(def);
  const LoadedSound* loaded = drev->FindLoaded(file);
  plat::SoundSystem& sound = *drev->GetSystem();
  SoundMode mode = def.loadedMode;
  int got = plat::kNoChannel;
  if (mode == SOUND_MODE_STREAM) {
    got = sound.StreamPlay(def.DefaultChannel, loaded ? loaded->stream : 0);
  } else {
    plat::SampleHandle sample = loaded ? (mode == SOUND_MODE_3D ? loaded->sample3D : loaded->sample2D) : 0;
    // The loop mode is set on every play: the sample is shared with definitions that do not loop.
    bool loopInside = Loops() && def.numVariations < 2;
    if (sample) sound.SampleSetMode(sample, loopInside ? plat::kLoopNormal : plat::kLoopOff);
    got = mode == SOUND_MODE_3D ? sound.PlaySoundEx(def.DefaultChannel, sample, false)
                                : sound.PlaySound(def.DefaultChannel, sample);
  }
  if (got == plat::kNoChannel) {
    // Clearing the channel makes IsPlaying read false after a failed start.
    channel = 0;
    Log("Error Playing Sound " + file + " " + plat::SoundErrorText(sound.GetError()), LOG_GENERAL);
    return false;
  }
  channel = got;
  // The copy is made after the channel is set, so it carries both channel and origin. A plain
  // endless loop, one variation and a duration of -1, stays out of the list because the sample
  // loops by itself.
  if (mode != SOUND_MODE_STREAM && Loops() && (Duration() > 0 || def.numVariations > 1)) drev->AddTimedSound(*this);
  if (def.DefaultChannel == kMusicChannel) sound.SetVolumeAbsolute(kMusicChannel, drev->GetMusicVolume());
  return true;
}

// Compares the sample now on the channel with the one the table holds for the current file, so the
// result depends on variation staying unchanged while the sound plays.
bool ChannelRecord::IsPlaying() const {
  AudioDrev* drev = AudioDrev::Instance();
  if (channel == 0 || !definition || !drev || !drev->GetSystem()) return false;
  const LoadedSound* loaded = drev->FindLoaded(CurrentFile());
  if (!loaded) return false;
  plat::SoundSystem& sound = *drev->GetSystem();
  plat::SampleHandle sample = 0;
  switch (definition->loadedMode) {
    case SOUND_MODE_STREAM:
      if (loaded->streamRefs > 0 && loaded->stream) sample = sound.StreamGetSample(loaded->stream);
      break;
    case SOUND_MODE_3D: sample = loaded->sample3D; break;
    case SOUND_MODE_2D: sample = loaded->sample2D; break;
  }
  return sample != 0 && sound.GetCurrentSample(channel) == sample;
}

// Copies in the timed list are not removed here; AudioDrev::StopTimed drops those by origin.
void ChannelRecord::Stop() {
  if (IsPlaying()) AudioDrev::Instance()->GetSystem()->StopSound(channel);
}

void ChannelRecord::SetPaused(bool paused) {
  if (IsPlaying()) AudioDrev::Instance()->GetSystem()->SetPaused(channel, paused);
}

std::string ChannelRecord::GetName() const {
  AudioDrev* drev = AudioDrev::Instance();
  if (drev && drev->GetSystem() && definition) {
    if (const LoadedSound* loaded = drev->FindLoaded(CurrentFile())) {
      plat::SoundSystem& sound = *drev->GetSystem();
      plat::SampleHandle sample = 0;
      switch (definition->loadedMode) {
        case SOUND_MODE_STREAM: sample = loaded->stream ? sound.StreamGetSample(loaded->stream) : 0; break;
        case SOUND_MODE_3D: sample = loaded->sample3D; break;
        case SOUND_MODE_2D: sample = loaded->sample2D; break;
      }
      if (sample) return sound.SampleGetName(sample);
    }
  }
  return "Sound Not Loaded";
}

namespace {
// A non-zero result implies that the drev and its sound system exist, which is why the callers
// below use both without checking.
plat::StreamHandle PlayingStream(const ChannelRecord& r) {
  if (!r.definition || r.definition->loadedMode != SOUND_MODE_STREAM || !r.IsPlaying()) return 0;
  const LoadedSound* loaded = AudioDrev::Instance()->FindLoaded(r.CurrentFile());
  return loaded ? loaded->stream : 0;
}
}  // namespace

int ChannelRecord::GetStreamTime() const {
  plat::StreamHandle s = PlayingStream(*this);
  return s ? AudioDrev::Instance()->GetSystem()->StreamGetTime(s) : 0;
}

bool ChannelRecord::SetStreamTime(int ms) {
  plat::StreamHandle s = PlayingStream(*this);
  return s ? AudioDrev::Instance()->GetSystem()->StreamSetTime(s, ms) : false;
}

int ChannelRecord::GetStreamLength() const {
  plat::StreamHandle s = PlayingStream(*this);
  return s ? AudioDrev::Instance()->GetSystem()->StreamGetLengthMs(s) : 0;
}

unsigned ChannelRecord::GetSampleLength() const {
  plat::StreamHandle s = PlayingStream(*this);
  if (!s) return 0;
  plat::SoundSystem& sound = *AudioDrev::Instance()->GetSystem();
  return sound.SampleGetLength(sound.StreamGetSample(s));
}

}  // namespace DREV
