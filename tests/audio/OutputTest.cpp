// Real OpenAL Soft output: this test process points OpenAL Soft at an alsoft.conf of its own
// that selects the wave-file writer, before any device opens; each test plays, closes the
// device and reads back what was mixed. The writer mixes in real time, so the tests wait for
// sounds to end (with a cap), never for a fixed time.
#include <stdlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "AudioTestSupport.h"
#include "audio/MusicPlayer.h"
#include "platform/sound/SoundSystem.h"

using namespace DREV;
using namespace audiotest;

namespace {

constexpr int kRate = 44100;

// The folder of this process's alsoft.conf and wave file.
const std::string& OutputFolder() {
  // A function-local static is built on first use, which here happens during static
  // initialisation, so the order of the globals doesn't matter.
  static drevtest::TempDir dir;
  return dir.Path();
}

const std::string& WaveFile() {
  static std::string path = OutputFolder() + "/mixed.wav";
  return path;
}

// Runs before main, so before OpenAL Soft reads its configuration.
const bool kWaveOutput = [] {
  std::ofstream conf(OutputFolder() + "/alsoft.conf");
  // Mixed indexes two interleaved 16-bit channels, which is why stereo and int16 are fixed here.
  // HRTF stays off because its filtering would change the left and right levels the tests compare.
  conf << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = " << kRate
       << "\nhrtf = false\nperiod_size = 512\nperiods = 2\n[wave]\nfile = " << WaveFile() << "\n";
  conf.close();
  setenv("ALSOFT_CONF", (OutputFolder() + "/alsoft.conf").c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  return true;
}();

// Polls every 5 ms and returns false once the cap has passed. The condition is tested before the
// clock, so one that already holds succeeds even with a cap of zero.
template <class F>
bool WaitUntil(F done, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A decoded stereo recording with its measurements. Frame 3, channel 1 is samples[7], and dividing
// by 32768 maps a stored 16384 to 0.5.
struct Mixed {
  plat::PcmData pcm;
  double Sample(size_t frame, int channel) const { return pcm.samples[frame * 2 + size_t(channel)] / 32768.0; }
  size_t Frames() const { return pcm.Frames(); }
  // The first and one past the last frame above the threshold on either channel.
  std::pair<size_t, size_t> Sounding(double threshold = 0.003) const {
    // A recording that stays under the threshold leaves first at Frames() and last at 0, so
    // callers assert first < last before using the range.
    size_t first = Frames(), last = 0;
    for (size_t i = 0; i < Frames(); ++i) {
      if (std::fabs(Sample(i, 0)) > threshold || std::fabs(Sample(i, 1)) > threshold) {
        first = std::min(first, i);
        last = i + 1;
      }
    }
    return {first, last};
  }
  double Rms(size_t from, size_t to, int channel) const {
    double sum = 0;
    // Clipping comes before the emptiness check, so a range beyond the recording returns 0 instead
    // of dividing by zero.
    to = std::min(to, Frames());
    if (to <= from) return 0;
    for (size_t i = from; i < to; ++i) sum += Sample(i, channel) * Sample(i, channel);
    return std::sqrt(sum / double(to - from));
  }
  // Frequency from the sign changes of the left channel.
  double Frequency(size_t from, size_t to) const {
    // A sine changes sign twice per period: 352 changes over 0.4 s are 176 periods, or 440 Hz. The
    // divisor uses the range as given, so it must lie inside the recording.
    int crossings = 0;
    for (size_t i = from + 1; i < to && i < Frames(); ++i) crossings += (Sample(i - 1, 0) < 0) != (Sample(i, 0) < 0);
    return crossings / 2.0 / (double(to - from) / kRate);
  }
};

// Call it after the output is closed, when the file is complete. The checks are EXPECT because
// gtest's ASSERT macros need a function returning void.
Mixed ReadMixed() {
  Mixed m;
  int error = 0;
  EXPECT_TRUE(plat::DecodeSoundFile(WaveFile(), false, &m.pcm, &error)) << error;
  EXPECT_EQ(m.pcm.channels, 2);
  EXPECT_EQ(m.pcm.rate, kRate);
  return m;
}

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kWaveOutput);
    // The tests share one wave file; removing it stops a test that produced nothing from measuring
    // the previous recording.
    std::filesystem::remove(WaveFile());
  }
  drevtest::TempDir dir;
};

TEST_F(OutputTest, AToneAppearsWithItsLevelAndFrequency) {
  WriteTone(dir.File("tone.wav"), 0.5, 440.0, 1, plat::SoundFileKind::WAV16, kRate);
  auto sound = plat::CreateOpenALSoundSystem();
  ASSERT_GE(sound->GetNumDrivers(), 1);
  EXPECT_EQ(sound->GetDriverName(0), "Wave File Writer");
  ASSERT_TRUE(sound->SetDriver(0));
  ASSERT_TRUE(sound->Init(kRate, 32, 0));
  plat::SampleHandle tone = sound->SampleLoad(dir.File("tone.wav"), plat::k2D | plat::kMono | plat::k16Bits);
  ASSERT_NE(tone, 0u);
  int channel = sound->PlaySound(plat::kFreeChannel, tone);
  ASSERT_NE(channel, plat::kNoChannel);
  EXPECT_TRUE(sound->IsPlaying(channel));
  ASSERT_TRUE(WaitUntil([&] { return !sound->IsPlaying(channel); }, 5.0));
  sound->Close();

  Mixed m = ReadMixed();
  auto [first, last] = m.Sounding();
  ASSERT_LT(first, last);
  EXPECT_NEAR(double(last - first) / kRate, 0.5, 0.02);
  // A centred mono source reaches both speakers at the same level, below the file's 0.5 peak.
  size_t a = first + kRate / 20, b = last - kRate / 20;
  // Both levels are measured 2205 frames (50 ms) inside the tone's ends. An untouched sine of peak
  // 0.5 has an RMS of 0.354, and one lowered by 3 dB about 0.25.
  double left = m.Rms(a, b, 0), right = m.Rms(a, b, 1);
  EXPECT_NEAR(left, right, 0.01);
  EXPECT_GT(left, 0.15);
  EXPECT_LT(left, 0.36);
  EXPECT_NEAR(m.Frequency(a, b), 440.0, 5.0);
}

TEST_F(OutputTest, AFarSourceIsQuieterAndBothPanToTheirSide) {
  WriteTone(dir.File("beep.wav"), 0.3, 600.0, 1, plat::SoundFileKind::WAV16, kRate);
  auto sound = plat::CreateOpenALSoundSystem();
  ASSERT_TRUE(sound->Init(kRate, 32, 0));
  ASSERT_TRUE(sound->Set3DMinMaxDistance(plat::kAllChannels, 1.0f, 1000.0f));
  plat::SoundVector at{}, still{};
  // The listener sits at the origin facing +z with +y up; the places below lie on +x, expected in
  // the right channel.
  sound->Set3DListenerAttributes(&at, &still, 0, 0, 1, 0, 1, 0);
  plat::SampleHandle beep = sound->SampleLoad(dir.File("beep.wav"), plat::k16Bits | plat::kMono);
  ASSERT_NE(beep, 0u);
  const plat::SoundVector places[] = {{2, 0, 0}, {20, 0, 0}};
  for (const plat::SoundVector& p : places) {
    // Starting paused lets the position be set before anything is mixed, so the onset isn't heard
    // from a wrong place.
    int channel = sound->PlaySoundEx(plat::kFreeChannel, beep, true);
    ASSERT_NE(channel, plat::kNoChannel);
    ASSERT_TRUE(sound->Set3DAttributes(channel, &p, &still));
    ASSERT_TRUE(sound->SetPaused(channel, false));
    ASSERT_TRUE(WaitUntil([&] { return !sound->IsPlaying(channel); }, 5.0));
    // A gap of silence between the two.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  sound->Close();

  Mixed m = ReadMixed();
  // Split at the longest silent stretch.
  auto [first, last] = m.Sounding(0.0005);
  ASSERT_LT(first, last);
  // A sine passes through quiet values at its zero crossings too, so the longest quiet run is
  // taken rather than the first.
  size_t gapStart = first, gapLength = 0, run = 0;
  for (size_t i = first; i < last; ++i) {
    bool quiet = std::fabs(m.Sample(i, 0)) < 0.0005 && std::fabs(m.Sample(i, 1)) < 0.0005;
    run = quiet ? run + 1 : 0;
    if (run > gapLength) {
      gapLength = run;
      // A run of 10 that reaches frame 109 began at 109 + 1 - 10 = 100.
      gapStart = i + 1 - run;
    }
  }
  ASSERT_GT(gapLength, size_t(kRate / 20));
  size_t nearFrom = first, nearTo = gapStart, farFrom = gapStart + gapLength, farTo = last;
  double nearRight = m.Rms(nearFrom, nearTo, 1), nearLeft = m.Rms(nearFrom, nearTo, 0);
  double farRight = m.Rms(farFrom, farTo, 1), farLeft = m.Rms(farFrom, farTo, 0);
  EXPECT_GT(nearRight, 4 * farRight);
  EXPECT_GT(nearRight, 2 * nearLeft);
  EXPECT_GT(farRight, 2 * farLeft);
}

TEST_F(OutputTest, AStreamLongerThanItsQueuePlaysToTheEndAndRaisesTheFlag) {
  WriteTone(dir.File("long.ogg"), 1.5, 330.0, 2, plat::SoundFileKind::OGG, kRate);
  auto sound = plat::CreateOpenALSoundSystem();
  ASSERT_TRUE(sound->Init(kRate, 32, 0));
  plat::StreamHandle stream = sound->StreamOpen(dir.File("long.ogg"), plat::k2D | plat::k16Bits);
  ASSERT_NE(stream, 0u);
  EXPECT_NEAR(sound->StreamGetLengthMs(stream), 1500, 2);
  // Atomic, because the end callback may run on a thread other than the one polling here.
  std::atomic<bool> ended{false};
  sound->StreamSetEndCallback(stream, [&] { ended = true; });
  int channel = sound->StreamPlay(31, stream);
  ASSERT_NE(channel, plat::kNoChannel);
  ASSERT_TRUE(WaitUntil([&] { return sound->StreamGetTime(stream) > 800; }, 5.0));
  EXPECT_TRUE(sound->IsPlaying(channel));
  EXPECT_FALSE(ended);
  ASSERT_TRUE(WaitUntil([&] { return ended.load(); }, 5.0));
  EXPECT_FALSE(sound->IsPlaying(channel));
  sound->Close();

  Mixed m = ReadMixed();
  auto [first, last] = m.Sounding();
  ASSERT_LT(first, last);
  EXPECT_NEAR(double(last - first) / kRate, 1.5, 0.03);
  EXPECT_NEAR(m.Frequency(first + 1000, last - 1000), 330.0, 5.0);
}

TEST_F(OutputTest, AMusicCrossFadeDipsToSilenceAndComesBackWithTheNewSong) {
  drevtest::InFolder in(dir.Path());
  ConfigValues values;
  values.musicVolume = 255;
  values.musicPaused = true;
  WriteText(dir.File("Config/AudioConfig.xml"), AudioConfigText(values));
  WriteTone(dir.File("Music/A.ogg"), 3.0, 300.0, 1, plat::SoundFileKind::OGG, kRate);
  WriteTone(dir.File("Music/B.ogg"), 3.0, 500.0, 1, plat::SoundFileKind::OGG, kRate);
  GameClock clock;
  auto drev = std::make_unique<AudioDrev>();
  drev->SetGameClock(&clock);
  drev->Init();
  ASSERT_TRUE(drev->IsSoundEnabled());
  // Time zero for the positions below: taken right after the device opens, it lines up wall-clock
  // seconds with seconds in the recording.
  auto opened = std::chrono::steady_clock::now();
  MusicPlayer& music = *MusicPlayer::Instance();
  music.ChangeFolder("Music");
  music.PlayMusic();
  ASSERT_EQ(music.CurrentPath(), "Music/A.ogg");
  auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count(); };
  auto turns = [&](double until) {
    while (since() < until) {
      clock.Update();
      drev->Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  turns(0.4);
  clock.Update();
  double fadeAt = since();
  music.SwapFade("Music/B.ogg", 1.0);
  turns(fadeAt + 1.3);
  EXPECT_EQ(music.CurrentPath(), "Music/B.ogg");
  EXPECT_FALSE(music.IsFading());
  drev->Shutdown();
  drev.reset();

  Mixed m = ReadMixed();
  auto frame = [&](double seconds) { return size_t(seconds * kRate); };
  // 0.04 s is 1764 frames: 12 periods at 300 Hz or 20 at 500 Hz, enough for a steady RMS while the
  // fade moves little.
  size_t w = frame(0.04);
  auto level = [&](double at) { return m.Rms(frame(at) - w / 2, frame(at) + w / 2, 0); };
  // Later levels are divided by this one, so the curve doesn't depend on the tone's own level or
  // on panning. The assertion keeps the divisor away from zero.
  double full = level(fadeAt - 0.1);
  ASSERT_GT(full, 0.1);
  const struct {
    double into;
    double factor;
  } curve[] = {{0.25, 0.5}, {0.5, 0.0}, {0.75, 0.5}, {1.2, 1.0}};
  // The expected curve falls linearly to zero at 0.5 s and rises again, a slope of 2 per second,
  // so the tolerance of 0.2 allows about 0.1 s of timing error.
  for (auto c : curve) EXPECT_NEAR(level(fadeAt + c.into) / full, c.factor, 0.2) << c.into;
  EXPECT_NEAR(m.Frequency(frame(fadeAt - 0.3), frame(fadeAt - 0.05)), 300.0, 10.0);
  EXPECT_NEAR(m.Frequency(frame(fadeAt + 1.05), frame(fadeAt + 1.25)), 500.0, 10.0);
}

}  // namespace
