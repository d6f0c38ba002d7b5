#pragma once
// The sound layer's test backend: no device, every call written as one line of text
// ("PlaySound(-1,Click.wav)=4097"), channels kept with the same allocation, priorities,
// stealing and handles as the real backend. Files are decoded as for real, so bad files fail
// the same way. A sound plays until the test finishes it or stops it; a stream plays until the
// test ends it, which calls its end callback on the caller's thread.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/sound/ChannelTable.h"
#include "platform/sound/SoundSystem.h"

namespace plat {

class RecordingSoundSystem final : public SoundSystem {
 public:
  struct Channel {
    int volume = 255;
    int pan = 128;
    bool paused = false;
    bool is3D = false;
    bool loop = false;
    int frequency = 0;
    float minDistance = 1.0f;
    float maxDistance = 1000000.0f;
    SoundVector position;
    SoundVector velocity;
  };

  // Test controls and views.
  std::vector<std::string> calls;
  int driverCount = 1;
  bool failInit = false;
  void FinishChannel(int channel);
  // Ends the stream as if it had played to its end.
  void EndStream(StreamHandle stream);
  // The recorded calls whose names start with one of the prefixes.
  std::vector<std::string> CallsStartingWith(const std::vector<std::string>& prefixes) const;
  const Channel& ChannelState(int index) const { return mVoices[size_t(index)]; }
  bool IsInitialized() const { return mInitialized; }
  int MasterVolume() const { return mMasterVolume; }
  size_t SampleCount() const { return mSamples.size(); }
  size_t StreamCount() const { return mStreams.size(); }
  SoundVector listenerPosition, listenerVelocity;
  float listenerForward[3] = {0, 0, 1};
  float listenerUp[3] = {0, 1, 0};

  bool SetOutput(int output) override;
  int GetNumDrivers() override;
  std::string GetDriverName(int driver) override;
  unsigned GetDriverCaps(int driver) override;
  bool SetDriver(int driver) override;
  bool Init(int mixRate, int channels, unsigned flags) override;
  void Close() override;
  void Update() override;
  float GetCPUUsage() override { return 0.0f; }
  int GetError() override { return mError; }

  bool SetReserved(int channel, bool reserved) override;
  bool SetSFXMasterVolume(int volume) override;
  bool SetVolumeAbsolute(int channel, int volume) override;
  bool SetPan(int channel, int pan) override;
  bool SetPaused(int channel, bool paused) override;
  bool StopSound(int channel) override;
  bool IsPlaying(int channel) override;
  SampleHandle GetCurrentSample(int channel) override;

  bool Set3DDistanceFactor(float factor) override;
  bool Set3DRolloffFactor(float factor) override;
  bool Set3DMinMaxDistance(int channel, float minDistance, float maxDistance) override;
  bool Set3DAttributes(int channel, const SoundVector* position, const SoundVector* velocity) override;
  void Set3DListenerAttributes(const SoundVector* position, const SoundVector* velocity, float fx, float fy, float fz,
                               float tx, float ty, float tz) override;

  SampleHandle SampleLoad(const std::string& file, unsigned mode) override;
  void SampleFree(SampleHandle sample) override;
  bool SampleSetDefaultsEx(SampleHandle sample, int frequency, int volume, int pan, int priority, int varFrequency,
                           int varVolume, int varPan) override;
  bool SampleSetMode(SampleHandle sample, unsigned mode) override;
  unsigned SampleGetLength(SampleHandle sample) override;
  std::string SampleGetName(SampleHandle sample) override;
  int PlaySound(int channel, SampleHandle sample) override;
  int PlaySoundEx(int channel, SampleHandle sample, bool paused) override;

  StreamHandle StreamOpen(const std::string& file, unsigned mode) override;
  bool StreamClose(StreamHandle stream) override;
  int StreamPlay(int channel, StreamHandle stream) override;
  SampleHandle StreamGetSample(StreamHandle stream) override;
  int StreamGetTime(StreamHandle stream) override;
  bool StreamSetTime(StreamHandle stream, int ms) override;
  int StreamGetLengthMs(StreamHandle stream) override;
  bool StreamSetEndCallback(StreamHandle stream, std::function<void()> callback) override;

  bool CDOpenTray(char drive, bool open) override;

 private:
  struct Sample {
    std::string name;
    unsigned mode = 0;
    unsigned frames = 0;
    int frequency = 44100;
    int volume = 255;
    int pan = 128;
    int priority = 128;
  };
  struct Stream {
    SampleHandle sample = 0;
    std::string name;
    int lengthMs = 0;
    int timeMs = 0;
    int voice = -1;
    std::function<void()> end;
  };

  void Record(const std::string& line) { calls.push_back(line); }
  bool Fail(int error) {
    mError = error;
    return false;
  }
  std::string NameOf(SampleHandle sample) const;
  std::string ChannelText(int channel) const;
  bool VoicePlaying(int index) const;
  void StopIndex(int index);
  template <class F>
  bool ForChannels(int channel, F f);

  bool mInitialized = false;
  int mError = SOUND_ERR_NONE;
  int mMasterVolume = 255;
  float mMinDistance = 1.0f;
  float mMaxDistance = 1000000.0f;
  ChannelTable mChannels;
  std::vector<Channel> mVoices;
  std::vector<bool> mPlaying;
  std::map<SampleHandle, Sample> mSamples;
  std::map<StreamHandle, Stream> mStreams;
  uint32_t mNextHandle = 1;
};

}  // namespace plat
