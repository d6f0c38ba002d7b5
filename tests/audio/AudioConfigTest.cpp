// AudioConfig.xml of another version: what matches by name is read, the rest keeps its default
// and the file is reported once.
#include <gtest/gtest.h>

#include "audio/AudioConfig.h"
#include "common/SettingsFiles.h"
#include "common/TempDir.h"

using DREV::AudioConfig;
using namespace drevtest;

namespace {

// Reads in binary so the line endings stay as they are on disk, which the text search for the
// vector block below depends on. A file that can't be opened gives an empty string, not a failure
// at this point.
std::string Shipped() {
  std::ifstream in(std::string(DREV_SOURCE_DIR) + "/data/Config/AudioConfig.xml", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Uses EXPECT for each member, so one run shows every setting that differs. The comparison is
// exact, which suits the whole numbers used here. A new setting needs its own line, or a wrong
// value in it goes unnoticed.
void ExpectSame(const AudioConfig& a, const AudioConfig& b) {
  EXPECT_EQ(a.OutputType, b.OutputType);
  EXPECT_EQ(a.DriverNum, b.DriverNum);
  EXPECT_EQ(a.MixerType, b.MixerType);
  EXPECT_EQ(a.SoundVolume, b.SoundVolume);
  EXPECT_EQ(a.MusicVolume, b.MusicVolume);
  EXPECT_EQ(a.UnitDistance, b.UnitDistance);
  EXPECT_EQ(a.RollOff, b.RollOff);
  EXPECT_EQ(a.MinVolumeDist, b.MinVolumeDist);
  EXPECT_EQ(a.AudioScale, b.AudioScale);
  EXPECT_EQ(a.MaxAudioDist, b.MaxAudioDist);
  EXPECT_EQ(a.MaxAudioDropoffDist, b.MaxAudioDropoffDist);
  EXPECT_EQ(a.musicPaused, b.musicPaused);
}

}  // namespace

TEST(AudioConfigFile, AFileOfAnotherVersionKeepsWhatItHoldsByName) {
  std::string base = Shipped();
  const struct {
    const char* field;
    const char* value;
  } values[] = {{"OutputType", "1"},
                {"DriverNum", "1"},
                {"MixerType", "1"},
                {"SoundVolume", "99"},
                {"MusicVolume", "77"},
                {"UnitDistance", "2"},
                {"RollOff", "2"},
                {"MinVolumeDist", "5"},
                {"x", "2"},
                {"y", "3"},
                {"MaxAudioDist", "300"},
                {"MaxAudioDropoffDist", "100"},
                {"musicPaused", "true"}};
  // Each pass edits the result of the pass before, so base ends up holding all the values at once.
  // The assignments to want below must mirror this table.
  for (const auto& v : values) base = WithFieldValue(base, v.field, v.value);
  AudioConfig want;
  want.OutputType = want.DriverNum = want.MixerType = 1;
  want.SoundVolume = 99;
  want.MusicVolume = 77;
  want.UnitDistance = want.RollOff = 2;
  want.MinVolumeDist = 5;
  // The table sets only x and y, so z is expected to be 1 from the shipped file.
  want.AudioScale = {2, 3, 1};
  want.MaxAudioDist = 300;
  want.MaxAudioDropoffDist = 100;
  want.musicPaused = true;

  // The lambda undoes one field of want: a MusicVolume that can't be taken from the file falls
  // back to that of a fresh AudioConfig, not to 77.
  auto cases = VersionCases<AudioConfig>(base, "MusicVolume", "int", "real", "0.5",
                                         [](AudioConfig& s) { s.MusicVolume = AudioConfig{}.MusicVolume; });
  // Names are matched with case, so Y does not stand in for y. Only that part falls back, giving a
  // scale of {2, 1, 1}.
  cases.push_back({"scale part renamed", WithFieldRenamed(base, "y", "Y"),
                   "AudioScale.y is missing; AudioScale.Y is not known here.",
                   [](AudioConfig& s) { s.AudioScale.y = 1; }});
  cases.push_back({"scale missing",
                   [&] {
                     // Cuts from the tabs before the opening tag through the newline after the
                     // closing one. The 10 is the length of "</vector>\n", so the block must end
                     // in a plain newline.
                     std::string t = base;
                     const size_t b = t.find("\t\t<vector");
                     t.erase(b, t.find("</vector>\n") + 10 - b);
                     return t;
                   }(),
                   "AudioScale is missing.",
                   [](AudioConfig& s) {
                     s.AudioScale = {1, 1, 1};
                   }});
  TempDir dir;
  CheckSettingsCases<AudioConfig>(
      dir.File("AudioConfig.xml"), want, cases,
      [](AudioConfig& s, const std::string& path) { EXPECT_TRUE(s.Load(path)); }, ExpectSame);
}
