#pragma once
// The sound module: starts the sound system from Config/AudioConfig.xml, owns the table of
// loaded samples and streams, the timed sounds, the 3-D sound players and the current listener,
// the ad-hoc set of the "Simple" console commands and the "SoundSets" asset manager, and runs
// the listener, the 3-D sounds, the timed sounds and the music player once a turn. Without a
// sound device it says so once in the log and everything stays silent.
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DREV/asset/AssetManager.h"
#include "DREV/base/Timer.h"
#include "DREV/engine/Drev.h"
#include "DREV/math/Vector3.h"
#include "audio/AudioConfig.h"
#include "audio/ChannelRecord.h"
#include "audio/SoundDef.h"
#include "audio/SoundSet.h"
#include "platform/sound/SoundSystem.h"

namespace DREV {

class GameClock;
class Listener;
class MusicPlayer;
class Positional;
class SoundPlayer3D;
class CdTrayThread;

// One file's entry in the loaded-sound table: references by mode and the handles.
struct LoadedSound {
  int refs2D = 0;
  int refs3D = 0;
  int streamRefs = 0;
  plat::SampleHandle sample2D = 0;
  plat::SampleHandle sample3D = 0;
  plat::StreamHandle stream = 0;
};

class AudioDrev : public Drev {
 public:
  // Makes the sound system Init starts; by default the OpenAL one.
  using SystemMaker = std::function<std::unique_ptr<plat::SoundSystem>()>;

  // Creates the one instance and stores it in the global pointer.
  static AudioDrev* Create();
  // Registers the console commands (once per process) and creates and starts the music player.
  AudioDrev();
  ~AudioDrev() override;
  AudioDrev(const AudioDrev&) = delete;
  AudioDrev& operator=(const AudioDrev&) = delete;
  // The one instance, or null before the engine creates it and after it deletes it.
  static AudioDrev* Instance();

  // Reads the settings, starts the sound system, reserves the music channel, starts music.
  void Init() override;
  // Releases every set and loaded sound and closes the sound system.
  void Shutdown() override;
  // The factories of SoundPlayer3D and Listener.
  void RegisterTypes() override;
  // Listener, 3-D sounds, timed sounds, music, then the sound system.
  void Update() override;
  // Stops every channel and frees every loaded sound.
  void Reset() override;
  std::string GetDescription() override;
  std::string GetName() override;

  void SetSystemMaker(SystemMaker maker) { mSystemMaker = std::move(maker); }
  // The clock timed sounds and fades run on; by default the engine's game clock.
  void SetGameClock(GameClock* clock) { mGameClock = clock; }
  GameClock* GetGameClock() const;
  // The sound system; null before Init.
  plat::SoundSystem* GetSystem() const { return mSystem.get(); }
  bool IsSoundEnabled() const { return mSoundEnabled; }
  bool Is3DEnabled() const { return m3DEnabled; }
  const AudioConfig& GetConfig() const { return mConfig; }

  void SetSoundVolume(int volume);
  void SetMusicVolume(int volume);
  int GetSoundVolume() const { return mConfig.SoundVolume; }
  int GetMusicVolume() const { return mConfig.MusicVolume; }
  // Sets the music volume without telling the music player (its own fades).
  void ApplyMusicVolume(int volume);

  // The loaded-sound table.
  LoadedSound& GetLoaded(const std::string& file);
  const LoadedSound* FindLoaded(const std::string& file) const;
  const std::map<std::string, LoadedSound>& LoadedSounds() const { return mLoaded; }
  // Takes (or gives back) one reference per file of the definition; a definition holds its
  // references once, whatever the number of calls.
  void LoadSoundDef(SoundDef& definition);
  void ReleaseSoundDef(SoundDef& definition);
  bool HoldsReferences(const SoundDef& definition) const;
  // Frees every sample and stream and empties the table.
  void FreeAllSounds();
  void StopAll();
  float GetCPUUsage() const;

  // Timed sounds.
  void AddTimedSound(const ChannelRecord& record) { mTimed.push_back(record); }
  std::list<ChannelRecord>& TimedSounds() { return mTimed; }
  // One pass: each record present at the start is visited once.
  void UpdateTimedSounds(double dt, bool paused);
  // Stops and drops the timed records that continue one started record.
  void StopTimed(uint32_t origin);
  const ChannelRecord* FindTimed(uint32_t origin) const;
  // Drops the timed and simple records that play a definition about to go.
  void ForgetRecordsOf(const SoundDef* definition);

  // Positioned sounds.
  int DistanceVolume(const Positional& source) const;
  void UpdateChannel3D(ChannelRecord& record, const Positional& source);
  void AddPlayer(SoundPlayer3D* player);
  void RemovePlayer(SoundPlayer3D* player);
  const std::vector<SoundPlayer3D*>& Players() const { return mPlayers; }

  // The listener.
  bool SetListener(Listener* listener);
  Listener* GetListener() const { return mListener; }
  const Vector3& GetListenerPosition() const { return mListenerPosition; }
  void UpdateListener();

  AssetManager<SoundSet>& SoundSets() { return mSoundSets; }
  SoundSet& SimpleSet() { return mSimpleSet; }
  const std::vector<ChannelRecord>& SimpleRecords() const { return mSimpleRecords; }

  // The console commands.
  void OpenCDTray(bool open);
  // Waits for the tray threads started so far; false when one outlives its time-out.
  bool WaitForTrayThreads();
  void SimpleLoadSoundVar(std::string nickname, std::string file, int variations);
  void SimplePlaySound(std::string nickname);
  void SimplePlaySoundDur(std::string nickname, float seconds);
  void SimpleStopSound(std::string nickname);
  void ReloadSoundSettings();

 private:
  bool StartSystem();
  void ApplySettings();
  SoundMode ModeOf(const SoundDef& definition) const;
  void ReleaseEverything();

  AudioConfig mConfig;
  bool m3DEnabled = true;
  bool mSoundEnabled = false;
  std::map<std::string, LoadedSound> mLoaded;
  uint32_t mTableGeneration = 1;
  std::list<ChannelRecord> mTimed;
  std::vector<SoundPlayer3D*> mPlayers;
  Listener* mListener = nullptr;
  Vector3 mListenerPosition;
  Timer mListenerClock;
  SoundSet mSimpleSet;
  std::vector<ChannelRecord> mSimpleRecords;
  AssetManager<SoundSet> mSoundSets;
  SystemMaker mSystemMaker;
  std::unique_ptr<plat::SoundSystem> mSystem;
  GameClock* mGameClock = nullptr;
  std::list<CdTrayThread> mTrayThreads;
  MusicPlayer* mMusic = nullptr;
};

}  // namespace DREV
