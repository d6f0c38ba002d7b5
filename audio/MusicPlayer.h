#pragma once
// Plays the music folder's songs one at a time as streams on the music channel: a play list
// from a scan by extension, shuffle, auto-advance at a song's end, looping one song and
// swapping to another song at the same position with a fade. Driven by console commands and
// by the audio drev's turn. The stream thread only raises the end-of-song flag.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/ChannelRecord.h"
#include "audio/SoundDef.h"

namespace DREV {

class Stream;

class MusicPlayer {
 public:
  // Registers the console commands (once per process); inactive until Start.
  MusicPlayer();
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;
  static MusicPlayer* Instance();

  // Activates the player when the folder holds songs.
  void Start();
  // Once a turn: the end of a song, then the fade.
  void Update();

  void ChangeFolder(std::string folder);
  void LoadSong(std::string path);
  void PlayMusic();
  void PlayNext();
  void PlayPrevious();
  void PlayRandom();
  void Pause();
  void Stop();
  void ToggleShuffle() { shuffle = !shuffle; }
  void ToggleAutoAdvance() { AutoAdvance = !AutoAdvance; }
  void LogSongInfo();
  void LogSongTime();
  void SetLooping(std::string path);
  void SetNextLooping(std::string path) { nextSong = path; }
  void SwapSong(std::string path);
  void SwapFade(std::string path, float seconds);

  std::string GetSongInfo() const;
  std::string GetSongTimeText() const;
  int GetStreamTime() const;
  bool SetStreamTime(int ms);
  int GetStreamLength() const;
  unsigned GetSampleLength() const;
  void SetActive(bool value) { active = value; }
  // Stops and releases the current song; looping ends.
  void ReleaseSong();
  bool IsFading() const { return fading; }
  // The volume a running fade returns to.
  void SetFadeTarget(int volume) { savedVolume = volume; }
  // The path of the song now loaded; empty when none.
  const std::string& CurrentPath() const { return mSongDef.SoundFilename; }
  const ChannelRecord& SongRecord() const { return mSongRecord; }
  bool SongEnded() const { return mSongEnded->load(); }

  // FolderName, AutoAdvance, StartingSongNumber, UseCallback.
  void Serialize(Stream& stream);

  bool looping = false;
  bool AutoAdvance = true;
  bool shuffle = false;
  bool UseCallback = true;
  std::map<std::string, bool> extensions{{"mid", true}, {"mp3", true}, {"ogg", true}, {"wav", true}, {"wma", true}};
  bool paused = false;
  bool active = false;
  int32_t StartingSongNumber = 0;
  bool fading = false;
  double fadeStart = 0.0;
  float fadeDuration = 0.0f;
  int32_t savedVolume = 0;
  std::string FolderName = "Music";
  std::string nextSong;
  std::vector<std::string> playList;

 private:
  void Scan();
  // The path of a play-list index, correcting the index in place; empty when inactive or the
  // list stays empty.
  std::string SongPath(int32_t& index);
  // Releases the previous stream and starts the path; false when it cannot be played.
  bool LoadAndPlay(const std::string& path);
  bool LoadSongChecked(const std::string& path);
  // Plays the list entry at index; a song that cannot be played is skipped in the direction
  // of step while auto-advance is on, each song tried at most once.
  void PlayListEntry(int32_t index, int step);
  void StopAndRelease();
  void FinishFade();
  double GameTime() const;

  SoundDef mSongDef;
  ChannelRecord mSongRecord;
  // Shared with the end callbacks, which may run on the stream thread after the player is gone.
  std::shared_ptr<std::atomic<bool>> mSongEnded = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace DREV
