/*
 * Turns sound requests into text lines in calls and keeps just enough state to answer queries
 * about them. A play request looks up its sample or stream, asks mChannels for a slot, stops what
 * the slot held, then fills the matching entries of mVoices and mPlaying; those three share one
 * index. Callers hold channel handles, which Resolve turns into that index or a negative number.
 * Init has to come before playing, since it sizes the three. Queries leave no line, and mError
 * keeps the latest failure because no success clears it.
 */
#include "platform/sound/RecordingSoundSystem.h"

#include <algorithm>
#include <cstdio>

#include "platform/sound/SoundFile.h"

namespace plat {

namespace {

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Num(float v) {
  char text[32];
  // %g keeps six significant digits and drops trailing zeros: 2.50 is logged as 2.5 and 1000000 as
  // 1e+06.
  std::snprintf(text, sizeof(text), "%g", double(v));
  return text;
}

std::string Vec(const SoundVector* v) { return v ? "(" + Num(v->x) + " " + Num(v->y) + " " + Num(v->z) + ")" : "null"; }

}  // namespace

// Clears only mPlaying, so the slot stays active but counts as silent. A stream on the channel
// keeps its voice and gets no end callback; EndStream is the call for that.
void RecordingSoundSystem::FinishChannel(int channel) {
  int i = mChannels.Resolve(channel);
  if (i >= 0) mPlaying[size_t(i)] = false;
}

void RecordingSoundSystem::EndStream(StreamHandle stream) {
  auto it = mStreams.find(stream);
  if (it == mStreams.end() || it->second.voice < 0) return;
  mPlaying[size_t(it->second.voice)] = false;
  // The stream is detached and rewound before its callback runs, so the callback finds it stopped
  // at time 0 and can start it again with StreamPlay.
  it->second.voice = -1;
  it->second.timeMs = 0;
  if (it->second.end) it->second.end();
}

std::vector<std::string> RecordingSoundSystem::CallsStartingWith(const std::vector<std::string>& prefixes) const {
  std::vector<std::string> out;
  for (const std::string& c : calls) {
    for (const std::string& p : prefixes) {
      if (c.compare(0, p.size(), p) == 0) {
        out.push_back(c);
        break;
      }
    }
  }
  return out;
}

// Takes a stream handle as well as a sample handle. Both come from mNextHandle, so one number
// doesn't mean two things; a number found in neither map, such as a freed 7, is written "?7".
std::string RecordingSoundSystem::NameOf(SampleHandle sample) const {
  auto it = mSamples.find(sample);
  if (it != mSamples.end()) return it->second.name;
  for (auto& [id, s] : mStreams) {
    if (s.sample == sample || id == sample) return s.name;
  }
  return sample == 0 ? "null" : "?" + std::to_string(sample);
}

// Handles from kMaxChannels up are written as # and their low bits, which leaves the rest of the
// handle out of the log; smaller and negative numbers stay as they are. The mask works only while
// kMaxChannels is a power of two.
std::string RecordingSoundSystem::ChannelText(int channel) const {
  if (channel < kMaxChannels) return std::to_string(channel);
  return "#" + std::to_string(channel & (kMaxChannels - 1));
}

// Takes a slot index, not a handle. Both flags are needed, since FinishChannel and EndStream clear
// just mPlaying. A paused voice still counts as playing.
bool RecordingSoundSystem::VoicePlaying(int index) const {
  return mChannels.Slot(index).active && mPlaying[size_t(index)];
}

void RecordingSoundSystem::StopIndex(int index) {
  ChannelSlot& slot = mChannels.Slot(index);
  if (slot.stream != 0) {
    auto it = mStreams.find(slot.stream);
    // The slot may still name a stream that has since moved: played on slot 2 and then on slot 5,
    // it must not be rewound when slot 2 is stopped again, so its own voice decides.
    if (it != mStreams.end() && it->second.voice == index) {
      it->second.voice = -1;
      it->second.timeMs = 0;
    }
  }
  slot.active = false;
  mPlaying[size_t(index)] = false;
}

// Runs f on slot indices, not handles. For kAllChannels an initialised system reports success
// whatever is playing; a single handle that doesn't resolve gives SOUND_ERR_INVALID_HANDLE and f
// isn't run.
template <class F>
bool RecordingSoundSystem::ForChannels(int channel, F f) {
  if (channel == kAllChannels) {
    for (int i = 0; i < mChannels.Count(); ++i) f(i);
    return mInitialized || Fail(SOUND_ERR_UNINITIALIZED);
  }
  int i = mChannels.Resolve(channel);
  if (i < 0) return Fail(SOUND_ERR_INVALID_HANDLE);
  f(i);
  return true;
}

bool RecordingSoundSystem::SetOutput(int output) {
  Record("SetOutput(" + std::to_string(output) + ")");
  return true;
}

int RecordingSoundSystem::GetNumDrivers() { return driverCount; }

std::string RecordingSoundSystem::GetDriverName(int driver) {
  return driver >= 0 && driver < driverCount ? "Recorder " + std::to_string(driver) : std::string();
}

unsigned RecordingSoundSystem::GetDriverCaps(int driver) {
  return driver >= 0 && driver < driverCount ? kCapsHardware : 0;
}

bool RecordingSoundSystem::SetDriver(int driver) {
  // The line is recorded before the range check, so refused requests show up too. With driverCount
  // set to 0 no driver is accepted.
  Record("SetDriver(" + std::to_string(driver) + ")");
  return driver >= 0 && driver < driverCount ? true : Fail(SOUND_ERR_INVALID_PARAM);
}

bool RecordingSoundSystem::Init(int mixRate, int channels, unsigned flags) {
  Record("Init(" + std::to_string(mixRate) + "," + std::to_string(channels) + "," + std::to_string(flags) + ")");
  // A refused Init leaves the channels, voices and mInitialized as they were.
  if (failInit || channels < 1 || channels > kMaxChannels) return Fail(SOUND_ERR_INIT);
  mChannels.Resize(channels);
  mVoices.assign(size_t(channels), Channel{});
  mPlaying.assign(size_t(channels), false);
  mInitialized = true;
  return true;
}

// Sample and stream handles die here, but mNextHandle runs on, so a handle kept from before
// doesn't match anything loaded later. The log, master volume and distance defaults survive.
void RecordingSoundSystem::Close() {
  Record("Close()");
  mInitialized = false;
  mChannels.Resize(0);
  mVoices.clear();
  mPlaying.clear();
  mSamples.clear();
  mStreams.clear();
}

void RecordingSoundSystem::Update() { Record("Update()"); }

bool RecordingSoundSystem::SetReserved(int channel, bool reserved) {
  Record("SetReserved(" + ChannelText(channel) + "," + (reserved ? "1" : "0") + ")");
  int i = mChannels.Resolve(channel);
  if (i < 0) return Fail(SOUND_ERR_INVALID_PARAM);
  mChannels.Slot(i).reserved = reserved;
  return true;
}

bool RecordingSoundSystem::SetSFXMasterVolume(int volume) {
  Record("SetSFXMasterVolume(" + std::to_string(volume) + ")");
  // The log shows the value as asked, the state the clamped one: 300 is logged as 300 and
  // MasterVolume() gives 255. Channel volume and pan work the same way.
  mMasterVolume = std::clamp(volume, 0, 255);
  return true;
}

bool RecordingSoundSystem::SetVolumeAbsolute(int channel, int volume) {
  Record("SetVolumeAbsolute(" + ChannelText(channel) + "," + std::to_string(volume) + ")");
  return ForChannels(channel, [&](int i) { mVoices[size_t(i)].volume = std::clamp(volume, 0, 255); });
}

bool RecordingSoundSystem::SetPan(int channel, int pan) {
  Record("SetPan(" + ChannelText(channel) + "," + std::to_string(pan) + ")");
  return ForChannels(channel, [&](int i) { mVoices[size_t(i)].pan = std::clamp(pan, 0, 255); });
}

bool RecordingSoundSystem::SetPaused(int channel, bool paused) {
  Record("SetPaused(" + ChannelText(channel) + "," + (paused ? "1" : "0") + ")");
  return ForChannels(channel, [&](int i) { mVoices[size_t(i)].paused = paused; });
}

bool RecordingSoundSystem::StopSound(int channel) {
  Record("StopSound(" + ChannelText(channel) + ")");
  return ForChannels(channel, [&](int i) { StopIndex(i); });
}

bool RecordingSoundSystem::IsPlaying(int channel) {
  int i = mChannels.Resolve(channel);
  return i >= 0 && VoicePlaying(i);
}

SampleHandle RecordingSoundSystem::GetCurrentSample(int channel) {
  int i = mChannels.Resolve(channel);
  return i >= 0 && VoicePlaying(i) ? mChannels.Slot(i).sample : 0;
}

bool RecordingSoundSystem::Set3DDistanceFactor(float factor) {
  Record("Set3DDistanceFactor(" + Num(factor) + ")");
  return factor > 0 ? true : Fail(SOUND_ERR_INVALID_PARAM);
}

bool RecordingSoundSystem::Set3DRolloffFactor(float factor) {
  Record("Set3DRolloffFactor(" + Num(factor) + ")");
  return factor >= 0 ? true : Fail(SOUND_ERR_INVALID_PARAM);
}

bool RecordingSoundSystem::Set3DMinMaxDistance(int channel, float minDistance, float maxDistance) {
  Record("Set3DMinMaxDistance(" + ChannelText(channel) + "," + Num(minDistance) + "," + Num(maxDistance) + ")");
  // Written as negated comparisons so that NaN is refused as well. Equal distances pass: 5,5 is
  // accepted and 0,10 is not.
  if (!(minDistance > 0) || !(maxDistance >= minDistance)) return Fail(SOUND_ERR_INVALID_PARAM);
  // Setting all channels also sets the defaults that PlaySoundEx copies into later sounds, even
  // when the call then fails for want of Init.
  if (channel == kAllChannels) {
    mMinDistance = minDistance;
    mMaxDistance = maxDistance;
  }
  return ForChannels(channel, [&](int i) {
    mVoices[size_t(i)].minDistance = minDistance;
    mVoices[size_t(i)].maxDistance = maxDistance;
  });
}

bool RecordingSoundSystem::Set3DAttributes(int channel, const SoundVector* position, const SoundVector* velocity) {
  Record("Set3DAttributes(" + ChannelText(channel) + "," + Vec(position) + "," + Vec(velocity) + ")");
  int i = mChannels.Resolve(channel);
  if (i < 0) return Fail(SOUND_ERR_INVALID_HANDLE);
  Channel& c = mVoices[size_t(i)];
  // A 2D voice accepts the call and ignores it; streams are 2D here, so they land in this case.
  if (!c.is3D) return true;
  if (position) c.position = *position;
  if (velocity) c.velocity = *velocity;
  return true;
}

void RecordingSoundSystem::Set3DListenerAttributes(const SoundVector* position, const SoundVector* velocity, float fx,
                                                   float fy, float fz, float tx, float ty, float tz) {
  Record("Set3DListenerAttributes(" + Vec(position) + "," + Vec(velocity) + ",(" + Num(fx) + " " + Num(fy) + " " +
         Num(fz) + "),(" + Num(tx) + " " + Num(ty) + " " + Num(tz) + "))");
  if (position) listenerPosition = *position;
  if (velocity) listenerVelocity = *velocity;
  listenerForward[0] = fx;
  listenerForward[1] = fy;
  listenerForward[2] = fz;
  listenerUp[0] = tx;
  listenerUp[1] = ty;
  listenerUp[2] = tz;
}

SampleHandle RecordingSoundSystem::SampleLoad(const std::string& file, unsigned mode) {
  // On success the line ends in the file name, not the handle, so expected logs don't depend on
  // how many handles were given out before.
  std::string head = "SampleLoad(" + BaseName(file) + "," + std::to_string(mode) + ")=";
  if (!mInitialized) {
    Record(head + "0");
    mError = SOUND_ERR_UNINITIALIZED;
    return 0;
  }
  PcmData pcm;
  int error = SOUND_ERR_NONE;
  if (!DecodeSoundFile(file, (mode & kMono) != 0, &pcm, &error)) {
    Record(head + "0");
    mError = error;
    return 0;
  }
  SampleHandle id = mNextHandle++;
  Sample& s = mSamples[id];
  s.name = BaseName(file);
  s.mode = mode;
  s.frames = unsigned(pcm.Frames());
  s.frequency = pcm.rate;
  Record(head + s.name);
  return id;
}

void RecordingSoundSystem::SampleFree(SampleHandle sample) {
  Record("SampleFree(" + NameOf(sample) + ")");
  // A stream's sample isn't in mSamples, so freeing it ends here and the stream plays on.
  if (mSamples.erase(sample) == 0) return;
  for (int i = 0; i < mChannels.Count(); ++i) {
    if (mChannels.Slot(i).sample == sample && mChannels.Slot(i).stream == 0) StopIndex(i);
  }
}

bool RecordingSoundSystem::SampleSetDefaultsEx(SampleHandle sample, int frequency, int volume, int pan, int priority,
                                               int varFrequency, int varVolume, int varPan) {
  Record("SampleSetDefaultsEx(" + NameOf(sample) + "," + std::to_string(frequency) + "," + std::to_string(volume) +
         "," + std::to_string(pan) + "," + std::to_string(priority) + "," + std::to_string(varFrequency) + "," +
         std::to_string(varVolume) + "," + std::to_string(varPan) + ")");
  auto it = mSamples.find(sample);
  if (it == mSamples.end()) return Fail(SOUND_ERR_INVALID_HANDLE);
  Sample& s = it->second;
  // A negative argument keeps the present value, and the three var arguments are only logged.
  // Voices already playing don't change, since PlaySoundEx copies these values at the start.
  if (frequency >= 0) s.frequency = frequency;
  if (volume >= 0) s.volume = std::clamp(volume, 0, 255);
  if (pan >= 0) s.pan = std::clamp(pan, 0, 255);
  if (priority >= 0) s.priority = std::clamp(priority, 0, 255);
  return true;
}

bool RecordingSoundSystem::SampleSetMode(SampleHandle sample, unsigned mode) {
  Record("SampleSetMode(" + NameOf(sample) + "," + std::to_string(mode) + ")");
  auto it = mSamples.find(sample);
  if (it == mSamples.end()) return Fail(SOUND_ERR_INVALID_HANDLE);
  // Only the two loop bits are replaced: a k2D sample set to kLoopNormal stays k2D, and a k2D bit
  // passed here is dropped.
  it->second.mode = (it->second.mode & ~(kLoopOff | kLoopNormal)) | (mode & (kLoopOff | kLoopNormal));
  return true;
}

unsigned RecordingSoundSystem::SampleGetLength(SampleHandle sample) {
  auto it = mSamples.find(sample);
  return it == mSamples.end() ? 0 : it->second.frames;
}

std::string RecordingSoundSystem::SampleGetName(SampleHandle sample) {
  auto it = mSamples.find(sample);
  if (it != mSamples.end()) return it->second.name;
  for (auto& [id, s] : mStreams) {
    if (s.sample == sample) return s.name;
  }
  return {};
}

int RecordingSoundSystem::PlaySound(int channel, SampleHandle sample) { return PlaySoundEx(channel, sample, false); }

int RecordingSoundSystem::PlaySoundEx(int channel, SampleHandle sample, bool paused) {
  std::string head = "PlaySound(" + ChannelText(channel) + "," + NameOf(sample) + (paused ? ",paused" : "") + ")=";
  auto it = mSamples.find(sample);
  if (it == mSamples.end()) {
    Record(head + "-1");
    mError = SOUND_ERR_INVALID_HANDLE;
    return kNoChannel;
  }
  const Sample& s = it->second;
  int i = mChannels.Pick(channel, s.priority, [this](int index) { return VoicePlaying(index); });
  if (i < 0) {
    Record(head + "-1");
    mError = channel == kFreeChannel ? SOUND_ERR_CHANNEL_ALLOC : SOUND_ERR_INVALID_PARAM;
    return kNoChannel;
  }
  // Comes before Begin, while the slot still names the old stream. Otherwise that stream would
  // keep voice i, and a later EndStream or StreamClose would silence the new sound.
  StopIndex(i);
  int handle = mChannels.Begin(i, sample, 0, s.priority);
  Channel& c = mVoices[size_t(i)];
  c = Channel{};
  c.volume = s.volume;
  c.pan = s.pan;
  c.paused = paused;
  c.is3D = (s.mode & k2D) == 0;
  c.loop = (s.mode & kLoopNormal) != 0;
  c.frequency = s.frequency;
  c.minDistance = mMinDistance;
  c.maxDistance = mMaxDistance;
  mPlaying[size_t(i)] = true;
  Record(head + ChannelText(handle));
  return handle;
}

StreamHandle RecordingSoundSystem::StreamOpen(const std::string& file, unsigned mode) {
  std::string head = "StreamOpen(" + BaseName(file) + "," + std::to_string(mode) + ")=";
  if (!mInitialized) {
    Record(head + "0");
    mError = SOUND_ERR_UNINITIALIZED;
    return 0;
  }
  SoundFileReader reader;
  int error = SOUND_ERR_NONE;
  if (!reader.Open(file, &error)) {
    Record(head + "0");
    mError = error;
    return 0;
  }
  StreamHandle id = mNextHandle++;
  Stream& s = mStreams[id];
  s.sample = mNextHandle++;
  s.name = BaseName(file);
  // Multiplying first keeps the fraction: 66150 frames at 44100 give 1500 ms, where dividing first
  // would give 1000. Open refuses rates below 1000, so the divisor isn't 0.
  s.lengthMs = int(reader.Frames() * 1000 / reader.Rate());
  Record(head + s.name);
  return id;
}

bool RecordingSoundSystem::StreamClose(StreamHandle stream) {
  Record("StreamClose(" + NameOf(stream) + ")");
  auto it = mStreams.find(stream);
  if (it == mStreams.end()) return Fail(SOUND_ERR_INVALID_HANDLE);
  if (it->second.voice >= 0) StopIndex(it->second.voice);
  mStreams.erase(it);
  return true;
}

int RecordingSoundSystem::StreamPlay(int channel, StreamHandle stream) {
  std::string head = "StreamPlay(" + ChannelText(channel) + "," + NameOf(stream) + ")=";
  auto it = mStreams.find(stream);
  if (it == mStreams.end()) {
    Record(head + "-1");
    mError = SOUND_ERR_INVALID_HANDLE;
    return kNoChannel;
  }
  Stream& s = it->second;
  // A stream has one voice, so a second play stops the first and rewinds to 0; a time set while
  // the stream was idle is kept. If no slot is found below, the stream stays stopped.
  if (s.voice >= 0) StopIndex(s.voice);
  // Priority 256 lies just above the 255 that SampleSetDefaultsEx allows a sample.
  int i = mChannels.Pick(channel, 256, [this](int index) { return VoicePlaying(index); });
  if (i < 0) {
    Record(head + "-1");
    mError = SOUND_ERR_CHANNEL_ALLOC;
    return kNoChannel;
  }
  StopIndex(i);
  int handle = mChannels.Begin(i, s.sample, stream, 256);
  mVoices[size_t(i)] = Channel{};
  mPlaying[size_t(i)] = true;
  s.voice = i;
  Record(head + ChannelText(handle));
  return handle;
}

SampleHandle RecordingSoundSystem::StreamGetSample(StreamHandle stream) {
  auto it = mStreams.find(stream);
  return it == mStreams.end() ? 0 : it->second.sample;
}

int RecordingSoundSystem::StreamGetTime(StreamHandle stream) {
  auto it = mStreams.find(stream);
  return it == mStreams.end() ? 0 : it->second.timeMs;
}

bool RecordingSoundSystem::StreamSetTime(StreamHandle stream, int ms) {
  Record("StreamSetTime(" + NameOf(stream) + "," + std::to_string(ms) + ")");
  auto it = mStreams.find(stream);
  if (it == mStreams.end()) return Fail(SOUND_ERR_INVALID_HANDLE);
  // Time doesn't advance by itself: it moves by this call and returns to 0 on stop or end. In a
  // 1500 ms stream, 2000 becomes 1500 and -5 becomes 0.
  it->second.timeMs = std::clamp(ms, 0, it->second.lengthMs);
  return true;
}

int RecordingSoundSystem::StreamGetLengthMs(StreamHandle stream) {
  auto it = mStreams.find(stream);
  return it == mStreams.end() ? 0 : it->second.lengthMs;
}

bool RecordingSoundSystem::StreamSetEndCallback(StreamHandle stream, std::function<void()> callback) {
  Record("StreamSetEndCallback(" + NameOf(stream) + ")");
  auto it = mStreams.find(stream);
  if (it == mStreams.end()) return Fail(SOUND_ERR_INVALID_HANDLE);
  // Replaces an earlier callback; an empty function removes it, since EndStream tests before
  // calling.
  it->second.end = std::move(callback);
  return true;
}

bool RecordingSoundSystem::CDOpenTray(char drive, bool open) {
  Record(std::string("CDOpenTray(") + drive + "," + (open ? "1" : "0") + ")");
  return Fail(SOUND_ERR_CDDEVICE);
}

}  // namespace plat
