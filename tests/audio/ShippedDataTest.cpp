// The shipped audio data in the built data folder: the settings, every sound set with files
// that load, and the music folder.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "audio/MusicPlayer.h"

using namespace DREV;
using namespace audiotest;

namespace {

// The tests run inside the built data folder, so relative paths resolve to shipped files, while a
// recording system replaces the real device and lets the files load without audio hardware.
class ShippedDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    in = std::make_unique<drevtest::InFolder>(DREV_DATA_DIR);
    // Cleared so that the error scan sees entries from this test alone.
    LogCapture::Instance().Clear();
    drev = std::make_unique<AudioDrev>();
    drev->SetSystemMaker([this] {
      auto s = std::make_unique<plat::RecordingSoundSystem>();
      // The maker hands ownership to its caller and keeps a plain pointer, valid as long as drev
      // holds the system.
      sound = s.get();
      return s;
    });
  }
  void TearDown() override {
    // The reverse of setup: drev is destroyed while the data folder is still the current one.
    drev.reset();
    in.reset();
  }
  std::unique_ptr<drevtest::InFolder> in;
  std::unique_ptr<AudioDrev> drev;
  plat::RecordingSoundSystem* sound = nullptr;
};

TEST_F(ShippedDataTest, SettingsHoldEveryKeyWithTheChosenValues) {
  AudioConfig c;
  // The starting values differ from the expected ones, so a key missing from the file leaves -7,
  // or a paused flag, and fails below.
  c.SoundVolume = c.MusicVolume = c.DriverNum = -7;
  c.MaxAudioDist = c.MaxAudioDropoffDist = c.MinVolumeDist = -7;
  c.musicPaused = true;
  ASSERT_TRUE(c.Load("Config/AudioConfig.xml"));
  EXPECT_EQ(c.OutputType, 2);
  EXPECT_EQ(c.DriverNum, 0);
  EXPECT_EQ(c.SoundVolume, 200);
  EXPECT_EQ(c.MusicVolume, 128);
  EXPECT_FLOAT_EQ(c.MinVolumeDist, 10);
  EXPECT_EQ(c.AudioScale, (Vector3{1, 1, 1}));
  EXPECT_FLOAT_EQ(c.MaxAudioDist, 400);
  EXPECT_FLOAT_EQ(c.MaxAudioDropoffDist, 200);
  EXPECT_FALSE(c.musicPaused);
}

TEST_F(ShippedDataTest, EverySoundSetLoadsAllItsFilesAndHoldsTheNicknamesTheGamePlays) {
  drev->Init();
  ASSERT_TRUE(drev->IsSoundEnabled());
  // Nicknames stand in the order Definitions yields them, because the lists are compared whole: an
  // extra, missing or reordered name fails.
  const struct {
    const char* set;
    std::vector<std::string> nicknames;
  } rows[] = {{"Sounds/Sets/Zorblin.xml", {"Attack", "Hit", "Special", "Throw"}},
              {"Sounds/Sets/ZorblinQuiet.xml", {"Attack", "Hit", "Throw"}},
              {"Sounds/Sets/Driller.xml", {"Attack", "Hit", "Special", "Special1", "Special2", "Throw"}},
              {"Sounds/Sets/ZorblinDeath.xml", {"Death"}},
              {"Sounds/Sets/Ninja.xml", {"Poof"}},
              {"Sounds/Sets/Explosion.xml", {"Explode"}},
              {"Sounds/Sets/Dust.xml", {"Explode"}},
              {"Sounds/Sets/UI.xml", {"Blip", "Click"}},
              {"Sounds/Sets/Satellite.xml", {"Activate"}}};
  auto check = [&](const std::string& file, const std::vector<std::string>& nicknames) {
    SoundSet* set = drev->SoundSets().Get(file);
    std::vector<std::string> got;
    for (auto& [name, def] : set->Definitions()) {
      got.push_back(name);
      EXPECT_TRUE(def.Problem().empty()) << file << " " << name;
      ChannelRecord r(set->Find(name));
      EXPECT_TRUE(r.Play()) << file << " " << name;
      // Stopping the sound frees its channel, so a long run of sets can't fill them all and make a
      // Play fail.
      r.Stop();
    }
    EXPECT_EQ(got, nicknames) << file;
    set->Release();
  };
  for (const auto& r : rows) check(r.set, r.nicknames);
  for (const char* trap : {"Fan", "Axe", "Pit", "Hammer", "Spring", "Satellite", "Missile", "PoisonMist", "BugZapper",
                           "LaserTurret", "LightBulb", "Flame", "Vortex", "StatusEffect"})
    check(std::string("Sounds/Sets/Traps/") + trap + ".xml", {"Activate", "Deactivate"});
  SoundSet* satellite = drev->SoundSets().Get("Sounds/Sets/Satellite.xml");
  EXPECT_TRUE(satellite->Find("Activate")->IsLooping);
  satellite->Release();
  // The scan comes after the sets have loaded, so it also catches trouble that was logged without
  // making a Play fail.
  for (const std::string& e : LogCapture::Instance().Entries()) {
    EXPECT_EQ(e.find("ERROR"), std::string::npos) << e;
    EXPECT_EQ(e.find("Error Playing"), std::string::npos) << e;
  }
}

TEST_F(ShippedDataTest, TheMusicFolderHoldsAtLeastTwoSongsThatPlay) {
  drev->Init();
  MusicPlayer& m = *MusicPlayer::Instance();
  EXPECT_TRUE(m.active);
  ASSERT_GE(m.playList.size(), 2u);
  // Steps once per song in the list. The length check also rejects a song that starts but reports
  // no length.
  for (size_t i = 0; i < m.playList.size(); ++i) {
    m.PlayNext();
    EXPECT_TRUE(m.SongRecord().IsPlaying()) << m.CurrentPath();
    EXPECT_GT(m.GetStreamLength(), 5000) << m.CurrentPath();
  }
}

}  // namespace
