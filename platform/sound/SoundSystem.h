#pragma once
// Stands in for FMOD 3's FSOUND calls as the audio code makes them: output and driver choice,
// start-up, channels with priorities, volumes (0-255), pan, pause, reserved channels, 3-D
// attributes and the listener, samples loaded whole, streams decoded on a thread with an
// end-of-stream callback, and the CD tray. Two backends: OpenAL Soft for real output and a
// recording one for tests. Limits: one output device; frequency variation only (no volume or
// pan variation); no CPU figure (always 0); a stream's end callback runs on the stream thread.
#include <functional>
#include <memory>
#include <string>

#include "platform/sound/SoundTypes.h"

namespace plat {

class SoundSystem {
 public:
  virtual ~SoundSystem() = default;

  // Output and drivers, before Init.
  virtual bool SetOutput(int output) = 0;
  virtual int GetNumDrivers() = 0;
  virtual std::string GetDriverName(int driver) = 0;
  virtual unsigned GetDriverCaps(int driver) = 0;
  virtual bool SetDriver(int driver) = 0;
  // Opens the device with this mixing rate and channel count.
  virtual bool Init(int mixRate, int channels, unsigned flags) = 0;
  // Stops everything, frees every sample and stream, closes the device.
  virtual void Close() = 0;
  // Once a turn: applies deferred 3-D changes.
  virtual void Update() = 0;
  virtual float GetCPUUsage() = 0;
  // Code of the last failure (SoundError).
  virtual int GetError() = 0;

  // Channels (an index, a handle, or kAllChannels where noted).
  virtual bool SetReserved(int channel, bool reserved) = 0;
  virtual bool SetSFXMasterVolume(int volume) = 0;
  virtual bool SetVolumeAbsolute(int channel, int volume) = 0;  // kAllChannels allowed
  virtual bool SetPan(int channel, int pan) = 0;                // 0 left, 128 middle, 255 right
  virtual bool SetPaused(int channel, bool paused) = 0;         // kAllChannels allowed
  virtual bool StopSound(int channel) = 0;                      // kAllChannels allowed
  virtual bool IsPlaying(int channel) = 0;
  // The sample playing on the channel (a stream's sample for streams), 0 when none.
  virtual SampleHandle GetCurrentSample(int channel) = 0;

  // 3-D.
  virtual bool Set3DDistanceFactor(float factor) = 0;
  virtual bool Set3DRolloffFactor(float factor) = 0;
  virtual bool Set3DMinMaxDistance(int channel, float minDistance, float maxDistance) = 0;  // kAllChannels allowed
  // Null leaves that vector as it is; 2-D channels ignore the call and succeed.
  virtual bool Set3DAttributes(int channel, const SoundVector* position, const SoundVector* velocity) = 0;
  virtual void Set3DListenerAttributes(const SoundVector* position, const SoundVector* velocity, float fx, float fy,
                                       float fz, float tx, float ty, float tz) = 0;

  // Samples, decoded whole at load.
  virtual SampleHandle SampleLoad(const std::string& file, unsigned mode) = 0;
  virtual void SampleFree(SampleHandle sample) = 0;
  // -1 keeps a value; varFrequency is the most each play moves the frequency (Hz) either way.
  virtual bool SampleSetDefaultsEx(SampleHandle sample, int frequency, int volume, int pan, int priority,
                                   int varFrequency, int varVolume, int varPan) = 0;
  virtual bool SampleSetMode(SampleHandle sample, unsigned mode) = 0;
  virtual unsigned SampleGetLength(SampleHandle sample) = 0;  // frames
  // The file name the sample was loaded from, without folder; empty for none.
  virtual std::string SampleGetName(SampleHandle sample) = 0;
  // Answers the channel handle, or kNoChannel.
  virtual int PlaySound(int channel, SampleHandle sample) = 0;
  virtual int PlaySoundEx(int channel, SampleHandle sample, bool paused) = 0;

  // Streams.
  virtual StreamHandle StreamOpen(const std::string& file, unsigned mode) = 0;
  virtual bool StreamClose(StreamHandle stream) = 0;
  // Plays from the stream's position (the start after an open, a stop or the end).
  virtual int StreamPlay(int channel, StreamHandle stream) = 0;
  virtual SampleHandle StreamGetSample(StreamHandle stream) = 0;
  virtual int StreamGetTime(StreamHandle stream) = 0;  // ms played
  virtual bool StreamSetTime(StreamHandle stream, int ms) = 0;
  virtual int StreamGetLengthMs(StreamHandle stream) = 0;
  // Called once each time the stream plays to its end; on the stream thread, so it should only
  // raise a flag. An empty function removes it.
  virtual bool StreamSetEndCallback(StreamHandle stream, std::function<void()> callback) = 0;

  // Opens (or closes) the tray of a CD drive; false where there is none.
  virtual bool CDOpenTray(char drive, bool open) = 0;
};

// The OpenAL Soft backend.
std::unique_ptr<SoundSystem> CreateOpenALSoundSystem();

}  // namespace plat
