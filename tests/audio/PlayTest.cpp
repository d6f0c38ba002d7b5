// Playing definitions: the sound-system calls of 2-D, looping and variation sounds, priorities
// and stealing, timed sounds on a stepped clock, and the table after a restart.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "audio/SoundSet.h"

using namespace DREV;
using namespace audiotest;

namespace {

// Set() writes a sound-set file and asks the manager for it, so the tests go through the real
// loading path. The reference it takes is given back in TearDown; call it once per test, since the
// pointer holds one reference.
class PlayTest : public AudioFixture {
 protected:
  SoundSet* Set(std::initializer_list<SoundEntry> entries) {
    WriteText(dir.File("Sets/Test.xml"), SoundSetText(entries));
    set = drev->SoundSets().Get("Sets/Test.xml");
    return set;
  }
  void TearDown() override {
    if (set) set->Release();
    AudioFixture::TearDown();
  }
  SoundSet* set = nullptr;
};

TEST_F(PlayTest, CallSequencesOfTwoDimensionalLoopingAndVariationSounds) {
  Start();
  WriteTone(dir.File("Sounds/Click.wav"), 0.05);
  WriteTone(dir.File("Sounds/Hum.wav"), 0.05);
  for (int n = 1; n <= 3; ++n)
    WriteTone(dir.File("Sounds/Step" + std::to_string(n) + ".ogg"), 0.05, 300 + 100 * n, 1, plat::SoundFileKind::OGG);
  // "Step" names a stem: with three variations, the number and .ogg are appended, giving Step1.ogg
  // to Step3.ogg. Hum asks for channel 4 and loops.
  Set({{"Click", "Sounds/Click.wav", 1, 12},
       {"Hum", "Sounds/Hum.wav", 1, 0, 4, false, false, true},
       {"Step", "Sounds/Step", 3, 5}});
  const std::vector<std::string> load = {
      "SampleLoad(Click.wav,8496)=Click.wav", "SampleSetDefaultsEx(Click.wav,-1,-1,-1,12,2000,-1,-1)",
      "SampleLoad(Hum.wav,8496)=Hum.wav",     "SampleSetDefaultsEx(Hum.wav,-1,-1,-1,0,2000,-1,-1)",
      "SampleLoad(Step1.ogg,8496)=Step1.ogg", "SampleSetDefaultsEx(Step1.ogg,-1,-1,-1,5,2000,-1,-1)",
      "SampleLoad(Step2.ogg,8496)=Step2.ogg", "SampleSetDefaultsEx(Step2.ogg,-1,-1,-1,5,2000,-1,-1)",
      "SampleLoad(Step3.ogg,8496)=Step3.ogg", "SampleSetDefaultsEx(Step3.ogg,-1,-1,-1,5,2000,-1,-1)"};
  // Samples load when the set is fetched, before any Play, and each gets its priority (12, 0 or 5)
  // straight after loading.
  EXPECT_EQ(Calls({"SampleLoad", "SampleSetDefaultsEx"}), load);

  sound->calls.clear();
  ChannelRecord click(set->Find("Click"));
  ASSERT_TRUE(click.Play());
  ChannelRecord hum(set->Find("Hum"));
  ASSERT_TRUE(hum.Play());
  // The first seeding predicts the draw and the second makes Play repeat it, so Play must take its
  // variation from the first random number it draws. The result lies in 1 to 3.
  plat::SeedRandom(7);
  int expected = plat::Random15() % 3 + 1;
  plat::SeedRandom(7);
  ChannelRecord step(set->Find("Step"));
  ASSERT_TRUE(step.Play());
  EXPECT_EQ(step.variation, expected);
  std::string stepFile = "Step" + std::to_string(expected) + ".ogg";
  // The loop mode is set on the sample just before it plays, 1 for once and 2 for looping. Hum
  // gets its fixed channel, while the others take free ones, 0 and 1.
  const std::vector<std::string> play = {"SampleSetMode(Click.wav,1)",        "PlaySound(-1,Click.wav)=#0",
                                         "SampleSetMode(Hum.wav,2)",          "PlaySound(4,Hum.wav)=#4",
                                         "SampleSetMode(" + stepFile + ",1)", "PlaySound(-1," + stepFile + ")=#1"};
  EXPECT_EQ(Calls({"SampleSetMode", "PlaySound"}), play);
  EXPECT_TRUE(click.IsPlaying());
  EXPECT_EQ(click.GetName(), "Click.wav");
  EXPECT_TRUE(sound->ChannelState(4).loop);

  // A playing record is not started again; one that ended is.
  sound->calls.clear();
  EXPECT_FALSE(click.Play());
  EXPECT_TRUE(Calls({"PlaySound"}).empty());
  sound->FinishChannel(click.channel);
  EXPECT_FALSE(click.IsPlaying());
  EXPECT_TRUE(click.Play());
  EXPECT_EQ(Calls({"PlaySound"}).size(), 1u);
}

TEST_F(PlayTest, ASampleSharedWithALoopingDefinitionStillPlaysOnceForOthers) {
  Start();
  WriteTone(dir.File("Sounds/Buzz.wav"), 0.05);
  Set({{"Loop", "Sounds/Buzz.wav", 1, 0, -1, false, false, true}, {"Once", "Sounds/Buzz.wav"}});
  ChannelRecord loop(set->Find("Loop"));
  ChannelRecord once(set->Find("Once"));
  // Both definitions share one sample and the loop mode is set on the sample, so setting it before
  // each play is what keeps Once from looping. The voice already looping keeps its own mode.
  ASSERT_TRUE(loop.Play());
  ASSERT_TRUE(once.Play());
  EXPECT_TRUE(sound->ChannelState(Index(loop.channel)).loop);
  EXPECT_FALSE(sound->ChannelState(Index(once.channel)).loop);
  EXPECT_FALSE(set->Find("Once")->IsLooping);
}

TEST_F(PlayTest, AHigherPriorityStealsTheOldestLowestVoiceAndTheStolenHandleStopsPlaying) {
  Start();
  WriteTone(dir.File("Sounds/Low.wav"), 0.05);
  WriteTone(dir.File("Sounds/High.wav"), 0.05);
  WriteTone(dir.File("Sounds/Lower.wav"), 0.05);
  // Priorities belong to samples, so each priority has a file of its own.
  Set({{"Low", "Sounds/Low.wav", 1, 10}, {"High", "Sounds/High.wav", 1, 200}, {"Lower", "Sounds/Lower.wav", 1, 5}});
  std::vector<ChannelRecord> lows;
  // A lower index in lows means an older voice, which the victim counter below relies on.
  for (int i = 0; i < 31; ++i) {
    lows.emplace_back(set->Find("Low"));
    ASSERT_TRUE(lows.back().Play()) << i;
  }
  // Channel 31 is kept for music: every one of the 31 others is busy now.
  for (const ChannelRecord& r : lows) EXPECT_NE(Index(r.channel), 31);
  EXPECT_EQ(Index(lows.front().channel), 0);
  EXPECT_TRUE(lows.front().IsPlaying());

  const struct {
    const char* what;
    const char* nickname;
    bool plays;
  } rows[] = {{"an equal priority steals", "Low", true},
              {"a lower priority finds nothing", "Lower", false},
              {"a higher priority steals", "High", true}};
  // The first row takes the channel of lows[0]; Lower fails and leaves the counter at 1; High then
  // takes lows[1], older than the Low that just started.
  size_t victim = 0;
  for (const auto& r : rows) {
    ChannelRecord next(set->Find(r.nickname));
    EXPECT_EQ(next.Play(), r.plays) << r.what;
    if (!r.plays) {
      EXPECT_EQ(next.channel, 0) << r.what;
      continue;
    }
    EXPECT_EQ(Index(next.channel), Index(lows[victim].channel)) << r.what;
    // Both handles name the same channel index, yet the old one must report silence: a handle
    // identifies one playing, not the channel.
    EXPECT_FALSE(lows[victim].IsPlaying()) << r.what;
    EXPECT_TRUE(next.IsPlaying()) << r.what;
    EXPECT_TRUE(lows[victim + 1].IsPlaying()) << r.what;
    ++victim;
  }
  EXPECT_EQ(Logged("Error Playing Sound Sounds/Lower.wav Failed to allocate a new channel"), 1);
}

TEST_F(PlayTest, SimplePlaySoundDurLoopsForItsGameTimeAndLeavesTheDefinitionAlone) {
  Start();
  WriteTone(dir.File("Sounds/Click.wav"), 0.05);
  Console::Instance().Execute("SimpleLoadSoundVar Click Sounds/Click.wav 1");
  Console::Instance().Execute("SimplePlaySoundDur Click 2.5");
  ASSERT_EQ(drev->TimedSounds().size(), 1u);
  // Looping and duration belong to the timed playing; writing them into the shared definition
  // would change later plain plays of Click.
  const SoundDef* def = drev->SimpleSet().Find("Click");
  EXPECT_FALSE(def->IsLooping);
  EXPECT_FLOAT_EQ(def->LoopDuration, -1.0f);
  int channel = drev->TimedSounds().front().channel;
  EXPECT_TRUE(sound->ChannelState(Index(channel)).loop);

  // 1.0 + 1.4 s leaves 0.1 s of the 2.5, since the 5 s turn passes while game time is paused. The
  // last 0.2 s turn uses it up.
  Turn(1.0);
  clock->SetPaused(true);
  Turn(5.0);
  clock->SetPaused(false);
  Turn(1.4);
  EXPECT_TRUE(sound->IsPlaying(channel));
  EXPECT_TRUE(Calls({"StopSound"}).empty());
  Turn(0.2);
  EXPECT_FALSE(sound->IsPlaying(channel));
  EXPECT_TRUE(drev->TimedSounds().empty());
  EXPECT_EQ(Calls({"StopSound"}).size(), 1u);
  // An unknown nickname does nothing.
  sound->calls.clear();
  Console::Instance().Execute("SimplePlaySound Nothing");
  EXPECT_TRUE(Calls({"PlaySound"}).empty());
}

TEST_F(PlayTest, TimedVariationsReplayOncePerTurnAndAFailedPlayEndsTheRecord) {
  Start();
  for (int n = 1; n <= 2; ++n)
    WriteTone(dir.File("Sounds/Drum" + std::to_string(n) + ".ogg"), 0.05, 200, 1, plat::SoundFileKind::OGG);
  WriteTone(dir.File("Sounds/Big.wav"), 0.05);
  Set({{"Drum", "Sounds/Drum", 2, 10, -1, false, false, true, 10.0f}, {"Big", "Sounds/Big.wav", 1, 250}});
  ChannelRecord drum(set->Find("Drum"));
  ASSERT_TRUE(drum.Play());
  ASSERT_EQ(drev->TimedSounds().size(), 1u);
  EXPECT_FALSE(sound->ChannelState(Index(drum.channel)).loop);  // variations follow one another

  sound->calls.clear();
  // Once the current variation ends, the next turn starts one replacement. The remaining time
  // falls from 10 to 9.5, and origin still ties the entry to the record that started it.
  sound->FinishChannel(drum.channel);
  Turn(0.5);
  EXPECT_EQ(Calls({"PlaySound"}).size(), 1u);
  ASSERT_EQ(drev->TimedSounds().size(), 1u);
  EXPECT_NEAR(drev->TimedSounds().front().remaining, 9.5f, 1e-4);
  EXPECT_EQ(drev->TimedSounds().front().origin, drum.origin);

  // Every channel busy with a higher priority: the replay fails and the record ends.
  std::vector<ChannelRecord> big;
  for (int i = 0; i < 31; ++i) {
    big.emplace_back(set->Find("Big"));
    big.back().Play();
  }
  sound->FinishChannel(drev->TimedSounds().front().channel);
  big.front().Play();  // takes the channel the drum left
  sound->calls.clear();
  Turn(0.5);
  // The failed attempt is recorded as a call too. The list isn't cleared before the second turn,
  // so the count staying at 1 shows that no retry follows.
  EXPECT_EQ(Calls({"PlaySound"}).size(), 1u);
  EXPECT_TRUE(drev->TimedSounds().empty());
  Turn(0.5);
  EXPECT_EQ(Calls({"PlaySound"}).size(), 1u);
}

TEST_F(PlayTest, VariationsWithoutADurationFinishTheOnePlaying) {
  Start();
  for (int n = 1; n <= 2; ++n)
    WriteTone(dir.File("Sounds/Tap" + std::to_string(n) + ".ogg"), 0.05, 200, 1, plat::SoundFileKind::OGG);
  Set({{"Tap", "Sounds/Tap", 2, 10, -1, false, false, true, -1.0f}});
  ChannelRecord tap(set->Find("Tap"));
  ASSERT_TRUE(tap.Play());
  ASSERT_EQ(drev->TimedSounds().size(), 1u);
  // With the duration at -1 the timed entry goes on the first turn, and the voice is left to
  // finish by itself instead of being stopped.
  Turn(0.1);
  EXPECT_TRUE(drev->TimedSounds().empty());
  EXPECT_TRUE(tap.IsPlaying());
  EXPECT_TRUE(Calls({"StopSound"}).empty());
}

TEST_F(PlayTest, AfterAResetNoEntryPointsAtAFreedSampleAndPlayingLoadsAgain) {
  Start();
  WriteTone(dir.File("Sounds/Click.wav"), 0.05);
  Set({{"Click", "Sounds/Click.wav"}});
  ChannelRecord r(set->Find("Click"));
  ASSERT_TRUE(r.Play());
  // Reset empties the sample table, but the set and its definitions survive, so Play can load the
  // file again on demand.
  drev->Reset();
  EXPECT_TRUE(drev->LoadedSounds().empty());
  EXPECT_FALSE(r.IsPlaying());
  EXPECT_EQ(sound->SampleCount(), 0u);
  sound->calls.clear();
  ASSERT_TRUE(r.Play());
  EXPECT_EQ(Calls({"SampleLoad", "PlaySound"}),
            (std::vector<std::string>{"SampleLoad(Click.wav,8496)=Click.wav", "PlaySound(-1,Click.wav)=#0"}));
  EXPECT_EQ(drev->FindLoaded("Sounds/Click.wav")->refs2D, 1);
  set->Release();
  // TearDown would otherwise release it a second time.
  set = nullptr;
  // The manager holds a reference of its own, so Release alone doesn't free the set; this drops
  // it, and the sample with it.
  drev->SoundSets().FreeUnused();
  EXPECT_EQ(drev->FindLoaded("Sounds/Click.wav"), nullptr);
  EXPECT_EQ(sound->SampleCount(), 0u);
}

}  // namespace
