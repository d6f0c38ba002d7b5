/*
 * Runs a real audio drev against a sound system that records its calls, so tests can compare call
 * text instead of listening. SetUp builds the drev but does not start it, leaving a test free to
 * change config, failInit or driverCount first. Start then writes the settings file and calls
 * Init, which asks the maker for the recording system and fills in the sound pointer. After that,
 * Turn moves time by hand, while Calls and Logged read back what happened. The text builders
 * produce the XML files that the drev loads, relative to the private folder.
 */
#pragma once
// An audio drev on the recording sound system in a private working folder, with a stepped
// clock for game time, helpers that write sound files, sound sets and settings, and a capture
// of every log entry.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DREV/base/GameClock.h"
#include "DREV/base/Log.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
#include "audio/AudioDrev.h"
#include "common/LogCapture.h"
#include "common/TempDir.h"
#include "platform/sound/RecordingSoundSystem.h"
#include "platform/sound/SoundFile.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Random.h"

namespace audiotest {

using drevtest::LogCapture;

// Creates the folders on the way and replaces a file that already exists, which is how settings
// are rewritten within a test. Binary mode keeps each newline as a single byte.
inline void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A sine tone as a 16-bit WAV (or OGG) file.
inline void WriteTone(const std::string& path, double seconds, double hz = 440.0, int channels = 1,
                      plat::SoundFileKind kind = plat::SoundFileKind::WAV16, int rate = 22050) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The fraction is cut off: 0.05 seconds at 22050 gives 1102 frames, not 1102.5.
  size_t frames = size_t(seconds * rate);
  std::vector<float> s(frames * size_t(channels));
  // Samples are interleaved and each channel gets the same value. In stereo, frame 3 fills
  // positions 6 and 7.
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[i * size_t(channels) + size_t(c)] = float(0.5 * std::sin(2 * M_PI * hz * double(i) / rate));
  // A failed assertion only returns from this helper. The calling test goes on, so a later failure
  // may stem from this one.
  ASSERT_TRUE(plat::WriteSoundFile(path, kind, channels, rate, s)) << path;
}

// The strings are put into the XML unescaped, so a nickname or file name must not contain
// characters such as & or <.
struct SoundEntry {
  std::string nickname;
  std::string file;
  int variations = 1;
  int priority = 0;
  int channel = -1;
  bool is3D = false;
  bool stream = false;
  bool looping = false;
  float loopDuration = -1.0f;
};

// The text of a sound-set file with every key of each entry.
inline std::string SoundSetText(std::initializer_list<SoundEntry> entries) {
  auto b = [](bool v) { return v ? "true" : "false"; };
  // The size attribute is taken from the entries themselves, so it can't disagree with the number
  // of Sound elements written below.
  std::string t =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<soundset>\n"
      "\t\t<list name=\"SoundNames\" size=\"" +
      std::to_string(entries.size()) + "\" type=\"Sound\">\n";
  for (const SoundEntry& e : entries) {
    t += "\t\t\t<Sound>\n";
    t += "\t\t\t\t<string name=\"SoundNickname\">" + e.nickname + "</string>\n";
    t += "\t\t\t\t<string name=\"SoundFilename\">" + e.file + "</string>\n";
    t += "\t\t\t\t<int name=\"numVariations\">" + std::to_string(e.variations) + "</int>\n";
    t += "\t\t\t\t<int name=\"DefaultPriority\">" + std::to_string(e.priority) + "</int>\n";
    t += "\t\t\t\t<int name=\"DefaultChannel\">" + std::to_string(e.channel) + "</int>\n";
    t += std::string("\t\t\t\t<bool name=\"Is3D\">") + b(e.is3D) + "</bool>\n";
    t += std::string("\t\t\t\t<bool name=\"IsStream\">") + b(e.stream) + "</bool>\n";
    t += std::string("\t\t\t\t<bool name=\"IsLooping\">") + b(e.looping) + "</bool>\n";
    t += "\t\t\t\t<real name=\"LoopDuration\">" + std::to_string(e.loopDuration) + "</real>\n";
    // Fixed for every entry, as SoundEntry has no field for it.
    t += "\t\t\t\t<real name=\"MinSoundDistance\">-1</real>\n";
    t += "\t\t\t</Sound>\n";
  }
  return t + "\t\t</list>\n\t</soundset>\n</Stream>\n";
}

// The two volumes and maxDist equal the drev's own defaults (200, 128 and 400). A test that must
// prove a value came from the file therefore has to pick another one.
struct ConfigValues {
  int soundVolume = 200;
  int musicVolume = 128;
  float maxDist = 400;
  float dropoff = 200;
  DREV::Vector3 scale{1, 1, 1};
  bool musicPaused = true;
};

// Settings without a field in ConfigValues are fixed in the text. The start-up test relies on
// them: OutputType 2 and MinVolumeDist 10 show up in its expected calls. Reals are written with
// six decimals, so 400 becomes 400.000000.
inline std::string AudioConfigText(const ConfigValues& v) {
  auto r = [](float f) { return std::to_string(f); };
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<serializable>\n"
         "\t\t<int name=\"OutputType\">2</int>\n\t\t<int name=\"DriverNum\">0</int>\n"
         "\t\t<int name=\"MixerType\">0</int>\n"
         "\t\t<int name=\"SoundVolume\">" +
         std::to_string(v.soundVolume) +
         "</int>\n"
         "\t\t<int name=\"MusicVolume\">" +
         std::to_string(v.musicVolume) +
         "</int>\n"
         "\t\t<real name=\"UnitDistance\">1</real>\n\t\t<real name=\"RollOff\">1</real>\n"
         "\t\t<real name=\"MinVolumeDist\">10</real>\n"
         "\t\t<vector name=\"AudioScale\">\n\t\t\t<real name=\"x\">" +
         r(v.scale.x) +
         "</real>\n"
         "\t\t\t<real name=\"y\">" +
         r(v.scale.y) + "</real>\n\t\t\t<real name=\"z\">" + r(v.scale.z) +
         "</real>\n\t\t</vector>\n"
         "\t\t<real name=\"MaxAudioDist\">" +
         r(v.maxDist) +
         "</real>\n"
         "\t\t<real name=\"MaxAudioDropoffDist\">" +
         r(v.dropoff) +
         "</real>\n"
         "\t\t<bool name=\"musicPaused\">" +
         (v.musicPaused ? "true" : "false") +
         "</bool>\n"
         "\t</serializable>\n</Stream>\n";
}

// A composition of a positional and the given components, registered under name.
inline void MakeComposer(const std::string& name, std::initializer_list<uint32_t> compIDs) {
  // Registered before the loop so that compIDs may include COMP_POSITIONAL. The factories of other
  // ids are only looked up here, so they have to be registered beforehand.
  DREV::CogManager::Instance().RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
  auto* c = new DREV::CogComposer;
  c->SetName(name);
  for (uint32_t id : compIDs) c->AddComponent(id, DREV::CogManager::Instance().FindFactory(id));
  // The composer is handed to the manager as a raw pointer and is not deleted here.
  DREV::CogManager::Instance().RegisterArchetype(name, c);
}

class AudioFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared before the drev is built, so that messages from its construction are counted too.
    // The music player tests look for one of them.
    LogCapture::Instance().Clear();
    DREV::CogManager::Instance().DestroyAll();
    folder = std::make_unique<drevtest::InFolder>(dir.Path());
    WriteText(dir.File("Config/AudioConfig.xml"), AudioConfigText(config));
    // Installed before the game clock is made, so the clock never sees real time.
    clockSource = std::make_unique<plat::ScopedTimeSource>(&time);
    clock = std::make_unique<DREV::GameClock>();
    plat::SeedRandom(1);
    drev = std::make_unique<DREV::AudioDrev>();
    drev->RegisterTypes();
    drev->SetGameClock(clock.get());
    // Runs during Init, not here, and so picks up failInit and driverCount as they are by then.
    // Ownership goes to the drev, while sound keeps a plain pointer for the test.
    drev->SetSystemMaker([this] {
      auto s = std::make_unique<plat::RecordingSoundSystem>();
      s->failInit = failInit;
      s->driverCount = driverCount;
      sound = s.get();
      return s;
    });
  }
  void TearDown() override {
    // Takes things down in the reverse order of their use: the cogs while the drev still exists,
    // the drev before the clock it points to, and the clock before its time source. The folder is
    // left last.
    DREV::CogManager::Instance().DestroyAll();
    drev.reset();
    clock.reset();
    clockSource.reset();
    folder.reset();
  }

  // Writes the settings and starts the drev.
  void Start() {
    // Writes the file again because SetUp wrote it before the test could change config.
    WriteText(dir.File("Config/AudioConfig.xml"), AudioConfigText(config));
    drev->Init();
    ASSERT_NE(sound, nullptr);
  }
  // Advances game time and runs one audio turn.
  void Turn(double seconds) {
    // The order matters: the clock has to take in the stepped time before the drev reads game
    // time, or the turn would run on the old value.
    time.StepSeconds(seconds);
    clock->Update();
    drev->Update();
  }
  std::vector<std::string> Calls(std::initializer_list<std::string> prefixes) const {
    return sound->CallsStartingWith(prefixes);
  }
  int Logged(const std::string& part) { return LogCapture::Instance().Count(part); }
  // The channel index of a handle.
  static int Index(int handle) { return handle & (plat::kMaxChannels - 1); }

  // Declared first and so destroyed last, after everything that uses files in it.
  drevtest::TempDir dir;
  std::unique_ptr<drevtest::InFolder> folder;
  plat::SteppedTimeSource time;
  std::unique_ptr<plat::ScopedTimeSource> clockSource;
  std::unique_ptr<DREV::GameClock> clock;
  ConfigValues config;
  bool failInit = false;
  int driverCount = 1;
  std::unique_ptr<DREV::AudioDrev> drev;
  // Not owned. It is valid only while the drev keeps its sound system, and a restart makes a new
  // one.
  plat::RecordingSoundSystem* sound = nullptr;
};

}  // namespace audiotest
