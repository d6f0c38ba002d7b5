// The real program in a copy of the built data folder under Xvfb, with OpenAL Soft writing a
// wave file: the start-up script makes a cog with a sound player and plays an entry of its
// set on it, the music starts by itself, and the script ends the program. The wave file then
// holds sound and the log holds no audio error.
#include <signal.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "common/ProgramProcess.h"
#include "common/StreamXml.h"
#include "common/TempDir.h"
#include "platform/sound/SoundFile.h"

namespace fs = std::filesystem;

namespace {

constexpr double kTimeoutSeconds = 60.0;

const char* kSpeaker = R"(<?xml version="1.0" encoding="UTF-8"?>
<Stream version="2.0">
	<cog CogID="SoundCog">
		<string name="cogname"></string>
		<comp name="Positional" CompID="1">
			<vector name="Position"><real name="x">5</real><real name="y">0</real><real name="z">0</real></vector>
			<vector name="Velocity"><real name="x">0</real><real name="y">0</real><real name="z">0</real></vector>
			<quat name="Orientation"><real name="x">0</real><real name="y">0</real><real name="z">0</real><real name="w">1</real></quat>
			<uint name="BoundingType" type="BoundingType">0</uint>
			<bool name="Visible">true</bool>
		</comp>
		<comp name="SoundPlayer3D" CompID="21">
			<file name="SoundSetFile">Sounds\Sets\Explosion.xml</file>
		</comp>
	</cog>
</Stream>
)";

const char* kStartup = R"(-- Sound run: a speaker cog plays its explosion, music plays by itself, then the end.
local speaker = D.Create("Cogs\\Speaker.xml")
if speaker then D.Mes("sound run: speaker made") end
local started = nil
function DUpdate()
  if not started then
    started = CoreTime
    speaker.PlaySound3D("Explode")
  end
  if CoreTime - started > 2.0 then D.exit() end
end
)";

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(SoundRun, ASoundSetEntryAndTheMusicReachTheWaveFileWithoutAudioErrors) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  drevtest::TempDir dir;
  fs::path data = drevtest::PrepareDataFolder(dir.Path(), "SoundRun.lua", kStartup);
  ASSERT_FALSE(data.empty());
  Write(data / "Compositions" / "SoundCog.xml", drevtest::CompositionFile("SoundCog", "Speakers", {"1", "21"}));
  Write(data / "Cogs" / "Speaker.xml", kSpeaker);
  const fs::path wave = data / "mixed.wav";
  Write(data / "alsoft.conf",
        "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\n[wave]\nfile = " + wave.string() + "\n");
  // OpenAL Soft writes what it mixed to the wave file named in the folder's alsoft.conf.
  drevtest::ProgramOutcome run =
      drevtest::RunProgram(DREV_PROGRAM, data.string(), kTimeoutSeconds,
                           {"ALSOFT_CONF=" + (data / "alsoft.conf").string(), "ALSOFT_DRIVERS=wave"});
  ASSERT_FALSE(run.timedOut) << "the program did not end within " << kTimeoutSeconds << " s";
  EXPECT_EQ(run.exitCode, 0);
  std::string log = drevtest::ReadFile((data / "RunTimeLog.xml").string());
  EXPECT_NE(log.find("sound run: speaker made"), std::string::npos) << log;
  EXPECT_NE(log.find("Audio Active"), std::string::npos);
  EXPECT_NE(log.find("Loading Sound: Sounds\\Explosion.wav"), std::string::npos) << log;
  for (const char* error :
       {"ERROR", "Error Playing", "Sound Disabled", "cannot be played", "is missing", "Music Play Currently Inactive"})
    EXPECT_EQ(log.find(error), std::string::npos) << error;

  plat::PcmData pcm;
  int error = 0;
  ASSERT_TRUE(plat::DecodeSoundFile(wave.string(), false, &pcm, &error)) << error;
  size_t sounding = 0;
  for (int16_t s : pcm.samples) sounding += std::abs(int(s)) > 300;
  // Well over half a second of stereo frames carry sound.
  EXPECT_GT(sounding, size_t(pcm.rate));
}
