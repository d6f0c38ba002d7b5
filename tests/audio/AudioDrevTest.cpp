// The audio drev's start-up, settings, volumes, console commands with sound off, and the CD
// tray thread.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"

using namespace DREV;
using namespace audiotest;

namespace {

class AudioDrevTest : public AudioFixture {};

// Compares the whole call log, so an extra, missing or reordered call fails the test. Both volumes
// differ from the fixture's defaults, which shows that 180 and 90 came from the file, and the
// music volume goes to channel 31 alone.
TEST_F(AudioDrevTest, StartsTheSoundSystemInOrderAndKeepsTheMusicChannel) {
  config.soundVolume = 180;
  config.musicVolume = 90;
  Start();
  EXPECT_TRUE(drev->IsSoundEnabled());
  EXPECT_FALSE(drev->Is3DEnabled());
  const std::vector<std::string> expected = {"SetOutput(2)",
                                             "SetDriver(0)",
                                             "Init(44100,32,0)",
                                             "SetSFXMasterVolume(180)",
                                             "SetVolumeAbsolute(31,90)",
                                             "Set3DDistanceFactor(1)",
                                             "Set3DRolloffFactor(1)",
                                             "Set3DMinMaxDistance(-3,10,1e+06)",
                                             "SetReserved(31,1)",
                                             "Update()"};
  EXPECT_EQ(sound->calls, expected);
  EXPECT_EQ(Logged("Supported Drivers: Recorder 0 "), 1);
  EXPECT_EQ(drev->SoundSets().GetName(), "SoundSets");
}

TEST_F(AudioDrevTest, VolumesFromTheFileAreClampedAndEqualValuesChangeNothing) {
  const struct { int in, out; } rows[] = {{300, 255}, {-5, 0}, {128, 128}};
  for (auto r : rows) {
    config.soundVolume = r.in;
    config.musicVolume = r.in;
    // Each row needs a new start because the file is read in Init. On the first row the drev has
    // not been started yet, so Shutdown is called on an idle drev as well.
    drev->Shutdown();
    // Clearing the pointer lets the check in Start prove that a new recording system was made.
    // Otherwise the old pointer would pass it.
    sound = nullptr;
    Start();
    EXPECT_EQ(drev->GetSoundVolume(), r.out) << r.in;
    EXPECT_EQ(drev->GetMusicVolume(), r.out) << r.in;
    EXPECT_EQ(Calls({"SetSFXMasterVolume"}).back(), "SetSFXMasterVolume(" + std::to_string(r.out) + ")");
  }
  // The last row left both volumes at 128, so setting 128 again must not reach the sound system.
  // Reordering the rows would break this step.
  sound->calls.clear();
  Console::Instance().Execute("SetSoundVolume 128");
  Console::Instance().Execute("SetMusicVolume 128");
  EXPECT_TRUE(sound->calls.empty());
  Console::Instance().Execute("SetSoundVolume 999");
  Console::Instance().Execute("SetMusicVolume 40");
  // Changing the sound volume sends the music channel's own volume again straight after the master
  // volume, here the unchanged 128. The 999 is clamped to 255 on its way through the console, like
  // the values from the file.
  EXPECT_EQ(sound->calls, (std::vector<std::string>{"SetSFXMasterVolume(255)", "SetVolumeAbsolute(31,128)",
                                                    "SetVolumeAbsolute(31,40)"}));
  EXPECT_EQ(drev->GetSoundVolume(), 255);
}

TEST_F(AudioDrevTest, AMissingSettingsFileIsReportedAndTheDefaultsAreUsed) {
  // SetUp has already written this file. The test calls Init directly because Start would write it
  // again.
  std::filesystem::remove(dir.File("Config/AudioConfig.xml"));
  drev->Init();
  EXPECT_EQ(Logged("Config/AudioConfig.xml is missing: the default settings are used"), 1);
  EXPECT_TRUE(drev->IsSoundEnabled());
  EXPECT_EQ(drev->GetSoundVolume(), 200);
  EXPECT_EQ(drev->GetMusicVolume(), 128);
  EXPECT_FLOAT_EQ(drev->GetConfig().MaxAudioDist, 400.0f);
}

TEST_F(AudioDrevTest, WithoutADeviceItSaysSoOnceAndEverythingStaysSilent) {
  // Must be set before Start, since the maker copies it into the sound system while Init runs.
  failInit = true;
  Start();
  EXPECT_FALSE(drev->IsSoundEnabled());
  EXPECT_EQ(Logged("Error Initializing FMOD, Sound Disabled."), 1);
  // The sound file really exists, so the silence below comes from the failed device and not from a
  // missing file.
  WriteTone(dir.File("Sounds/Click.wav"), 0.05);
  // Drops the calls recorded during the failed start, leaving only what the commands and the turn
  // might add.
  sound->calls.clear();
  for (const char* line : {"SimpleLoadSoundVar Click Sounds/Click.wav 1", "SimplePlaySound Click",
                           "SimplePlaySoundDur Click 2", "SimpleStopSound Click", "SetSoundVolume 10",
                           "SetMusicVolume 10", "ReloadSoundSettings", "PlayMusic", "PlayNextSong"})
    Console::Instance().Execute(line);
  Turn(0.1);
  EXPECT_TRUE(sound->calls.empty());
  // The count is still 1 after nine commands and a turn, so later use does not repeat the message.
  EXPECT_EQ(Logged("Error Initializing FMOD, Sound Disabled."), 1);
}

TEST_F(AudioDrevTest, NoDriverIsReportedAndReloadingSettingsReappliesThem) {
  driverCount = 0;
  Start();
  EXPECT_EQ(Logged("No available Sound Driver"), 1);
  EXPECT_EQ(Logged("No 3D Sound support, 3D sounds disabled"), 1);
  EXPECT_EQ(Logged("Audio Error : Unable to set Audio Driver"), 1);
  config.soundVolume = 77;
  // The reload command reads the file, so changing config alone would have no effect. Start is not
  // used because it would run Init again.
  WriteText(dir.File("Config/AudioConfig.xml"), AudioConfigText(config));
  sound->calls.clear();
  Console::Instance().Execute("ReloadSoundSettings");
  // Sounds are stopped before the new volume is applied, and the test fixes that order through the
  // first two calls.
  EXPECT_EQ(sound->calls.front(), "StopSound(-3)");
  EXPECT_EQ(sound->calls[1], "SetSFXMasterVolume(77)");
  EXPECT_EQ(drev->GetSoundVolume(), 77);
}

TEST_F(AudioDrevTest, TheCdTrayThreadEndsByItselfAndSaysWhenThereIsNoDrive) {
  Start();
  sound->calls.clear();
  Console::Instance().Execute("OpenCDTray true");
  // The thread writes the log entries and the recorded call, so both may be read only after it has
  // ended. The assertion stops the test here if the wait fails.
  ASSERT_TRUE(drev->WaitForTrayThreads());
  EXPECT_EQ(Logged("Thread ID "), 1);
  // The console argument true arrives at the sound system as 1.
  EXPECT_EQ(Calls({"CDOpenTray"}), std::vector<std::string>{"CDOpenTray(D,1)"});
  EXPECT_EQ(Logged("No CD drive: the tray stays as it is"), 1);
}

// Looks the commands up without calling Start, so they have to be registered by the time SetUp is
// done, before any sound system exists.
TEST_F(AudioDrevTest, TheTenCommandsAreRegisteredWithTheirDescriptions) {
  const struct {
    const char* name;
    const char* description;
  } rows[] = {{"OpenCDTray", "Opens the CD Tray"},
              {"SimpleLoadSoundVar", "Str Nickname, str filename, int numVars"},
              {"SimplePlaySound", "Str, Plays a sound in 2D BY NICKNAME (non-streamed)"},
              {"SimplePlaySoundDur", "Str, int, Plays a sound in BY NICKNAME for dur"},
              {"SimpleStopSound", "Str, Stop a sound in BY NICKNAME"},
              {"SetSoundVolume", "Set the Global Volume for Sounds (not music)"},
              {"SetMusicVolume", "Set the Global Volume for Music (not sounds)"},
              {"ReloadSoundSettings", "Reloads all settings from the AudioConfig file"},
              {"GetSoundVolume", "Get the Global Volume for Sounds (not music)"},
              {"GetMusicVolume", "Get the Global Volume for Music (not sounds)"},
              {"SwapFade", "Swap to New Song at same point, change volume"}};
  const auto& commands = Console::Instance().Commands();
  for (auto r : rows) {
    std::string key = r.name;
    // The command table is keyed in lower case, so OpenCDTray is found as opencdtray. The
    // assertion after the lookup keeps a missing command from dereferencing end().
    ToLower(key);
    auto it = commands.find(key);
    ASSERT_NE(it, commands.end()) << r.name;
    EXPECT_EQ(it->second.description, r.description);
  }
}

}  // namespace
