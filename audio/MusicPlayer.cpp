/*
 * Plays one song at a time as a stream on the music channel, taken from a scanned folder or a
 * given path. Console commands find the current player through a global pointer. Loads end in
 * LoadAndPlay, which releases the old song before the single definition and record are reused for
 * the new one. The end of a song only sets a flag; Update picks it up and also drives the fade
 * between two songs. Start or ChangeFolder has to make the player active before the play list can
 * be used.
 */
#include "audio/MusicPlayer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "DREV/base/GameClock.h"
#include "DREV/base/Log.h"
#include "DREV/console/Console.h"
#include "DREV/console/FreeCommand.h"
#include "DREV/stream/Serialization.h"
#include "audio/AudioDrev.h"
#include "platform/sys/FileSystem.h"
#include "platform/sys/PathResolver.h"
#include "platform/sys/Random.h"

namespace DREV {

namespace {

MusicPlayer* gInstance = nullptr;

// Commands stay registered when the player is gone, so each call looks up the instance and does
// nothing when it is null.
template <class F>
void WithPlayer(F f) {
  if (MusicPlayer* m = MusicPlayer::Instance()) f(*m);
}

void CmdChangeMusicFolder(std::string folder) {
  WithPlayer([&](MusicPlayer& m) { m.ChangeFolder(folder); });
}
void CmdLoadSong(std::string path) {
  WithPlayer([&](MusicPlayer& m) { m.LoadSong(path); });
}
void CmdPlayMusic() {
  WithPlayer([](MusicPlayer& m) { m.PlayMusic(); });
}
void CmdPlayNextSong() {
  WithPlayer([](MusicPlayer& m) { m.PlayNext(); });
}
void CmdPlayPrevSong() {
  WithPlayer([](MusicPlayer& m) { m.PlayPrevious(); });
}
void CmdPlayRandomSong() {
  WithPlayer([](MusicPlayer& m) { m.PlayRandom(); });
}
void CmdPauseMusic() {
  WithPlayer([](MusicPlayer& m) { m.Pause(); });
}
void CmdStopMusic() {
  WithPlayer([](MusicPlayer& m) { m.Stop(); });
}
void CmdShuffleMusic() {
  WithPlayer([](MusicPlayer& m) { m.ToggleShuffle(); });
}
void CmdAutoAdvanceMusic() {
  WithPlayer([](MusicPlayer& m) { m.ToggleAutoAdvance(); });
}
void CmdGetSongInfoCons() {
  WithPlayer([](MusicPlayer& m) { m.LogSongInfo(); });
}
void CmdGetSongTimeCons() {
  WithPlayer([](MusicPlayer& m) { m.LogSongTime(); });
}
void CmdSetLoopingMusic(std::string path) {
  WithPlayer([&](MusicPlayer& m) { m.SetLooping(path); });
}
void CmdSetNextLoopingMusic(std::string path) {
  WithPlayer([&](MusicPlayer& m) { m.SetNextLooping(path); });
}
void CmdSwapSong(std::string path) {
  WithPlayer([&](MusicPlayer& m) { m.SwapSong(path); });
}
void CmdSwapFade(std::string path, float seconds) {
  WithPlayer([&](MusicPlayer& m) { m.SwapFade(path, seconds); });
}

void RegisterCommandsOnce() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  Console& c = Console::Instance();
  c.AddCommand("ChangeMusicFolder", MakeCommand(&CmdChangeMusicFolder), "Changes the Music Folder");
  c.AddCommand("LoadSong", MakeCommand(&CmdLoadSong), "Loads a Given Song by filename (ex. SFX/Click.ogg )");
  c.AddCommand("PlayMusic", MakeCommand(&CmdPlayMusic), "(Re)starts playing Music");
  c.AddCommand("PlayNextSong", MakeCommand(&CmdPlayNextSong), "Skips to next song in Music Folder");
  c.AddCommand("PlayPrevSong", MakeCommand(&CmdPlayPrevSong), "Skips to previous song in Music Folder");
  c.AddCommand("PlayRandomSong", MakeCommand(&CmdPlayRandomSong), "Skips to a Random song in Music Folder");
  c.AddCommand("PauseMusic", MakeCommand(&CmdPauseMusic), "Toggles Pause Mode");
  c.AddCommand("StopMusic", MakeCommand(&CmdStopMusic), "Closes Current Song");
  c.AddCommand("ShuffleMusic", MakeCommand(&CmdShuffleMusic), "Toggles Shuffle Mode");
  c.AddCommand("AutoAdvanceMusic", MakeCommand(&CmdAutoAdvanceMusic), "Toggles AutoAdvance Mode");
  c.AddCommand("GetSongInfoCons", MakeCommand(&CmdGetSongInfoCons), "Returns Info on current Song (Console)");
  c.AddCommand("GetSongTimeCons", MakeCommand(&CmdGetSongTimeCons),
               "Returns Time played / Total for current Song (Console)");
  c.AddCommand("SetLoopingMusic", MakeCommand(&CmdSetLoopingMusic), "Plays song forever (til stopped)");
  c.AddCommand("SetNextLoopingMusic", MakeCommand(&CmdSetNextLoopingMusic), "After current song, Plays song forever");
  c.AddCommand("SwapSong", MakeCommand(&CmdSwapSong), "Swap to New Song at same point");
  c.AddCommand("SwapFade", MakeCommand(&CmdSwapFade), "Swap to New Song at same point, change volume");
}

// Negative times count as 0; 125000 ms gives 125 seconds and the text "2:05".
std::string MinutesText(int ms) {
  int seconds = std::max(ms, 0) / 1000;
  char text[32];
  std::snprintf(text, sizeof(text), "%d:%02d", seconds / 60, seconds % 60);
  return text;
}

}  // namespace

MusicPlayer::MusicPlayer() {
  gInstance = this;
  RegisterCommandsOnce();
  mSongDef.SoundNickname = "GameMusic";
  mSongDef.DefaultChannel = kMusicChannel;
  mSongDef.IsStream = true;
  mSongDef.DefaultPriority = 255;
  mSongDef.numVariations = 1;
  // The record points at the player's own definition, so a new SoundFilename there changes what
  // the record plays.
  mSongRecord.definition = &mSongDef;
}

MusicPlayer::~MusicPlayer() {
  ReleaseSong();
  if (gInstance == this) gInstance = nullptr;
}

MusicPlayer* MusicPlayer::Instance() { return gInstance; }

void MusicPlayer::Serialize(Stream& s) {
  SerializeLeaf(s, "FolderName", FolderName);
  SerializeLeaf(s, "AutoAdvance", AutoAdvance);
  SerializeLeaf(s, "StartingSongNumber", StartingSongNumber);
  SerializeLeaf(s, "UseCallback", UseCallback);
}

// Without a clock the time stays 0, so a running fade does not advance.
double MusicPlayer::GameTime() const {
  AudioDrev* drev = AudioDrev::Instance();
  GameClock* clock = drev ? drev->GetGameClock() : nullptr;
  return clock ? clock->GameSeconds() : 0.0;
}

void MusicPlayer::Scan() {
  if (!active) return;
  playList.clear();
  std::string folder = plat::ResolvePath(FolderName);
  std::error_code ec;
  // The error-code form reports a bad path as false instead of throwing; the list is then left
  // empty.
  if (!std::filesystem::is_directory(folder, ec)) {
    Log("Error Reading from Music Folder", LOG_GENERAL);
    return;
  }
  for (const auto& [extension, enabled] : extensions) {
    if (!enabled) continue;
    for (const std::string& name : plat::ListDirectory(folder, extension)) playList.push_back(name);
  }
}

void MusicPlayer::Start() {
  // Has to come before Scan, which returns at once for an inactive player. An empty result
  // switches the player off again.
  active = true;
  Scan();
  if (playList.empty()) {
    active = false;
    Log("Music Play Currently Inactive", LOG_GENERAL);
  }
}

// Wraps the caller's index in place and returns an empty path when there is nothing to play. An
// empty list is scanned again first.
std::string MusicPlayer::SongPath(int32_t& index) {
  if (!active) return {};
  if (playList.empty()) Scan();
  int32_t count = int32_t(playList.size());
  if (count == 0) return {};
  if (index >= count) index %= count;
  // With 5 songs, 7 became 2 above, and -1 becomes (5 - 1) % 5 = 4. The outer remainder turns -5
  // into 0 rather than 5.
  if (index < 0) index = (count - (-index % count)) % count;
  return FolderName + "/" + playList[size_t(index)];
}

void MusicPlayer::StopAndRelease() {
  AudioDrev* drev = AudioDrev::Instance();
  // Stopping comes before releasing, because the record finds its playing stream through the
  // loaded-sound table.
  mSongRecord.Stop();
  mSongRecord.channel = 0;
  if (drev) drev->ReleaseSoundDef(mSongDef);
}

// Unlike StopAndRelease, this also ends looping.
void MusicPlayer::ReleaseSong() {
  looping = false;
  StopAndRelease();
}

bool MusicPlayer::LoadAndPlay(const std::string& path) {
  AudioDrev* drev = AudioDrev::Instance();
  // Whatever stream the definition held goes first, so loading never leaks one.
  StopAndRelease();
  if (!drev || path.empty()) return false;
  // The name changes only after the release above, which still needs the old file.
  mSongDef.SoundFilename = path;
  drev->LoadSoundDef(mSongDef);
  Console& console = Console::Instance();
  console.DebugValue("Music", GetSongInfo());
  console.DebugValue("Music Time", GetSongTimeText());
  const LoadedSound* loaded = drev->FindLoaded(path);
  if (!loaded || !loaded->stream) {
    if (drev->IsSoundEnabled()) Log("Song " + path + " cannot be played: skipped", LOG_ERROR);
    return false;
  }
  if (UseCallback) {
    // The callback holds the shared flag and not the player, so it stays valid if the player is
    // destroyed first.
    std::shared_ptr<std::atomic<bool>> flag = mSongEnded;
    drev->GetSystem()->StreamSetEndCallback(loaded->stream, [flag] { flag->store(true); });
  }
  return mSongRecord.Play();
}

bool MusicPlayer::LoadSongChecked(const std::string& path) {
  // A running fade is completed first, so its saved volume comes back before another song is
  // loaded.
  if (fading) FinishFade();
  if (active) ReleaseSong();
  return LoadAndPlay(path);
}

void MusicPlayer::LoadSong(std::string path) { LoadSongChecked(path); }

// Tries each entry at most once, skipping songs that fail while AutoAdvance is on. With 3 songs
// and step 1, a failure at 2 moves on to 3, which SongPath wraps to 0. An empty list still gets
// one try, in which SongPath scans again.
void MusicPlayer::PlayListEntry(int32_t index, int step) {
  StartingSongNumber = index;
  int tries = std::max<int>(1, int(playList.size()));
  for (int k = 0; k < tries; ++k) {
    std::string path = SongPath(StartingSongNumber);
    if (path.empty()) return;
    if (LoadSongChecked(path) || !AutoAdvance) return;
    StartingSongNumber += step;
  }
}

void MusicPlayer::ChangeFolder(std::string folder) {
  if (active) ReleaseSong();
  active = true;
  FolderName = folder;
  Scan();
  if (playList.empty()) active = false;
}

void MusicPlayer::PlayMusic() {
  if (!active) return;
  if (paused) {
    mSongRecord.Play();
    paused = false;
    return;
  }
  PlayListEntry(StartingSongNumber, 1);
}

// Stops the record but keeps the song loaded, so PlayMusic can start the same one again without
// going through the play list.
void MusicPlayer::Pause() {
  if (!active) return;
  mSongRecord.Stop();
  paused = true;
}

void MusicPlayer::Stop() {
  if (active) ReleaseSong();
}

void MusicPlayer::PlayNext() {
  if (!active) return;
  if (looping) {
    std::string path = mSongDef.SoundFilename;
    // LoadSongChecked would not do here: it releases the song through ReleaseSong, which clears
    // looping.
    LoadAndPlay(path);
  } else if (shuffle) {
    PlayRandom();
  } else {
    PlayListEntry(StartingSongNumber + 1, 1);
  }
}

void MusicPlayer::PlayPrevious() {
  if (!active) return;
  if (shuffle) {
    PlayRandom();
  } else {
    PlayListEntry(StartingSongNumber - 1, -1);
  }
}

void MusicPlayer::PlayRandom() {
  if (!active) return;
  int32_t count = int32_t(playList.size());
  PlayListEntry(count > 0 ? plat::Random15() % (count + 1) : 0, 1);
}

void MusicPlayer::SetLooping(std::string path) {
  if (!active) return;
  ReleaseSong();
  // Must follow ReleaseSong, which resets the flag; LoadAndPlay leaves it alone.
  looping = true;
  LoadAndPlay(path);
  nextSong.clear();
}

// Reads the position before loading, since the load releases the old stream, and then applies it
// to the new song.
void MusicPlayer::SwapSong(std::string path) {
  int t = active ? mSongRecord.GetStreamTime() : 0;
  LoadSongChecked(path);
  if (active) mSongRecord.SetStreamTime(t);
}

void MusicPlayer::SwapFade(std::string path, float seconds) {
  AudioDrev* drev = AudioDrev::Instance();
  // Ending the earlier fade puts its saved volume back before this one reads the volume to save.
  if (fading) FinishFade();
  // Written as a negation so that a NaN duration also swaps at once.
  if (!(seconds > 0)) {
    // No time to fade: the swap happens now.
    SwapSong(path);
    return;
  }
  fading = true;
  nextSong = path;
  fadeDuration = seconds;
  fadeStart = GameTime();
  savedVolume = drev ? drev->GetMusicVolume() : 0;
}

void MusicPlayer::FinishFade() {
  // Cleared before the swap; otherwise LoadSongChecked would call this method again.
  fading = false;
  if (!nextSong.empty() && nextSong != mSongDef.SoundFilename) {
    std::string next = nextSong;
    nextSong.clear();
    SwapSong(next);
  }
  if (AudioDrev* drev = AudioDrev::Instance()) drev->ApplyMusicVolume(std::clamp(savedVolume, 0, 255));
}

void MusicPlayer::Update() {
  // The exchange reads and clears the flag in one step, so one signalled end is handled once.
  if (mSongEnded->exchange(false)) {
    if (!nextSong.empty()) SetLooping(nextSong);
    if (AutoAdvance) PlayNext();
  }
  if (!fading) return;
  // The first half fades the old song out, the second fades the new one in. With 4 seconds and a
  // saved volume of 200, h is 2: at 1 second the factor is 0.5 and the volume 100, from 2 seconds
  // on the new song plays, at 3 seconds the volume is 100 again, and past 4 it is back at 200.
  double t = GameTime() - fadeStart;
  double h = fadeDuration * 0.5;
  double factor;
  if (t < h) {
    factor = 1.0 - t / h;
  } else {
    if (!nextSong.empty() && nextSong != mSongDef.SoundFilename) {
      std::string next = nextSong;
      // Switched off around the swap so that LoadSongChecked does not finish the fade halfway
      // through.
      fading = false;
      SwapSong(next);
      fading = true;
      nextSong.clear();
    }
    factor = (t - h) / h;
    if (t > 2 * h) {
      FinishFade();
      // FinishFade has restored the volume; a factor of 1 makes the line below set that same
      // value.
      factor = 1.0;
    }
  }
  if (AudioDrev* drev = AudioDrev::Instance()) drev->ApplyMusicVolume(std::clamp(int(savedVolume * factor), 0, 255));
}

void MusicPlayer::LogSongInfo() { Log(GetSongInfo(), LOG_GENERAL); }
void MusicPlayer::LogSongTime() { Log(GetSongTimeText(), LOG_GENERAL); }

std::string MusicPlayer::GetSongInfo() const {
  if (active) return mSongRecord.GetName();
  return playList.empty() ? "No MP3s in Music Folder!" : "Inactive Player";
}

// An inactive player shows "0:00 / 0:00" without asking the record.
std::string MusicPlayer::GetSongTimeText() const {
  int played = active ? mSongRecord.GetStreamTime() : 0;
  int total = active ? mSongRecord.GetStreamLength() : 0;
  return MinutesText(played) + " / " + MinutesText(total);
}

int MusicPlayer::GetStreamTime() const { return active ? mSongRecord.GetStreamTime() : 0; }
bool MusicPlayer::SetStreamTime(int ms) { return active && mSongRecord.SetStreamTime(ms); }
int MusicPlayer::GetStreamLength() const { return active ? mSongRecord.GetStreamLength() : 0; }
unsigned MusicPlayer::GetSampleLength() const { return active ? mSongRecord.GetSampleLength() : 0; }

}  // namespace DREV
