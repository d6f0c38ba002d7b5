// The music player: the folder scan, moving through the list, shuffle with a fixed seed, pause,
// the end of a song, looping, swaps and fades on a stepped clock, and songs that cannot play.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "audio/MusicPlayer.h"

using namespace DREV;
using namespace audiotest;

namespace {

class MusicPlayerTest : public AudioFixture {
 protected:
  // Each song lasts only 0.2 seconds, so a test that sets a position inside a song has to write a
  // longer file itself.
  void Songs(std::initializer_list<const char*> names) {
    for (const char* n : names) WriteTone(dir.File(std::string("Music/") + n), 0.2);
  }
  // Makes the player scan the folder again now that it has songs.
  MusicPlayer& Player() {
    // The player was made along with the drev in SetUp, when there was no Music folder yet, so
    // songs written later are found only through this call.
    MusicPlayer& m = *MusicPlayer::Instance();
    m.ChangeFolder("Music");
    return m;
  }
  void Run(const char* line) { Console::Instance().Execute(line); }
  std::string Playing() const { return MusicPlayer::Instance()->CurrentPath(); }
  std::vector<std::string> StreamPlays() const { return Calls({"StreamPlay"}); }
};

TEST_F(MusicPlayerTest, ScansByExtensionInOrderAndNamesSortedWithoutCase) {
  Start();
  Songs({"b.ogg", "A.ogg", "c.wav"});
  WriteText(dir.File("Music/z.mid"), "MThd");
  WriteText(dir.File("Music/notes.txt"), "not music");
  MusicPlayer& m = Player();
  EXPECT_TRUE(m.active);
  // Extensions come in a fixed order and names are sorted within each one. That puts z.mid ahead
  // of A.ogg, and notes.txt is left out.
  EXPECT_EQ(m.playList, (std::vector<std::string>{"z.mid", "A.ogg", "b.ogg", "c.wav"}));
}

TEST_F(MusicPlayerTest, AnEmptyOrMissingFolderLeavesThePlayerInactive) {
  // Checked before Start because the message is logged while SetUp builds the drev.
  EXPECT_EQ(Logged("Music Play Currently Inactive"), 1);  // at the drev's construction
  Start();
  MusicPlayer& m = *MusicPlayer::Instance();
  EXPECT_FALSE(m.active);
  EXPECT_EQ(m.GetSongInfo(), "No MP3s in Music Folder!");
  EXPECT_EQ(m.GetSongTimeText(), "0:00 / 0:00");
  sound->calls.clear();
  for (const char* line : {"PlayMusic", "PlayNextSong", "PlayPrevSong", "PlayRandomSong", "PauseMusic", "StopMusic"})
    Run(line);
  EXPECT_TRUE(sound->calls.empty());
  // A folder that exists but holds no songs must give the same result as a missing one.
  std::filesystem::create_directories(dir.File("Empty"));
  Run("ChangeMusicFolder Empty");
  EXPECT_FALSE(m.active);
}

TEST_F(MusicPlayerTest, NextAndPreviousWrapAroundTheList) {
  Start();
  Songs({"1.wav", "2.wav", "3.wav", "4.wav", "5.wav"});
  MusicPlayer& m = Player();
  Run("PlayMusic");
  EXPECT_EQ(Playing(), "Music/1.wav");
  // Going back from index 0 lands on index 4, the last of five songs, and the next step forward
  // returns to 0.
  Run("PlayPrevSong");
  EXPECT_EQ(Playing(), "Music/5.wav");
  EXPECT_EQ(m.StartingSongNumber, 4);
  Run("PlayNextSong");
  EXPECT_EQ(Playing(), "Music/1.wav");
  EXPECT_EQ(m.StartingSongNumber, 0);
  Run("PlayNextSong");
  EXPECT_EQ(Playing(), "Music/2.wav");
  // Every song change releases the song before: one stream open at a time.
  EXPECT_EQ(sound->StreamCount(), 1u);
  EXPECT_EQ(StreamPlays().back(), "StreamPlay(31,2.wav)=#31");
  EXPECT_EQ(Calls({"SetVolumeAbsolute(31"}).back(), "SetVolumeAbsolute(31,128)");
}

TEST_F(MusicPlayerTest, ShuffleDrawsFromTheEngineGeneratorAndTheCountWrapsToTheFirst) {
  Start();
  Songs({"1.wav", "2.wav", "3.wav"});
  MusicPlayer& m = Player();
  Run("ShuffleMusic");
  EXPECT_TRUE(m.shuffle);
  // Seeded after ShuffleMusic, so the sequence does not depend on whether that command draws a
  // number.
  plat::SeedRandom(12345);
  std::vector<int> expected;
  for (int i = 0; i < 8; ++i) {
    // The draw runs from 0 to the song count inclusive, and the count itself becomes 0. With three
    // songs, a 3 turns into 0, so the first song has two ways to come up.
    int n = plat::Random15() % 4;
    expected.push_back(n == 3 ? 0 : n);
  }
  // The same seed replays the same numbers. Next and previous must each use exactly one draw, as
  // any further draw would shift the rest of the sequence.
  plat::SeedRandom(12345);
  std::vector<int> got;
  for (int i = 0; i < 8; ++i) {
    Run(i % 2 ? "PlayNextSong" : "PlayPrevSong");
    got.push_back(m.StartingSongNumber);
  }
  EXPECT_EQ(got, expected);
}

TEST_F(MusicPlayerTest, PauseTwiceStaysStoppedAndPlayMusicRestartsTheSameSong) {
  Start();
  Songs({"1.wav", "2.wav"});
  Player();
  Run("PlayMusic");
  int channel = MusicPlayer::Instance()->SongRecord().channel;
  Run("PauseMusic");
  // Pausing is not a toggle: the second command must not resume the song.
  Run("PauseMusic");
  EXPECT_FALSE(sound->IsPlaying(channel));
  sound->calls.clear();
  Run("PlayMusic");
  EXPECT_EQ(StreamPlays(), std::vector<std::string>{"StreamPlay(31,1.wav)=#31"});
  // The song's stream stayed open through the pause, so it is played again without being opened
  // again.
  EXPECT_TRUE(Calls({"StreamOpen"}).empty());
  EXPECT_FALSE(MusicPlayer::Instance()->paused);
}

TEST_F(MusicPlayerTest, TheEndOfASongAdvancesLoopsOrDoesNothingWithoutTheCallback) {
  const struct {
    const char* what;
    bool autoAdvance, useCallback, looping;
    const char* after;
  } rows[] = {{"auto-advance", true, true, false, "Music/2.wav"},
              {"no auto-advance", false, true, false, "Music/1.wav"},
              {"looping replays", true, true, true, "Music/1.wav"},
              {"no callback", true, false, false, "Music/1.wav"}};
  Songs({"1.wav", "2.wav"});
  for (const auto& r : rows) {
    // Every row starts afresh so that flags and songs from the row before can't leak in. The files
    // were written once, ahead of the loop, and Player scans them after each start.
    drev->Shutdown();
    Start();
    MusicPlayer& m = Player();
    m.AutoAdvance = r.autoAdvance;
    m.UseCallback = r.useCallback;
    m.StartingSongNumber = 0;
    if (r.looping) {
      Run("SetLoopingMusic Music/1.wav");
    } else {
      Run("PlayMusic");
    }
    ASSERT_EQ(Playing(), "Music/1.wav") << r.what;
    sound->calls.clear();
    sound->EndStream(drev->FindLoaded("Music/1.wav")->stream);
    // The end of the song only sets a flag, and without the callback not even that. Acting on it
    // is left to the next turn, which also clears it.
    EXPECT_EQ(m.SongEnded(), r.useCallback) << r.what;
    Turn(0.1);
    EXPECT_FALSE(m.SongEnded()) << r.what;
    EXPECT_EQ(Playing(), r.after) << r.what;
    bool played = !StreamPlays().empty();
    // The log was cleared before the song ended, so a StreamPlay here is a new one. The looping
    // row has auto-advance on yet replays song 1, so looping takes precedence over moving on.
    EXPECT_EQ(played, r.autoAdvance && r.useCallback) << r.what;
  }
}

TEST_F(MusicPlayerTest, TheNextLoopingSongTakesOverAtTheEnd) {
  Start();
  Songs({"1.wav", "2.wav", "Theme.wav"});
  MusicPlayer& m = Player();
  // With auto-advance off, only the song set as next can explain the change at the end.
  m.AutoAdvance = false;
  Run("PlayMusic");
  Run("SetNextLoopingMusic Music/Theme.wav");
  sound->EndStream(drev->FindLoaded("Music/1.wav")->stream);
  Turn(0.1);
  EXPECT_EQ(Playing(), "Music/Theme.wav");
  EXPECT_TRUE(m.looping);
  // The next song is used up once it takes over, and looping then keeps Theme.wav going.
  EXPECT_TRUE(m.nextSong.empty());
}

TEST_F(MusicPlayerTest, SwapFadeHalvesOutSwapsAtTheSamePointAndComesBack) {
  config.musicVolume = 200;
  Start();
  Songs({"A.wav", "B.wav"});
  // Replaces the 0.2 second files with 3 second ones, so that position 1500 lies inside both
  // songs.
  WriteTone(dir.File("Music/A.wav"), 3.0);
  WriteTone(dir.File("Music/B.wav"), 3.0);
  Player();
  Run("PlayMusic");
  sound->StreamSetTime(drev->FindLoaded("Music/A.wav")->stream, 1500);
  Run("SwapFade Music/B.wav 4.0");
  // Half of the 4 seconds fades out and half fades in. From 200 the volume is 100 after one second
  // and 0 after two, where the songs swap, then 100 and 200 again. The last row shows that it
  // stays there once the fade is over.
  const struct {
    double step;
    int volume;
    const char* song;
  } rows[] = {{1.0, 100, "Music/A.wav"},
              {1.0, 0, "Music/B.wav"},
              {1.0, 100, "Music/B.wav"},
              {1.0, 200, "Music/B.wav"},
              {0.5, 200, "Music/B.wav"}};
  for (const auto& r : rows) {
    Turn(r.step);
    EXPECT_EQ(drev->GetMusicVolume(), r.volume) << clock->GameSeconds();
    EXPECT_EQ(Playing(), r.song) << clock->GameSeconds();
  }
  // The position is read from the old song at the swap and set on the new one just once.
  EXPECT_EQ(Calls({"StreamSetTime(B"}), std::vector<std::string>{"StreamSetTime(B.wav,1500)"});
  EXPECT_FALSE(MusicPlayer::Instance()->IsFading());
}

TEST_F(MusicPlayerTest, AFadeOfNoTimeSwitchesAtOnceAndAVolumeSetDuringAFadeIsItsTarget) {
  config.musicVolume = 200;
  Start();
  Songs({"A.wav", "B.wav"});
  Player();
  Run("PlayMusic");
  Run("SwapFade Music/B.wav 0.0");
  EXPECT_EQ(Playing(), "Music/B.wav");
  EXPECT_EQ(drev->GetMusicVolume(), 200);
  EXPECT_FALSE(MusicPlayer::Instance()->IsFading());

  Run("SwapFade Music/A.wav 2.0");
  Turn(0.5);
  EXPECT_EQ(drev->GetMusicVolume(), 100);
  // Each half of this fade lasts one second. The new volume does not interrupt the fade out, which
  // still reaches 0, but the fade in now aims at 60: halfway is 30, and the end is 60 instead of
  // 200.
  Run("SetMusicVolume 60");
  Turn(0.5);
  EXPECT_EQ(drev->GetMusicVolume(), 0);
  Turn(0.5);
  EXPECT_EQ(drev->GetMusicVolume(), 30);
  Turn(1.0);
  EXPECT_EQ(drev->GetMusicVolume(), 60);
  EXPECT_EQ(Playing(), "Music/A.wav");
}

TEST_F(MusicPlayerTest, LoadSongDuringAFadeFinishesItsSwapFirst) {
  config.musicVolume = 200;
  Start();
  Songs({"A.wav", "B.wav", "C.wav"});
  Player();
  Run("PlayMusic");
  Run("SwapFade Music/B.wav 4.0");
  Turn(1.0);
  sound->calls.clear();
  Run("LoadSong Music/C.wav");
  // The pending swap to B is completed before C is loaded, so B is opened even though it is
  // replaced at once. The fade ends with it, which puts the volume back to 200 and leaves only C's
  // stream open.
  EXPECT_EQ(Calls({"StreamOpen"}),
            (std::vector<std::string>{"StreamOpen(B.wav,8208)=B.wav", "StreamOpen(C.wav,8208)=C.wav"}));
  EXPECT_EQ(Playing(), "Music/C.wav");
  EXPECT_EQ(drev->GetMusicVolume(), 200);
  EXPECT_EQ(sound->StreamCount(), 1u);
}

TEST_F(MusicPlayerTest, SongsThatCannotBeDecodedAreReportedAndSkipped) {
  Start();
  // The scan goes by extension alone, so both bad files enter the list and fail only when they are
  // opened.
  WriteText(dir.File("Music/intro.mid"), "MThd not really");
  WriteText(dir.File("Music/broken.ogg"), "OggS but nothing after");
  Songs({"good.wav"});
  MusicPlayer& m = Player();
  ASSERT_EQ(m.playList, (std::vector<std::string>{"intro.mid", "broken.ogg", "good.wav"}));
  Run("PlayMusic");
  EXPECT_EQ(Logged("Song Music/intro.mid cannot be played: skipped"), 1);
  EXPECT_EQ(Logged("Song Music/broken.ogg cannot be played: skipped"), 1);
  EXPECT_EQ(Logged("ERROR LOADING Stream - Unknown file format: Music/intro.mid"), 1);
  EXPECT_EQ(Playing(), "Music/good.wav");
  // PlayMusic begins at index 0 and moves on past each failure, so the song number ends at 2, the
  // one that really plays.
  EXPECT_EQ(m.StartingSongNumber, 2);
  EXPECT_EQ(sound->StreamCount(), 1u);
  // Only bad songs: each is tried once, then nothing plays.
  std::filesystem::remove(dir.File("Music/good.wav"));
  m.ChangeFolder("Music");
  sound->calls.clear();
  Run("PlayNextSong");
  // Two songs give two attempts. The search stops after one round of the list, where it would
  // otherwise go on forever.
  EXPECT_EQ(Calls({"StreamOpen"}).size(), 2u);
  EXPECT_TRUE(StreamPlays().empty());
}

TEST_F(MusicPlayerTest, InfoAndTimeTexts) {
  Start();
  // The low rate of 1000 keeps a 220 second file down to 220000 samples.
  WriteTone(dir.File("Music/Long.wav"), 220.0, 440, 1, plat::SoundFileKind::WAV16, 1000);
  MusicPlayer& m = Player();
  Run("PlayMusic");
  sound->StreamSetTime(drev->FindLoaded("Music/Long.wav")->stream, 65000);
  EXPECT_EQ(m.GetSongInfo(), "Long.wav");
  // Position 65000 is in milliseconds, which makes 1:05, and the length of 220 seconds makes 3:40.
  EXPECT_EQ(m.GetSongTimeText(), "1:05 / 3:40");
  Run("GetSongTimeCons");
  EXPECT_EQ(Logged("1:05 / 3:40"), 1);
  m.SetActive(false);
  // Being switched off takes precedence over the song name, and the text differs from the one for
  // a folder without songs.
  EXPECT_EQ(m.GetSongInfo(), "Inactive Player");
}

}  // namespace
