/*
 * Runs the sound side of the engine: it loads the settings, starts the sound system, shares loaded
 * samples and streams among sound definitions by counting references, and places sounds by
 * distance from the listener. Init must succeed before anything is heard, and mSoundEnabled gates
 * most work until then. Each Update moves the listener, then the players, the timed sounds and the
 * music, and lets the sound system take it all in last. Freeing the whole table of loaded sounds
 * raises a generation number, which voids every reference a definition still claims. Console
 * commands reach the current object through a global pointer.
 */
#include "audio/AudioDrev.h"

#include <algorithm>

#include "DREV/base/GameClock.h"
#include "DREV/base/Log.h"
#include "DREV/base/TextUtil.h"
#include "DREV/base/VirtualThread.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/CompID.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
#include "DREV/console/FreeCommand.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/math/Quat.h"
#include "audio/Listener.h"
#include "audio/MusicPlayer.h"
#include "audio/SoundPlayer3D.h"
#include "platform/sys/PathResolver.h"

namespace DREV {

namespace {

AudioDrev* gInstance = nullptr;

constexpr int kMixRate = 44100;
constexpr int kChannelCount = 32;
// The far limit given to the sound system; the audible cut-off is worked out in DistanceVolume
// from MaxAudioDist.
constexpr float kMaxDistance = 1000000.0f;
constexpr unsigned kStreamMode = plat::k2D | plat::k16Bits;                                  // 0x2010
constexpr unsigned kSample3DMode = plat::k16Bits | plat::kMono;                              // 0x0030
constexpr unsigned kSample2DMode = plat::k2D | plat::kSigned | plat::kMono | plat::k16Bits;  // 0x2130
constexpr int kFrequencyVariation = 2000;

std::string ErrorText(plat::SoundSystem& sound) { return plat::SoundErrorText(sound.GetError()); }

// The console commands reach the current drev, so they are registered once per process.
void CmdOpenCDTray(bool open) {
  if (AudioDrev* a = AudioDrev::Instance()) a->OpenCDTray(open);
}
void CmdSimpleLoadSoundVar(std::string nickname, std::string file, int32_t variations) {
  if (AudioDrev* a = AudioDrev::Instance()) a->SimpleLoadSoundVar(nickname, file, variations);
}
void CmdSimplePlaySound(std::string nickname) {
  if (AudioDrev* a = AudioDrev::Instance()) a->SimplePlaySound(nickname);
}
void CmdSimplePlaySoundDur(std::string nickname, float seconds) {
  if (AudioDrev* a = AudioDrev::Instance()) a->SimplePlaySoundDur(nickname, seconds);
}
void CmdSimpleStopSound(std::string nickname) {
  if (AudioDrev* a = AudioDrev::Instance()) a->SimpleStopSound(nickname);
}
void CmdSetSoundVolume(int32_t volume) {
  if (AudioDrev* a = AudioDrev::Instance()) a->SetSoundVolume(volume);
}
void CmdSetMusicVolume(int32_t volume) {
  if (AudioDrev* a = AudioDrev::Instance()) a->SetMusicVolume(volume);
}
void CmdReloadSoundSettings() {
  if (AudioDrev* a = AudioDrev::Instance()) a->ReloadSoundSettings();
}
// Without a drev the answer is 0, the same as for a silent setting.
int32_t CmdGetSoundVolume() {
  AudioDrev* a = AudioDrev::Instance();
  return a ? a->GetSoundVolume() : 0;
}
int32_t CmdGetMusicVolume() {
  AudioDrev* a = AudioDrev::Instance();
  return a ? a->GetMusicVolume() : 0;
}

// The flag outlives any one drev, so creating a second one doesn't add the commands again.
void RegisterCommandsOnce() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  Console& c = Console::Instance();
  c.AddCommand("OpenCDTray", MakeCommand(&CmdOpenCDTray), "Opens the CD Tray");
  c.AddCommand("SimpleLoadSoundVar", MakeCommand(&CmdSimpleLoadSoundVar), "Str Nickname, str filename, int numVars");
  c.AddCommand("SimplePlaySound", MakeCommand(&CmdSimplePlaySound),
               "Str, Plays a sound in 2D BY NICKNAME (non-streamed)");
  c.AddCommand("SimplePlaySoundDur", MakeCommand(&CmdSimplePlaySoundDur),
               "Str, int, Plays a sound in BY NICKNAME for dur");
  c.AddCommand("SimpleStopSound", MakeCommand(&CmdSimpleStopSound), "Str, Stop a sound in BY NICKNAME");
  c.AddCommand("SetSoundVolume", MakeCommand(&CmdSetSoundVolume), "Set the Global Volume for Sounds (not music)",
               {{0, kVolumeRange}});
  c.AddCommand("SetMusicVolume", MakeCommand(&CmdSetMusicVolume), "Set the Global Volume for Music (not sounds)",
               {{0, kVolumeRange}});
  c.AddCommand("ReloadSoundSettings", MakeCommand(&CmdReloadSoundSettings),
               "Reloads all settings from the AudioConfig file");
  c.AddCommand("GetSoundVolume", MakeCommand(&CmdGetSoundVolume), "Get the Global Volume for Sounds (not music)");
  c.AddCommand("GetMusicVolume", MakeCommand(&CmdGetMusicVolume), "Get the Global Volume for Music (not sounds)");
}

}  // namespace

// The CD tray moves on a thread of its own, which ends by returning.
class CdTrayThread : public VirtualThread {
 public:
  CdTrayThread(plat::SoundSystem* sound, bool open) : mSound(sound), mOpen(open) { mStopTimeout = 4.0f; }
  // Run reads this class's members, so the thread is waited for here.
  ~CdTrayThread() override { Stop(); }

 protected:
  void Run() override {
    if (!mSound->CDOpenTray('D', mOpen)) Log("No CD drive: the tray stays as it is", LOG_GENERAL);
  }

 private:
  // Not owned. The drev's destructor clears the tray threads before it resets the system, so the
  // pointer outlives Run.
  plat::SoundSystem* mSound;
  bool mOpen;
};

AudioDrev* AudioDrev::Create() { return new AudioDrev(); }

// The instance is set first, so code reached while the music player starts can already find the
// drev. The sound system itself waits for Init.
AudioDrev::AudioDrev() {
  gInstance = this;
  RegisterCommandsOnce();
  mMusic = new MusicPlayer();
  mMusic->Start();
}

// The music pointer is nulled because ReleaseEverything still uses it when it is set. The tray
// threads go before the system, since each one holds a pointer to it and is waited for as it is
// destroyed.
AudioDrev::~AudioDrev() {
  delete mMusic;
  mMusic = nullptr;
  ReleaseEverything();
  mTrayThreads.clear();
  mSystem.reset();
  // A newer drev may have taken the place already; it then stays the current one.
  if (gInstance == this) gInstance = nullptr;
}

AudioDrev* AudioDrev::Instance() { return gInstance; }

// A clock set on the drev wins over the engine's. The result is null when there is neither, and
// Update then lets no time pass for timed sounds.
GameClock* AudioDrev::GetGameClock() const {
  if (mGameClock) return mGameClock;
  CoreEngine* engine = CoreEngine::Instance();
  return engine ? &engine->GetGameClock() : nullptr;
}

// Releasing first lets Init be called again for a fresh start. The settings come before the system
// because StartSystem takes the driver number and volumes from them; a missing file is no
// obstacle, as the values held are kept.
void AudioDrev::Init() {
  ReleaseEverything();
  mConfig.Load("Config/AudioConfig.xml");
  // Without a working system neither the music nor the channel reservation is attempted.
  if (!StartSystem()) return;
  mSystem->SetReserved(kMusicChannel, true);
  mSystem->Update();
  if (!mConfig.musicPaused && mMusic) mMusic->PlayMusic();
  mSoundSets.SetName("SoundSets");
}

// Returns false only when there is no system or its Init fails. Trouble with the output type, the
// driver or its abilities is logged and the start goes on. A maker in mSystemMaker takes the place
// of the OpenAL system.
bool AudioDrev::StartSystem() {
  mSoundEnabled = false;
  mSystem = mSystemMaker ? mSystemMaker() : plat::CreateOpenALSoundSystem();
  if (!mSystem) {
    Log("Error Initializing FMOD, Sound Disabled.", LOG_GENERAL);
    return false;
  }
  plat::SoundSystem& sound = *mSystem;
  if (!sound.SetOutput(plat::kOutputDirectSound)) Log("Audio Error : Setting Audio Output Type", LOG_GENERAL);
  int drivers = sound.GetNumDrivers();
  std::string names = "Supported Drivers: ";
  for (int i = 0; i < drivers; ++i) names += sound.GetDriverName(i) + " ";
  Log(names, LOG_INIT);
  if (mConfig.DriverNum >= drivers) Log("No available Sound Driver", LOG_GENERAL);
  if (!(sound.GetDriverCaps(mConfig.DriverNum) & plat::kCapsHardware))
    Log("No 3D Sound support, 3D sounds disabled", LOG_GENERAL);
  // Positioned sounds are placed by their volume alone, on the 2-D path.
  m3DEnabled = false;
  if (!sound.SetDriver(mConfig.DriverNum)) Log("Audio Error : Unable to set Audio Driver", LOG_GENERAL);
  if (!sound.Init(kMixRate, kChannelCount, 0)) {
    Log("Error Initializing FMOD, Sound Disabled.", LOG_GENERAL);
    return false;
  }
  // Set only after a successful Init, because the other methods take it to mean that mSystem can
  // be used.
  mSoundEnabled = true;
  ApplySettings();
  return true;
}

// Needs a system. The clamped volumes are written back to the settings, so the volume setters
// later compare with what was really applied.
void AudioDrev::ApplySettings() {
  mConfig.SoundVolume = std::clamp(mConfig.SoundVolume, 0, 255);
  mConfig.MusicVolume = std::clamp(mConfig.MusicVolume, 0, 255);
  plat::SoundSystem& sound = *mSystem;
  sound.SetSFXMasterVolume(mConfig.SoundVolume);
  sound.SetVolumeAbsolute(kMusicChannel, mConfig.MusicVolume);
  sound.Set3DDistanceFactor(mConfig.UnitDistance);
  sound.Set3DRolloffFactor(mConfig.RollOff);
  sound.Set3DMinMaxDistance(plat::kAllChannels, mConfig.MinVolumeDist, kMaxDistance);
}

// Goes from users to what they use: records point at definitions, so they are dropped before the
// sets, and players let go of their sets before those are released. Samples left over are freed
// while the system is still open. The system object itself remains, closed, until it is replaced
// or the drev is destroyed.
void AudioDrev::ReleaseEverything() {
  mTimed.clear();
  mSimpleRecords.clear();
  for (SoundPlayer3D* p : mPlayers) p->DropSet();
  mPlayers.clear();
  if (mMusic) mMusic->ReleaseSong();
  mSimpleSet.Clear();
  mSoundSets.ReleaseAll();
  FreeAllSounds();
  if (mSystem) mSystem->Close();
  mSoundEnabled = false;
}

void AudioDrev::Shutdown() { ReleaseEverything(); }

void AudioDrev::RegisterTypes() {
  CogManager& cogs = CogManager::Instance();
  cogs.RegisterFactory(COMP_LISTENER, &ListenerFactory::Instance());
  cogs.RegisterFactory(COMP_SOUNDPLAYER3D, &SoundPlayer3DFactory::Instance());
}

void AudioDrev::Update() {
  if (!mSoundEnabled) return;
  Console::Instance().DebugValue("Audio CPU", ToString(GetCPUUsage()));
  // Comes before the players because DistanceVolume measures from the listener position stored
  // here.
  UpdateListener();
  for (SoundPlayer3D* p : mPlayers) p->UpdateSounds();
  GameClock* clock = GetGameClock();
  bool paused = clock && clock->IsPaused();
  // Time stands still while paused, and the flag is passed as well so that a silent channel isn't
  // mistaken for a sound that has ended.
  UpdateTimedSounds(clock && !paused ? clock->DeltaSeconds() : 0.0, paused);
  if (mMusic) mMusic->Update();
  mSystem->Update();
}

// Lighter than ReleaseEverything: the system, players and sets stay. Channels are stopped before
// their samples are freed, and definitions must be loaded again because the table's generation
// moves on.
void AudioDrev::Reset() {
  mTimed.clear();
  mSimpleRecords.clear();
  StopAll();
  FreeAllSounds();
}

std::string AudioDrev::GetDescription() { return "AudioDrev"; }
std::string AudioDrev::GetName() { return "AudioDrev"; }

void AudioDrev::SetSoundVolume(int volume) {
  volume = std::clamp(volume, 0, 255);
  if (volume == mConfig.SoundVolume) return;
  mConfig.SoundVolume = volume;
  if (!mSoundEnabled) return;
  mSystem->SetSFXMasterVolume(volume);
  // The music channel is set again after the master volume, in the same order as in ApplySettings,
  // so it ends on its own setting whatever the master change did to it.
  mSystem->SetVolumeAbsolute(kMusicChannel, mConfig.MusicVolume);
}

void AudioDrev::SetMusicVolume(int volume) {
  volume = std::clamp(volume, 0, 255);
  // During a fade the value asked for is where the fade ends.
  if (mMusic && mMusic->IsFading()) {
    mMusic->SetFadeTarget(volume);
    return;
  }
  ApplyMusicVolume(volume);
}

// Skips the fade check of SetMusicVolume, so the value takes effect even during a fade. With sound
// off only the setting changes.
void AudioDrev::ApplyMusicVolume(int volume) {
  volume = std::clamp(volume, 0, 255);
  if (volume == mConfig.MusicVolume) return;
  mConfig.MusicVolume = volume;
  if (mSoundEnabled) mSystem->SetVolumeAbsolute(kMusicChannel, volume);
}

// Creates an empty entry for an unknown file, which LoadSoundDef relies on to start counting at
// zero; FindLoaded leaves the table as it is.
LoadedSound& AudioDrev::GetLoaded(const std::string& file) { return mLoaded[file]; }

const LoadedSound* AudioDrev::FindLoaded(const std::string& file) const {
  auto it = mLoaded.find(file);
  return it == mLoaded.end() ? nullptr : &it->second;
}

// Streaming wins over 3-D. While m3DEnabled is false, as StartSystem leaves it, a 3-D definition
// is loaded as a 2-D sample.
SoundMode AudioDrev::ModeOf(const SoundDef& def) const {
  if (def.IsStream) return SOUND_MODE_STREAM;
  return def.Is3D && m3DEnabled ? SOUND_MODE_3D : SOUND_MODE_2D;
}

// A definition carries the generation in which it was loaded. Loaded in generation 3, it loses its
// references when FreeAllSounds moves the table to 4: it can then be loaded anew, and releasing it
// does nothing.
bool AudioDrev::HoldsReferences(const SoundDef& def) const { return def.loadedGeneration == mTableGeneration; }

// Takes one reference for each file the definition names and loads a file only on the first
// reference in that mode. Calling it again while the references are held changes nothing.
void AudioDrev::LoadSoundDef(SoundDef& def) {
  if (!mSoundEnabled || !mSystem || HoldsReferences(def) || !def.Problem().empty()) return;
  plat::SoundSystem& sound = *mSystem;
  SoundMode mode = ModeOf(def);
  def.loadedGeneration = mTableGeneration;
  // Remembered so that ReleaseSoundDef lowers the same counts even if the definition would get
  // another mode by then.
  def.loadedMode = mode;
  for (const std::string& file : def.FileNames()) {
    LoadedSound& e = GetLoaded(file);
    int& refs = mode == SOUND_MODE_STREAM ? e.streamRefs : mode == SOUND_MODE_3D ? e.refs3D : e.refs2D;
    // Two definitions sharing a 2-D file take the count to 1, which loads it, and then to 2, which
    // doesn't. A failed load keeps its count too, so the file isn't tried again until the count is
    // back at zero.
    if (++refs > 1) continue;
    Log("Loading Sound: " + file, LOG_LOADING);
    std::string path = plat::ResolvePath(file);
    if (mode == SOUND_MODE_STREAM) {
      e.stream = sound.StreamOpen(path, kStreamMode);
      if (!e.stream) Log("ERROR LOADING Stream - " + ErrorText(sound) + ": " + file, LOG_GENERAL);
      continue;
    }
    plat::SampleHandle& sample = mode == SOUND_MODE_3D ? e.sample3D : e.sample2D;
    sample = sound.SampleLoad(path, mode == SOUND_MODE_3D ? kSample3DMode : kSample2DMode);
    if (!sample) {
      if (mode == SOUND_MODE_3D)
        Log("ERROR LOADING 3D SOUND " + file + " " + ErrorText(sound), LOG_GENERAL);
      else
        Log("ERROR LOADING 2D SOUND - " + ErrorText(sound) + ": " + file, LOG_GENERAL);
      continue;
    }
    // Runs only at the first load, so a shared sample keeps the default priority of the definition
    // that loaded it.
    if (!sound.SampleSetDefaultsEx(sample, -1, -1, -1, def.DefaultPriority, kFrequencyVariation, -1, -1)) {
      Log(std::string(mode == SOUND_MODE_3D ? "ERROR setting 3D SOUND defaults " : "ERROR setting 2D SOUND defaults ") +
              ErrorText(sound),
          LOG_GENERAL);
    }
  }
}

// Gives back what LoadSoundDef took, so FileNames must still list the same files as at loading. A
// handle is freed when its last reference goes.
void AudioDrev::ReleaseSoundDef(SoundDef& def) {
  if (!HoldsReferences(def)) return;
  // Zero stands for holding nothing; a second release therefore stops at the check above.
  def.loadedGeneration = 0;
  if (!mSystem) return;
  for (const std::string& file : def.FileNames()) {
    auto it = mLoaded.find(file);
    if (it == mLoaded.end()) continue;
    LoadedSound& e = it->second;
    switch (def.loadedMode) {
      case SOUND_MODE_STREAM:
        if (e.streamRefs == 1 && e.stream) {
          mSystem->StreamClose(e.stream);
          e.stream = 0;
        }
        e.streamRefs = std::max(0, e.streamRefs - 1);
        break;
      case SOUND_MODE_3D:
        if (e.refs3D == 1 && e.sample3D) {
          mSystem->SampleFree(e.sample3D);
          e.sample3D = 0;
        }
        e.refs3D = std::max(0, e.refs3D - 1);
        break;
      case SOUND_MODE_2D:
        if (e.refs2D == 1 && e.sample2D) {
          mSystem->SampleFree(e.sample2D);
          e.sample2D = 0;
        }
        e.refs2D = std::max(0, e.refs2D - 1);
        break;
    }
    // One file can be loaded in several modes at once, so the entry goes only when all three
    // counts are zero.
    if (e.refs2D == 0 && e.refs3D == 0 && e.streamRefs == 0) mLoaded.erase(it);
  }
}

// Frees the handles whatever their counts, without visiting the definitions; the new generation is
// what tells them that their references are gone.
void AudioDrev::FreeAllSounds() {
  if (mSystem) {
    for (auto& [file, e] : mLoaded) {
      if (e.refs2D && e.sample2D) mSystem->SampleFree(e.sample2D);
      if (e.refs3D && e.sample3D) mSystem->SampleFree(e.sample3D);
      if (e.streamRefs && e.stream) mSystem->StreamClose(e.stream);
    }
  }
  // No entry may point at a freed sample, and the references definitions held are void.
  mLoaded.clear();
  ++mTableGeneration;
  // Zero is skipped when the number wraps round, because released definitions carry it and would
  // seem to be loaded.
  if (mTableGeneration == 0) mTableGeneration = 1;
}

void AudioDrev::StopAll() {
  if (mSoundEnabled) mSystem->StopSound(plat::kAllChannels);
}

float AudioDrev::GetCPUUsage() const { return mSystem ? mSystem->GetCPUUsage() : 0.0f; }

// Counts down each timed record, stops it when its time is up and starts another variation when a
// sound ends early.
void AudioDrev::UpdateTimedSounds(double dt, bool paused) {
  // Taken before the loop so that records added by Play wait for the next pass: with three records
  // of which the first restarts, only the original three are visited. The check for the end covers
  // records that are erased and not replaced.
  size_t count = mTimed.size();
  auto it = mTimed.begin();
  for (size_t n = 0; n < count && it != mTimed.end(); ++n) {
    ChannelRecord& r = *it;
    if (r.Duration() <= 0) {
      // Variations in a row with no duration: the one playing finishes, nothing follows.
      it = mTimed.erase(it);
      continue;
    }
    r.remaining -= float(dt);
    if (r.remaining <= 0) {
      r.Stop();
      it = mTimed.erase(it);
      continue;
    }
    if (r.IsPlaying() || paused) {
      ++it;
      continue;
    }
    // Its sound ended with time left: the next variation, as a fresh record at the end of the
    // list, visited in the next pass. A play that fails ends the record.
    ChannelRecord again = r;
    again.channel = 0;
    it = mTimed.erase(it);
    again.Play();
  }
}

void AudioDrev::StopTimed(uint32_t origin) {
  for (auto it = mTimed.begin(); it != mTimed.end();) {
    if (it->origin == origin) {
      // Stopping alone isn't enough: a silent record with time left would make UpdateTimedSounds
      // start its next variation.
      it->Stop();
      it = mTimed.erase(it);
    } else {
      ++it;
    }
  }
}

// The pointer holds only until that record is erased, which the next Update may do.
const ChannelRecord* AudioDrev::FindTimed(uint32_t origin) const {
  for (const ChannelRecord& r : mTimed) {
    if (r.origin == origin) return &r;
  }
  return nullptr;
}

// Has to run before a definition is destroyed, as records keep a bare pointer to it. The channels
// themselves are not stopped here.
void AudioDrev::ForgetRecordsOf(const SoundDef* def) {
  mTimed.remove_if([def](const ChannelRecord& r) { return r.definition == def; });
  std::erase_if(mSimpleRecords, [def](const ChannelRecord& r) { return r.definition == def; });
}

// Full volume up to where the drop-off begins, then a straight line down to zero at MaxAudioDist.
// With a maximum of 400, a drop-off of 200 and a sound volume of 200, a source at 150 gets 200,
// one at 300 gets 200 * 100 / 200 = 100, and one at 400 gets 0.
int AudioDrev::DistanceVolume(const Positional& source) const {
  const Vector3& s = mConfig.AudioScale;
  Vector3 p{source.Position.x * s.x, source.Position.y * s.y, source.Position.z * s.z};
  float d = (p - mListenerPosition).Length();
  if (d > mConfig.MaxAudioDist) return 0;
  float volume = float(mConfig.SoundVolume);
  // A drop-off of zero means full volume right up to the limit, and the check also prevents a
  // division by zero.
  if (mConfig.MaxAudioDropoffDist > 0 && d > mConfig.MaxAudioDist - mConfig.MaxAudioDropoffDist)
    volume *= (mConfig.MaxAudioDist - d) / mConfig.MaxAudioDropoffDist;
  // A hidden object is silent; one merely not drawn (culled, or no graphics) is heard by distance.
  if (!source.Visible) return 0;
  return std::clamp(int(volume), 0, 255);
}

// The volume from DistanceVolume already includes the global sound volume and is set as an
// absolute one. A failure of either call is logged and doesn't hold back the other.
void AudioDrev::UpdateChannel3D(ChannelRecord& record, const Positional& source) {
  if (!mSoundEnabled || !record.IsPlaying()) return;
  const Vector3& s = mConfig.AudioScale;
  plat::SoundVector position{source.Position.x * s.x, source.Position.y * s.y, source.Position.z * s.z};
  plat::SoundVector velocity{source.Velocity.x * s.x, source.Velocity.y * s.y, source.Velocity.z * s.z};
  // A zero velocity leaves no pitch shift from the source's movement.
  if (mListener && !mListener->UseDopplerShift) velocity = {};
  if (!mSystem->SetVolumeAbsolute(record.channel, DistanceVolume(source))) {
    Log("ERROR: Setting 3D Sound Volume", LOG_GENERAL);
    Log(record.GetName(), LOG_GENERAL);
  }
  if (!mSystem->Set3DAttributes(record.channel, &position, &velocity)) {
    Log("ERROR: Setting 3D Sound", LOG_GENERAL);
    Log(record.GetName(), LOG_GENERAL);
  }
}

// Null and repeated players are ignored, so each is updated once a pass. Players are not owned.
void AudioDrev::AddPlayer(SoundPlayer3D* player) {
  if (player && std::find(mPlayers.begin(), mPlayers.end(), player) == mPlayers.end()) mPlayers.push_back(player);
}

// A player must be removed before it is destroyed, because Update calls it through the stored
// pointer.
void AudioDrev::RemovePlayer(SoundPlayer3D* player) { std::erase(mPlayers, player); }

// True means that the given listener is now the active one. Null gives up the current listener and
// returns false.
bool AudioDrev::SetListener(Listener* listener) {
  if (!listener) {
    if (mListener) mListener->IsActive = false;
    mListener = nullptr;
    mListenerPosition = Vector3{};
    return false;
  }
  if (listener == mListener) return true;
  // The active listener is not pushed aside; it has to be given up with null first.
  if (mListener) return false;
  mListener = listener;
  listener->IsActive = true;
  if (Positional* p = listener->GetPositional()) mListenerPosition = p->Position;
  // Starts the interval over which UpdateListener will measure the first movement.
  mListenerClock.Reset();
  return true;
}

void AudioDrev::UpdateListener() {
  if (!mListener || !mSoundEnabled) return;
  Positional* p = mListener->GetPositional();
  if (!p) return;
  const Vector3& s = mConfig.AudioScale;
  Vector3 scaled{p->Position.x * s.x, p->Position.y * s.y, p->Position.z * s.z};
  double t = mListenerClock.Seconds();
  Vector3 v;
  // Velocity points the way the listener moved.
  if (mListener->UseDopplerShift && t > 0) v = (scaled - mListenerPosition) * float(1.0 / t);
  Vector3 forward = Quat::GetDirection(p->Orientation);
  Vector3 up = Quat::RotateVector(p->Orientation, Vector3{0, 1, 0});
  plat::SoundVector position{mListenerPosition.x, mListenerPosition.y, mListenerPosition.z};
  plat::SoundVector velocity{v.x, v.y, v.z};
  mSystem->Set3DListenerAttributes(&position, &velocity, forward.x, forward.y, forward.z, up.x, up.y, up.z);
  // The clock and the stored position move on together, so the next velocity divides a movement by
  // the time that belongs to it.
  mListenerClock.Reset();
  mListenerPosition = scaled;
}

void AudioDrev::OpenCDTray(bool open) {
  // Threads that have finished are swept out here, so repeated commands don't pile them up.
  mTrayThreads.remove_if([](const CdTrayThread& t) { return t.GetState() == THREAD_IDLE; });
  if (!mSystem) {
    Log("No sound system: the tray stays as it is", LOG_GENERAL);
    return;
  }
  // Built in place in the list, where its address stays the same while it runs and others are
  // added or removed.
  CdTrayThread& thread = mTrayThreads.emplace_back(mSystem.get(), open);
  if (!thread.Spawn()) {
    mTrayThreads.pop_back();
    Log("The CD tray thread could not start", LOG_ERROR);
    return;
  }
  Log(thread.Describe(), LOG_GENERAL);
}

bool AudioDrev::WaitForTrayThreads() {
  bool all = true;
  // The wait stands before the && so that every thread is waited for, even after one has failed to
  // stop.
  for (CdTrayThread& t : mTrayThreads) all = t.WaitForStop() && all;
  return all;
}

void AudioDrev::SimpleLoadSoundVar(std::string nickname, std::string file, int variations) {
  SoundDef def;
  def.SoundNickname = nickname;
  def.SoundFilename = file;
  def.numVariations = variations;
  // Loading works on the object in the set, not on the local one, because the references are
  // recorded in the definition itself.
  SoundDef* kept = mSimpleSet.Add(def);
  std::string problem = kept->Problem();
  if (!problem.empty()) {
    Log("Sound " + nickname + " stays silent: " + problem, LOG_ERROR);
    return;
  }
  LoadSoundDef(*kept);
}

void AudioDrev::SimplePlaySound(std::string nickname) {
  SoundDef* def = mSimpleSet.Find(nickname);
  if (!def) return;
  // Finished records are dropped at each new play, which keeps the list short. Sounds still
  // playing go on, so the same sound can overlap itself.
  std::erase_if(mSimpleRecords, [](const ChannelRecord& r) { return !r.IsPlaying(); });
  ChannelRecord record(def);
  record.Play();
  // Stored after Play, so the copy holds the state that Play left in the record.
  mSimpleRecords.push_back(record);
}

void AudioDrev::SimplePlaySoundDur(std::string nickname, float seconds) {
  SoundDef* def = mSimpleSet.Find(nickname);
  if (!def) return;
  std::erase_if(mSimpleRecords, [](const ChannelRecord& r) { return !r.IsPlaying(); });
  ChannelRecord record(def);
  // The duration is handed over before Play, so it is known when the sound starts.
  record.LoopFor(seconds);
  record.Play();
  mSimpleRecords.push_back(record);
}

// Looks through both lists, since a sound played for a duration can also have a timed record.
// Simple records that were stopped stay until the next play sweeps them out.
void AudioDrev::SimpleStopSound(std::string nickname) {
  for (ChannelRecord& r : mSimpleRecords) {
    if (r.definition && r.definition->SoundNickname == nickname && r.IsPlaying()) r.Stop();
  }
  for (auto it = mTimed.begin(); it != mTimed.end();) {
    if (it->definition && it->definition->SoundNickname == nickname) {
      it->Stop();
      it = mTimed.erase(it);
    } else {
      ++it;
    }
  }
}

// Volumes and distance settings take effect at once. The driver number and musicPaused are read
// only during Init, so a change to them waits for the next one.
void AudioDrev::ReloadSoundSettings() {
  StopAll();
  mConfig.Load("Config/AudioConfig.xml");
  if (mSoundEnabled) ApplySettings();
}

}  // namespace DREV
