#pragma once
// One started sound: the channel it got, the time left of a timed sound, the variation last
// chosen and its definition (not owned: it lives in its sound set).
#include <cstdint>
#include <string>

namespace DREV {

struct SoundDef;

class ChannelRecord {
 public:
  ChannelRecord() = default;
  explicit ChannelRecord(SoundDef* definition);

  // Starts the sound unless sound is off, the record is playing or the definition cannot
  // play; picks a new variation each time. False when nothing started.
  bool Play();
  // Whether this record's channel still plays this record's sound; a handle whose channel went
  // to another sound reads false.
  bool IsPlaying() const;
  void Stop();
  void SetPaused(bool paused);
  // The sound system's name of the current sample, or "Sound Not Loaded".
  std::string GetName() const;
  // The current file: the definition's file, or its stem with the variation number.
  std::string CurrentFile() const;

  // Position queries of a playing stream record; 0 otherwise.
  int GetStreamTime() const;
  bool SetStreamTime(int ms);
  int GetStreamLength() const;
  unsigned GetSampleLength() const;

  // Loops for a time without touching the shared definition ("SimplePlaySoundDur").
  void LoopFor(float seconds);
  bool Loops() const;
  float Duration() const;

  int channel = 0;  // sound-system channel handle; 0 means none
  float remaining = 0.0f;
  int variation = 0;
  SoundDef* definition = nullptr;
  // Shared by a record and the copies that continue it in the timed list.
  uint32_t origin = 0;

 private:
  bool mLoopOverride = false;
  float mDurationOverride = -1.0f;
};

}  // namespace DREV
