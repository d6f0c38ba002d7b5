// Decoding and writing sound files: formats, bad files, downmixing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "common/TempDir.h"
#include "platform/sound/SoundFile.h"
#include "platform/sound/SoundTypes.h"

namespace {

// Interleaved samples, left before right. The two levels differ so that a mono mix can be told
// from either channel alone, and they are constant so that any frame away from the edges can be
// checked.
std::vector<float> Stereo(size_t frames) {
  std::vector<float> s(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    s[2 * i] = 0.5f;
    s[2 * i + 1] = -0.25f;
  }
  return s;
}

TEST(SoundFileTest, WrittenFilesDecodeInEveryKind) {
  drevtest::TempDir dir;
  const struct {
    plat::SoundFileKind kind;
    const char* name;
  } rows[] = {{plat::SoundFileKind::WAV16, "a.wav"},
              {plat::SoundFileKind::OGG, "a.ogg"},
              {plat::SoundFileKind::FLAC, "a.flac"}};
  for (auto r : rows) {
    ASSERT_TRUE(plat::WriteSoundFile(dir.File(r.name), r.kind, 2, 22050, Stereo(2205))) << r.name;
    plat::PcmData pcm;
    int error = 0;
    ASSERT_TRUE(plat::DecodeSoundFile(dir.File(r.name), false, &pcm, &error)) << r.name;
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.rate, 22050);
    // Up to two frames of difference are accepted, so the test does not demand an exact length
    // from every format.
    EXPECT_NEAR(double(pcm.Frames()), 2205.0, 2.0) << r.name;
    // The same pcm is filled again, so this decode has to replace the stereo samples and the
    // channel count left by the first one.
    ASSERT_TRUE(plat::DecodeSoundFile(dir.File(r.name), true, &pcm, &error));
    EXPECT_EQ(pcm.channels, 1);
    // The mono mix is the mean of the two channels: (0.5 - 0.25) / 2.
    EXPECT_NEAR(pcm.samples[pcm.Frames() / 2] / 32768.0, 0.125, 0.02) << r.name;
  }
}

// Three kinds of failure are kept apart: no file at all, content that is not a known sound format,
// and a known format with nothing usable in it.
TEST(SoundFileTest, BadFilesFailWithTheirReason) {
  drevtest::TempDir dir;
  ASSERT_TRUE(
      plat::WriteSoundFile(dir.File("full.wav"), plat::SoundFileKind::WAV16, 1, 8000, std::vector<float>(800, 0.1f)));
  std::ifstream in(dir.File("full.wav"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // A plain PCM WAV header takes 44 bytes, so this copy keeps the header and loses the 800
  // samples. It is still recognised as WAV, which is why its row expects SOUND_ERR_FILE_BAD and
  // not SOUND_ERR_FILE_FORMAT.
  std::ofstream(dir.File("header.wav"), std::ios::binary) << bytes.substr(0, 44);
  std::ofstream(dir.File("text.ogg"), std::ios::binary) << "just some words";
  std::ofstream(dir.File("song.mid"), std::ios::binary) << "MThd\0\0\0\6";
  const struct {
    const char* name;
    int error;
  } rows[] = {{"missing.wav", plat::SOUND_ERR_FILE_NOTFOUND},
              {"text.ogg", plat::SOUND_ERR_FILE_FORMAT},
              {"song.mid", plat::SOUND_ERR_FILE_FORMAT},
              {"header.wav", plat::SOUND_ERR_FILE_BAD}};
  for (auto r : rows) {
    plat::PcmData pcm;
    int error = 0;
    EXPECT_FALSE(plat::DecodeSoundFile(dir.File(r.name), false, &pcm, &error)) << r.name;
    EXPECT_EQ(error, r.error) << r.name;
  }
}

}  // namespace
