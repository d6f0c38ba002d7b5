// The OpenAL Soft backend of the sound layer. Channels are OpenAL sources; 2-D sounds are
// listener-relative with distance attenuation off, 3-D sounds use the inverse-distance model
// with each channel's minimum and maximum distance. The engine's axes are left-handed, OpenAL's
// right-handed: z is negated on the way in. Streams are decoded by one thread into a queue of
// buffers per stream; every structure here is guarded by one lock, which the thread holds while
// it refills and releases before calling end callbacks.
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "platform/sound/CdTray.h"
#include "platform/sound/ChannelTable.h"
#include "platform/sound/SoundFile.h"
#include "platform/sound/SoundSystem.h"

namespace plat {

namespace {

// Four buffers of 8192 frames hold 32768 frames, about 0.74 s at 44100 Hz. The queue has to
// outlast any time another method holds mLock, because the stream thread cannot refill meanwhile.
constexpr int kStreamBuffers = 4;
constexpr int kStreamBufferFrames = 8192;
// Sample priorities are clamped to 255, so no sample can outrank a stream in Pick. Another stream
// ties at 256 and can take the channel, and an explicit channel index replaces whatever is there.
constexpr int kStreamPriority = 256;  // above every sample's, so music is never stolen
constexpr float kSpeedOfSound = 343.3f;

// Cuts after the last separator of either kind: "music\a/b.wav" gives "b.wav".
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Every count but 1 is taken as stereo, so StreamOpen turns away files with more than two channels
// first.
ALenum FormatOf(int channels) { return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

class OpenALSoundSystem;

// Systems with a device open. The process may end anywhere (an assertion's "Exit", a failed
// start-up, a device failure): an exit handler closes these first, since OpenAL Soft's own
// clean-up aborts now and then on a device left open with its mixer running.
// Never destroyed: a system held by a static object may close after every other static is gone.
std::mutex& OpenLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}
std::vector<OpenALSoundSystem*>& OpenSystems() {
  static auto* open = new std::vector<OpenALSoundSystem*>;
  return *open;
}
void CloseOpenSystemsAtExit();

void RegisterOpen(OpenALSoundSystem* s) {
  static std::once_flag registered;
  // Registered after OpenAL Soft was loaded, so it runs before the library's clean-up.
  std::call_once(registered, [] { std::atexit(CloseOpenSystemsAtExit); });
  std::lock_guard<std::mutex> lock(OpenLock());
  OpenSystems().push_back(s);
}

// Does nothing for a system that is not in the list, so Close may call it before any Init and more
// than once.
void UnregisterOpen(OpenALSoundSystem* s) {
  std::lock_guard<std::mutex> lock(OpenLock());
  std::vector<OpenALSoundSystem*>& open = OpenSystems();
  open.erase(std::remove(open.begin(), open.end(), s), open.end());
}

class OpenALSoundSystem final : public SoundSystem {
 public:
  OpenALSoundSystem() = default;
  ~OpenALSoundSystem() override { Close(); }

  bool SetOutput(int) override { return true; }

  int GetNumDrivers() override { return int(DriverNames().size()); }

  std::string GetDriverName(int driver) override {
    std::vector<std::string> names = DriverNames();
    return driver >= 0 && driver < int(names.size()) ? names[size_t(driver)] : std::string();
  }

  unsigned GetDriverCaps(int driver) override { return driver >= 0 && driver < GetNumDrivers() ? kCapsHardware : 0; }

  // Keeps the name, not the index, and leaves an open device alone: the choice takes effect at the
  // next Init.
  bool SetDriver(int driver) override {
    std::vector<std::string> names = DriverNames();
    if (driver < 0 || driver >= int(names.size())) return Fail(SOUND_ERR_INVALID_PARAM);
    mDriverName = names[size_t(driver)];
    return true;
  }

  bool Init(int mixRate, int channels, unsigned) override {
    // Closes before the parameters are checked, so a failed Init also leaves the system closed,
    // with its samples and streams gone.
    Close();
    if (channels < 1 || channels > kMaxChannels || mixRate < 4000) return Fail(SOUND_ERR_INVALID_PARAM);
    mDevice = alcOpenDevice(mDriverName.empty() ? nullptr : mDriverName.c_str());
    // A chosen device that will not open falls back to the default one.
    if (!mDevice && !mDriverName.empty()) mDevice = alcOpenDevice(nullptr);
    if (!mDevice) return Fail(SOUND_ERR_INIT);
    // Both source counts ask for the full number, since any channel may come to hold a mono or a
    // stereo sound.
    const ALCint attributes[] = {ALC_FREQUENCY, mixRate, ALC_MONO_SOURCES, channels, ALC_STEREO_SOURCES, channels, 0};
    mContext = alcCreateContext(mDevice, attributes);
    if (!mContext || !alcMakeContextCurrent(mContext)) {
      CloseDevice();
      return Fail(SOUND_ERR_INIT);
    }
    // Clears an older error so that the check below reports on alGenSources alone.
    alGetError();
    mSources.assign(size_t(channels), 0);
    alGenSources(channels, mSources.data());
    if (alGetError() != AL_NO_ERROR) {
      // A failed alGenSources creates no sources, so there are none to delete.
      mSources.clear();
      CloseDevice();
      return Fail(SOUND_ERR_INIT);
    }
    // Gain is min / (min + rolloff * (distance - min)), with the distance held between minimum and
    // maximum. With a minimum of 10 and rolloff 1, a sound 40 away plays at 10 / 40 = 0.25.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alSpeedOfSound(kSpeedOfSound);
    mChannels.Resize(channels);
    mVoices.assign(size_t(channels), Voice{});
    // Close leaves this true, and a new thread would end at once without the reset. The tables
    // above are sized before the thread starts because it reads them.
    mStopThread = false;
    mThread = std::thread([this] { StreamThread(); });
    RegisterOpen(this);
    return true;
  }

  void Close() override {
    UnregisterOpen(this);
    // Runs without mLock held across the join: the thread needs that lock to see mStopThread and
    // leave its loop.
    if (mThread.joinable()) {
      {
        std::lock_guard<std::mutex> lock(mLock);
        mStopThread = true;
      }
      mWake.notify_all();
      // The process may end from a stream's end callback, on the stream thread itself.
      if (mThread.get_id() == std::this_thread::get_id())
        mThread.detach();
      else
        mThread.join();
    }
    std::lock_guard<std::mutex> lock(mLock);
    if (!mContext) return;
    // Order matters from here on: sources let go of their buffers, then the buffers, the sources
    // and at last the context are deleted. OpenAL refuses to delete a buffer that a source still
    // holds.
    for (int i = 0; i < mChannels.Count(); ++i) StopIndex(i);
    for (auto& [id, stream] : mStreams) alDeleteBuffers(kStreamBuffers, stream.buffers);
    mStreams.clear();
    for (auto& [id, sample] : mSamples) alDeleteBuffers(1, &sample.buffer);
    mSamples.clear();
    if (!mSources.empty()) alDeleteSources(ALsizei(mSources.size()), mSources.data());
    mSources.clear();
    mVoices.clear();
    mChannels.Resize(0);
    CloseDevice();
  }

  // Stream refills do not depend on this call; the stream thread does them on its own clock.
  void Update() override {
    std::lock_guard<std::mutex> lock(mLock);
    if (mContext) alcProcessContext(mContext);
  }

  float GetCPUUsage() override { return 0.0f; }
  // The last failure recorded. A later success does not clear it.
  int GetError() override { return mError.load(); }

  bool SetReserved(int channel, bool reserved) override {
    std::lock_guard<std::mutex> lock(mLock);
    int i = mChannels.Resolve(channel);
    if (i < 0) return Fail(SOUND_ERR_INVALID_PARAM);
    // Only the search for a free channel heeds this; a sound that names the index still gets it.
    // The flag stays through stops and new sounds until Resize rebuilds the slots.
    mChannels.Slot(i).reserved = reserved;
    return true;
  }

  bool SetSFXMasterVolume(int volume) override {
    std::lock_guard<std::mutex> lock(mLock);
    mMasterVolume = std::clamp(volume, 0, 255);
    for (int i = 0; i < int(mVoices.size()); ++i) ApplyGain(i);
    return true;
  }

  bool SetVolumeAbsolute(int channel, int volume) override {
    std::lock_guard<std::mutex> lock(mLock);
    return ForChannels(channel, [&](int i) {
      mVoices[size_t(i)].volume = std::clamp(volume, 0, 255);
      ApplyGain(i);
    });
  }

  bool SetPan(int channel, int pan) override {
    std::lock_guard<std::mutex> lock(mLock);
    return ForChannels(channel, [&](int i) {
      mVoices[size_t(i)].pan = std::clamp(pan, 0, 255);
      ApplyPosition(i);
    });
  }

  bool SetPaused(int channel, bool paused) override {
    std::lock_guard<std::mutex> lock(mLock);
    return ForChannels(channel, [&](int i) {
      Voice& v = mVoices[size_t(i)];
      // Skipping a call that changes nothing matters when resuming: alSourcePlay on a source
      // already playing would start it again from the beginning.
      if (!mChannels.Slot(i).active || v.paused == paused) return;
      v.paused = paused;
      if (paused) {
        alSourcePause(mSources[size_t(i)]);
      } else {
        alSourcePlay(mSources[size_t(i)]);
      }
    });
  }

  bool StopSound(int channel) override {
    std::lock_guard<std::mutex> lock(mLock);
    return ForChannels(channel, [&](int i) { StopIndex(i); });
  }

  // A paused voice counts as playing.
  bool IsPlaying(int channel) override {
    std::lock_guard<std::mutex> lock(mLock);
    int i = mChannels.Resolve(channel);
    return i >= 0 && VoicePlaying(i);
  }

  SampleHandle GetCurrentSample(int channel) override {
    std::lock_guard<std::mutex> lock(mLock);
    int i = mChannels.Resolve(channel);
    return i >= 0 && VoicePlaying(i) ? mChannels.Slot(i).sample : 0;
  }

  bool Set3DDistanceFactor(float factor) override {
    std::lock_guard<std::mutex> lock(mLock);
    if (!mContext || !(factor > 0)) return Fail(SOUND_ERR_INVALID_PARAM);
    // The factor is the number of world units in a metre: at 100 the speed becomes 34330 units a
    // second. It affects the Doppler shift only, not the fall-off with distance.
    alSpeedOfSound(kSpeedOfSound * factor);
    return true;
  }

  bool Set3DRolloffFactor(float factor) override {
    std::lock_guard<std::mutex> lock(mLock);
    // Written as a negated test so that NaN is refused too.
    if (!(factor >= 0)) return Fail(SOUND_ERR_INVALID_PARAM);
    mRolloff = factor;
    for (int i = 0; i < int(mVoices.size()); ++i) ApplyPosition(i);
    return true;
  }

  bool Set3DMinMaxDistance(int channel, float minDistance, float maxDistance) override {
    std::lock_guard<std::mutex> lock(mLock);
    if (!(minDistance > 0) || !(maxDistance >= minDistance)) return Fail(SOUND_ERR_INVALID_PARAM);
    // Setting all channels also sets the defaults that PlaySoundEx gives to later sounds; a single
    // channel's distances last only until its next sound.
    if (channel == kAllChannels) {
      mMinDistance = minDistance;
      mMaxDistance = maxDistance;
    }
    return ForChannels(channel, [&](int i) {
      mVoices[size_t(i)].minDistance = minDistance;
      mVoices[size_t(i)].maxDistance = maxDistance;
      ApplyPosition(i);
    });
  }

  bool Set3DAttributes(int channel, const SoundVector* position, const SoundVector* velocity) override {
    std::lock_guard<std::mutex> lock(mLock);
    int i = mChannels.Resolve(channel);
    if (i < 0) return Fail(SOUND_ERR_INVALID_HANDLE);
    Voice& v = mVoices[size_t(i)];
    // A 2-D voice accepts the call and ignores it, since its position stands for its pan.
    if (!v.is3D) return true;
    // A null pointer keeps the value from the call before.
    if (position) v.position = *position;
    if (velocity) v.velocity = *velocity;
    ApplyPosition(i);
    return true;
  }

  void Set3DListenerAttributes(const SoundVector* position, const SoundVector* velocity, float fx, float fy, float fz,
                               float tx, float ty, float tz) override {
    std::lock_guard<std::mutex> lock(mLock);
    if (!mContext) return;
    if (position) alListener3f(AL_POSITION, position->x, position->y, -position->z);
    if (velocity) alListener3f(AL_VELOCITY, velocity->x, velocity->y, -velocity->z);
    // Both vectors get the z flip: a listener facing (0, 0, 1) becomes (0, 0, -1), which is
    // straight ahead in OpenAL's axes.
    const ALfloat orientation[] = {fx, fy, -fz, tx, ty, -tz};
    alListenerfv(AL_ORIENTATION, orientation);
  }

  SampleHandle SampleLoad(const std::string& file, unsigned mode) override {
    std::lock_guard<std::mutex> lock(mLock);
    if (!mContext) return FailHandle(SOUND_ERR_UNINITIALIZED);
    PcmData pcm;
    int error = SOUND_ERR_NONE;
    // The channel count is settled here, at load, so a stereo result needs k2D set and kMono
    // clear.
    bool mono = (mode & kMono) != 0 || (mode & k2D) == 0;  // 3-D needs one channel
    if (!DecodeSoundFile(file, mono, &pcm, &error)) return FailHandle(error);
    Sample s;
    s.name = BaseName(file);
    s.mode = mode;
    s.rate = pcm.rate;
    s.frequency = pcm.rate;
    s.frames = unsigned(pcm.Frames());
    alGetError();
    alGenBuffers(1, &s.buffer);
    alBufferData(s.buffer, FormatOf(pcm.channels), pcm.samples.data(), ALsizei(pcm.samples.size() * sizeof(int16_t)),
                 pcm.rate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &s.buffer);
      return FailHandle(SOUND_ERR_MEMORY);
    }
    SampleHandle id = mNextHandle++;
    mSamples.emplace(id, s);
    return id;
  }

  void SampleFree(SampleHandle sample) override {
    std::lock_guard<std::mutex> lock(mLock);
    auto it = mSamples.find(sample);
    if (it == mSamples.end()) return;
    // OpenAL keeps a buffer while a source holds it: whatever plays it stops first.
    for (int i = 0; i < mChannels.Count(); ++i) {
      // Slots are matched without asking whether they are active, because a source that played to
      // its end still holds the buffer. Slots with a stream are left alone.
      if (mChannels.Slot(i).sample == sample && mChannels.Slot(i).stream == 0) StopIndex(i);
    }
    alDeleteBuffers(1, &it->second.buffer);
    mSamples.erase(it);
  }

  bool SampleSetDefaultsEx(SampleHandle sample, int frequency, int volume, int pan, int priority, int varFrequency, int,
                           int) override {
    std::lock_guard<std::mutex> lock(mLock);
    auto it = mSamples.find(sample);
    if (it == mSamples.end()) return Fail(SOUND_ERR_INVALID_HANDLE);
    Sample& s = it->second;
    // A negative argument leaves that setting as it is. The new values reach sounds started later,
    // not voices already playing.
    if (frequency >= 0) s.frequency = frequency;
    if (volume >= 0) s.volume = std::clamp(volume, 0, 255);
    if (pan >= 0) s.pan = std::clamp(pan, 0, 255);
    if (priority >= 0) s.priority = std::clamp(priority, 0, 255);
    if (varFrequency >= 0) s.varFrequency = varFrequency;
    return true;
  }

  bool SampleSetMode(SampleHandle sample, unsigned mode) override {
    std::lock_guard<std::mutex> lock(mLock);
    auto it = mSamples.find(sample);
    if (it == mSamples.end()) return Fail(SOUND_ERR_INVALID_HANDLE);
    // Only the loop bits change; the 2-D and mono bits were used up when the file was decoded.
    // AL_LOOPING is set as a sound starts, so a playing voice keeps its old looping.
    it->second.mode = (it->second.mode & ~(kLoopOff | kLoopNormal)) | (mode & (kLoopOff | kLoopNormal));
    return true;
  }

  // Length in frames. A stream's sample handle is not in mSamples and gives 0.
  unsigned SampleGetLength(SampleHandle sample) override {
    std::lock_guard<std::mutex> lock(mLock);
    auto it = mSamples.find(sample);
    return it == mSamples.end() ? 0 : it->second.frames;
  }

  std::string SampleGetName(SampleHandle sample) override {
    std::lock_guard<std::mutex> lock(mLock);
    auto it = mSamples.find(sample);
    if (it != mSamples.end()) return it->second.name;
    // Streams have a sample handle of their own, which is found only by looking through them.
    for (auto& [id, stream] : mStreams) {
      if (stream.sample == sample) return stream.name;
    }
    return {};
  }

  // Takes no lock, since PlaySoundEx takes it and a std::mutex cannot be locked twice by one
  // thread.
  int PlaySound(int channel, SampleHandle sample) override { return PlaySoundEx(channel, sample, false); }

  int PlaySoundEx(int channel, SampleHandle sample, bool paused) override {
    std::lock_guard<std::mutex> lock(mLock);
    auto it = mSamples.find(sample);
    if (it == mSamples.end()) return FailChannel(SOUND_ERR_INVALID_HANDLE);
    const Sample& s = it->second;
    int i = mChannels.Pick(channel, s.priority, [this](int index) { return VoicePlaying(index); });
    if (i < 0) return FailChannel(channel == kFreeChannel ? SOUND_ERR_CHANNEL_ALLOC : SOUND_ERR_INVALID_PARAM);
    // Has to come before Begin, which overwrites the slot's stream handle: StopIndex needs the old
    // one to rewind a stream that this sound pushes off the channel.
    StopIndex(i);
    int handle = mChannels.Begin(i, sample, 0, s.priority);
    Voice& v = mVoices[size_t(i)];
    // Starts from defaults so that nothing of the channel's previous sound, such as its pause or
    // position, carries over.
    v = Voice{};
    v.volume = s.volume;
    v.pan = s.pan;
    v.is3D = (s.mode & k2D) == 0;
    v.minDistance = mMinDistance;
    v.maxDistance = mMaxDistance;
    v.paused = paused;
    ALuint src = mSources[size_t(i)];
    float frequency = float(s.frequency);
    if (s.varFrequency > 0) {
      // Shifts the rate by up to varFrequency either way: 22050 with a spread of 1000 plays at
      // 21050 to 23050.
      std::uniform_int_distribution<int> spread(-s.varFrequency, s.varFrequency);
      frequency += float(spread(mRandom));
    }
    alSourcei(src, AL_BUFFER, ALint(s.buffer));
    alSourcei(src, AL_LOOPING, (s.mode & kLoopNormal) ? AL_TRUE : AL_FALSE);
    // Pitch is the wanted rate over the file's own: 22050 for a 44100 Hz file gives 0.5. The lower
    // bound keeps it above zero even when the spread exceeds the frequency.
    alSourcef(src, AL_PITCH, std::clamp(frequency / float(s.rate), 0.05f, 10.0f));
    alSource3f(src, AL_VELOCITY, 0, 0, 0);
    ApplyGain(i);
    ApplyPosition(i);
    if (paused) {
      // Played and paused at once, so the source holds its position until it is resumed.
      alSourcePlay(src);
      alSourcePause(src);
    } else {
      alSourcePlay(src);
    }
    return handle;
  }

  StreamHandle StreamOpen(const std::string& file, unsigned) override {
    std::lock_guard<std::mutex> lock(mLock);
    if (!mContext) return FailHandle(SOUND_ERR_UNINITIALIZED);
    auto reader = std::make_unique<SoundFileReader>();
    int error = SOUND_ERR_NONE;
    // The file is opened before the map entry is made, so a failure leaves no half-built stream
    // behind.
    if (!reader->Open(file, &error)) return FailHandle(error);
    if (reader->Channels() > 2) return FailHandle(SOUND_ERR_FILE_FORMAT);
    StreamHandle id = mNextHandle++;
    Stream& s = mStreams[id];
    // Drawn from the same counter as loaded samples, so this handle does not clash with one of
    // theirs.
    s.sample = mNextHandle++;
    s.name = BaseName(file);
    s.reader = std::move(reader);
    alGenBuffers(kStreamBuffers, s.buffers);
    return id;
  }

  bool StreamClose(StreamHandle stream) override {
    std::lock_guard<std::mutex> lock(mLock);
    auto it = mStreams.find(stream);
    if (it == mStreams.end()) return Fail(SOUND_ERR_INVALID_HANDLE);
    // Detaches the queued buffers, without which the delete below would fail.
    if (it->second.voice >= 0) StopIndex(it->second.voice);
    alDeleteBuffers(kStreamBuffers, it->second.buffers);
    mStreams.erase(it);
    return true;
  }

  int StreamPlay(int channel, StreamHandle stream) override {
    std::lock_guard<std::mutex> lock(mLock);
    auto it = mStreams.find(stream);
    if (it == mStreams.end()) return FailChannel(SOUND_ERR_INVALID_HANDLE);
    Stream& s = it->second;
    // Frees the stream's own channel before Pick looks for one and rewinds it, so replaying a
    // stream starts at the beginning. A stream not on a channel keeps the position StreamSetTime
    // gave it. If Pick then fails, the stream stays stopped.
    if (s.voice >= 0) StopIndex(s.voice);
    int i = mChannels.Pick(channel, kStreamPriority, [this](int index) { return VoicePlaying(index); });
    if (i < 0) return FailChannel(SOUND_ERR_CHANNEL_ALLOC);
    StopIndex(i);
    int handle = mChannels.Begin(i, s.sample, stream, kStreamPriority);
    Voice& v = mVoices[size_t(i)];
    v = Voice{};
    v.isStream = true;
    ALuint src = mSources[size_t(i)];
    // An empty buffer returns the source to an undetermined type, so it can take a queue after
    // having held a single sample buffer.
    alSourcei(src, AL_BUFFER, 0);
    alSourcei(src, AL_LOOPING, AL_FALSE);
    alSourcef(src, AL_PITCH, 1.0f);
    ApplyGain(i);
    ApplyPosition(i);
    s.voice = i;
    s.playing = true;
    // The queue is filled before the play call, as a source started empty would stop at once.
    FillQueue(s, src);
    alSourcePlay(src);
    mWake.notify_all();
    return handle;
  }

  SampleHandle StreamGetSample(StreamHandle stream) override {
    std::lock_guard<std::mutex> lock(mLock);
    auto it = mStreams.find(stream);
    return it == mStreams.end() ? 0 : it->second.sample;
  }

  int StreamGetTime(StreamHandle stream) override {
    std::lock_guard<std::mutex> lock(mLock);
    auto it = mStreams.find(stream);
    if (it == mStreams.end()) return 0;
    const Stream& s = it->second;
    int64_t frame = s.baseFrame;
    if (s.playing && s.voice >= 0) {
      ALint offset = 0;
      // The offset counts from the start of the oldest buffer still queued, which is where
      // baseFrame stands. With baseFrame 8192, offset 4096 and 44100 Hz, the time is 12288 * 1000
      // / 44100 = 278 ms.
      alGetSourcei(mSources[size_t(s.voice)], AL_SAMPLE_OFFSET, &offset);
      frame += offset;
    }
    return int(frame * 1000 / s.reader->Rate());
  }

  bool StreamSetTime(StreamHandle stream, int ms) override {
    std::lock_guard<std::mutex> lock(mLock);
    auto it = mStreams.find(stream);
    if (it == mStreams.end()) return Fail(SOUND_ERR_INVALID_HANDLE);
    Stream& s = it->second;
    // Widened to 64 bits before multiplying: at 44100 Hz an int would overflow past about 48
    // seconds. 1500 ms gives frame 66150; negative times become 0, and times past the end become
    // the last frame.
    int64_t frame = std::clamp<int64_t>(int64_t(std::max(ms, 0)) * s.reader->Rate() / 1000, 0, s.reader->Frames() - 1);
    bool playing = s.playing && s.voice >= 0;
    ALuint src = playing ? mSources[size_t(s.voice)] : 0;
    if (playing) {
      // The queue can be dropped only from a stopped source. Stopping marks every buffer as
      // processed, and the empty buffer then releases them all for refilling.
      alSourceStop(src);
      alSourcei(src, AL_BUFFER, 0);
    }
    s.reader->Seek(frame);
    s.baseFrame = frame;
    // Cleared because the old position may have reached the end of the file; left set, it would
    // keep FillQueue from reading.
    s.eof = false;
    if (playing) {
      FillQueue(s, src);
      alSourcePlay(src);
      // Stopping lost the source's paused state, so it is played and paused again to match the
      // voice.
      if (mVoices[size_t(s.voice)].paused) alSourcePause(src);
    }
    return true;
  }

  int StreamGetLengthMs(StreamHandle stream) override {
    std::lock_guard<std::mutex> lock(mLock);
    auto it = mStreams.find(stream);
    return it == mStreams.end() ? 0 : int(it->second.reader->Frames() * 1000 / it->second.reader->Rate());
  }

  bool StreamSetEndCallback(StreamHandle stream, std::function<void()> callback) override {
    std::lock_guard<std::mutex> lock(mLock);
    auto it = mStreams.find(stream);
    if (it == mStreams.end()) return Fail(SOUND_ERR_INVALID_HANDLE);
    it->second.end = std::move(callback);
    return true;
  }

  bool CDOpenTray(char drive, bool open) override { return MoveCdTray(drive, open) ? true : Fail(SOUND_ERR_CDDEVICE); }

 private:
  // The rate is the decoded file's own and the frequency is the playback rate asked for; their
  // ratio is the pitch. The volume, pan and priority are copied when a sound starts.
  struct Sample {
    std::string name;
    unsigned mode = 0;
    ALuint buffer = 0;
    unsigned frames = 0;
    int rate = 44100;
    int frequency = 44100;
    int volume = 255;
    int pan = 128;
    int priority = 128;
    int varFrequency = 0;
  };
  // While on a channel, voice holds its index and playing is true, also during a pause; Rewind
  // resets both. eof means the file has no more to read, though queued buffers may still be
  // sounding.
  struct Stream {
    SampleHandle sample = 0;
    std::string name;
    std::unique_ptr<SoundFileReader> reader;
    ALuint buffers[kStreamBuffers] = {};
    int bufferFrames[kStreamBuffers] = {};
    int voice = -1;
    bool playing = false;
    bool eof = false;
    int64_t baseFrame = 0;  // frame at the start of the oldest queued buffer
    std::function<void()> end;
  };
  // Settings of the sound on one channel, kept here so that ApplyGain and ApplyPosition can send
  // them to the source again whenever a shared value changes.
  struct Voice {
    int volume = 255;
    int pan = 128;
    bool paused = false;
    bool is3D = false;
    bool isStream = false;
    float minDistance = 1.0f;
    float maxDistance = 1000000.0f;
    SoundVector position;
    SoundVector velocity;
  };

  std::vector<std::string> DriverNames() {
    std::vector<std::string> names;
    const ALCchar* list = nullptr;
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT"))
      list = alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER);
    else
      list = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    // The names lie end to end, each with its own zero, and an empty name ends the list. After
    // "abc" the pointer moves 4 characters, to the start of the next name.
    while (list && *list) {
      names.emplace_back(list);
      list += names.back().size() + 1;
    }
    return names;
  }

  void CloseDevice() {
    // A context is released before it is destroyed, and the device closes last, once it has no
    // context. Either pointer may be null here, since Init calls this after a partial start.
    alcMakeContextCurrent(nullptr);
    if (mContext) alcDestroyContext(mContext);
    if (mDevice) alcCloseDevice(mDevice);
    mContext = nullptr;
    mDevice = nullptr;
  }

  bool Fail(int error) {
    mError = error;
    return false;
  }
  uint32_t FailHandle(int error) {
    mError = error;
    return 0;
  }
  int FailChannel(int error) {
    mError = error;
    return kNoChannel;
  }

  // Runs f on every channel, or on the one the argument resolves to. A handle whose channel has
  // been taken over fails, so a late call cannot alter the newer sound. Expects mLock held, as the
  // helpers after it do.
  template <class F>
  bool ForChannels(int channel, F f) {
    if (channel == kAllChannels) {
      for (int i = 0; i < mChannels.Count(); ++i) f(i);
      return mChannels.Count() > 0 || Fail(SOUND_ERR_UNINITIALIZED);
    }
    int i = mChannels.Resolve(channel);
    if (i < 0) return Fail(SOUND_ERR_INVALID_HANDLE);
    f(i);
    return true;
  }

  bool VoicePlaying(int i) {
    if (!mChannels.Slot(i).active) return false;
    const Voice& v = mVoices[size_t(i)];
    if (v.isStream) {
      auto it = mStreams.find(mChannels.Slot(i).stream);
      // Uses the stream's flag, not the source state: a source that ran dry for a moment is
      // stopped, yet its stream has not ended.
      return it != mStreams.end() && it->second.playing;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(mSources[size_t(i)], AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
  }

  // Leaves the generation alone, so the sound's handle still resolves until another sound begins
  // here. End callbacks are not called for a stream stopped this way.
  void StopIndex(int i) {
    ChannelSlot& slot = mChannels.Slot(i);
    ALuint src = mSources[size_t(i)];
    alSourceStop(src);
    alSourcei(src, AL_BUFFER, 0);
    if (mVoices[size_t(i)].isStream) {
      auto it = mStreams.find(slot.stream);
      // Rewinds only if the stream still counts this channel as its own.
      if (it != mStreams.end() && it->second.voice == i) Rewind(it->second);
    }
    slot.active = false;
    mVoices[size_t(i)].isStream = false;
  }

  void Rewind(Stream& s) {
    s.playing = false;
    s.voice = -1;
    s.reader->Seek(0);
    s.baseFrame = 0;
    s.eof = false;
  }

  void ApplyGain(int i) {
    if (i >= int(mSources.size())) return;
    const Voice& v = mVoices[size_t(i)];
    float gain = float(v.volume) / 255.0f;
    // The master volume applies to samples, not streams. With volume and master both at 128, a
    // sample gets about 0.25 and a stream about 0.5.
    if (!v.isStream) gain *= float(mMasterVolume) / 255.0f;
    alSourcef(mSources[size_t(i)], AL_GAIN, gain);
  }

  void ApplyPosition(int i) {
    if (i >= int(mSources.size())) return;
    const Voice& v = mVoices[size_t(i)];
    ALuint src = mSources[size_t(i)];
    if (v.is3D) {
      alSourcei(src, AL_SOURCE_RELATIVE, AL_FALSE);
      alSourcef(src, AL_ROLLOFF_FACTOR, mRolloff);
      alSourcef(src, AL_REFERENCE_DISTANCE, v.minDistance);
      alSourcef(src, AL_MAX_DISTANCE, v.maxDistance);
      alSource3f(src, AL_POSITION, v.position.x, v.position.y, -v.position.z);
      alSource3f(src, AL_VELOCITY, v.velocity.x, v.velocity.y, -v.velocity.z);
    } else {
      // Pan as a direction on the unit circle in front of the listener.
      float p = std::clamp((float(v.pan) - 128.0f) / 127.0f, -1.0f, 1.0f);
      alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
      // With no rolloff the distance of 1 does not change the volume.
      alSourcef(src, AL_ROLLOFF_FACTOR, 0.0f);
      alSource3f(src, AL_POSITION, p, 0.0f, -std::sqrt(1.0f - p * p));
      alSource3f(src, AL_VELOCITY, 0, 0, 0);
    }
  }

  // Decodes into buffer b; false (and the end marked) when the file has no more frames.
  bool FillBuffer(Stream& s, int b) {
    std::vector<int16_t> data(size_t(kStreamBufferFrames) * size_t(s.reader->Channels()));
    int64_t got = s.reader->Read(data.data(), kStreamBufferFrames);
    // A short read marks the end while its frames are still queued. A file of 20000 frames fills
    // 8192, 8192 and 3616, and the third read sets eof; a file that divides evenly needs one more
    // read, which returns nothing.
    if (got < kStreamBufferFrames) s.eof = true;
    if (got <= 0) return false;
    alBufferData(s.buffers[b], FormatOf(s.reader->Channels()), data.data(),
                 ALsizei(got * s.reader->Channels() * int64_t(sizeof(int16_t))), s.reader->Rate());
    s.bufferFrames[b] = int(got);
    return true;
  }

  // Needs a source with nothing queued, because it writes to the buffers from the first on, and
  // OpenAL refuses new data for a buffer in use.
  void FillQueue(Stream& s, ALuint src) {
    for (int b = 0; b < kStreamBuffers && !s.eof; ++b) {
      if (FillBuffer(s, b)) alSourceQueueBuffers(src, 1, &s.buffers[b]);
    }
  }

  int BufferIndex(const Stream& s, ALuint buffer) const {
    for (int b = 0; b < kStreamBuffers; ++b) {
      if (s.buffers[b] == buffer) return b;
    }
    return -1;
  }

  // One refill pass over a playing stream; answers true when it has just played to its end.
  bool Service(Stream& s) {
    if (!s.playing || s.voice < 0) return false;
    ALuint src = mSources[size_t(s.voice)];
    ALint processed = 0;
    alGetSourcei(src, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(src, 1, &buffer);
      int b = BufferIndex(s, buffer);
      if (b < 0) continue;
      // Unqueuing a buffer lowers the source's sample offset by that buffer's frames, so adding
      // them here keeps StreamGetTime from jumping back.
      s.baseFrame += s.bufferFrames[b];
      if (!s.eof && FillBuffer(s, b)) alSourceQueueBuffers(src, 1, &buffer);
    }
    ALint queued = 0;
    alGetSourcei(src, AL_BUFFERS_QUEUED, &queued);
    // Both tests are needed: an empty queue without eof is only a late refill, and eof with
    // buffers queued still has sound to play.
    if (queued == 0 && s.eof) {
      // Saved first, as Rewind sets it to -1.
      int voice = s.voice;
      Rewind(s);
      mChannels.Slot(voice).active = false;
      mVoices[size_t(voice)].isStream = false;
      return true;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(src, AL_SOURCE_STATE, &state);
    // A source that ran dry before the refill stops; it goes on once it has data again.
    if (state == AL_STOPPED && queued > 0 && !mVoices[size_t(s.voice)].paused) alSourcePlay(src);
    return false;
  }

  void StreamThread() {
    std::unique_lock<std::mutex> lock(mLock);
    while (!mStopThread) {
      // Callbacks are copied out and run after the walk over mStreams, with the lock released.
      // They may then call this system, and even close their own stream, without a deadlock or a
      // broken iterator.
      std::vector<std::function<void()>> ended;
      for (auto& [id, s] : mStreams) {
        if (Service(s) && s.end) ended.push_back(s.end);
      }
      if (!ended.empty()) {
        lock.unlock();
        for (auto& f : ended) f();
        lock.lock();
      }
      // StreamPlay and Close wake the thread early. The time-out paces the refills and also covers
      // a wake sent while callbacks were running, which nobody was waiting for.
      mWake.wait_for(lock, std::chrono::milliseconds(10));
    }
  }

  ALCdevice* mDevice = nullptr;
  ALCcontext* mContext = nullptr;
  std::string mDriverName;
  // One source per channel: index i means the same channel here, in mVoices and in mChannels, so
  // all three are resized together.
  std::vector<ALuint> mSources;
  std::vector<Voice> mVoices;
  ChannelTable mChannels;
  std::map<SampleHandle, Sample> mSamples;
  std::map<StreamHandle, Stream> mStreams;
  // Close does not reset this, so handles from before a new Init do not name newly loaded sounds.
  uint32_t mNextHandle = 1;
  int mMasterVolume = 255;
  float mRolloff = 1.0f;
  float mMinDistance = 1.0f;
  float mMaxDistance = 1000000.0f;
  // The fixed seed makes the frequency spread follow the same sequence in each new system.
  std::minstd_rand mRandom{1};
  // Atomic because GetError reads it without taking mLock.
  std::atomic<int> mError{SOUND_ERR_NONE};
  // Not recursive: public methods take it once, and the private helpers they call must not take it
  // again.
  std::mutex mLock;
  std::condition_variable mWake;
  bool mStopThread = false;
  std::thread mThread;
};

void CloseOpenSystemsAtExit() {
  std::vector<OpenALSoundSystem*> open;
  {
    std::lock_guard<std::mutex> lock(OpenLock());
    // Works on a copy because Close calls UnregisterOpen, which takes OpenLock and erases from the
    // list; holding the lock across the loop would deadlock.
    open = OpenSystems();
  }
  for (OpenALSoundSystem* s : open) s->Close();
}

}  // namespace

// No device is opened here; that waits for Init.
std::unique_ptr<SoundSystem> CreateOpenALSoundSystem() { return std::make_unique<OpenALSoundSystem>(); }

}  // namespace plat
