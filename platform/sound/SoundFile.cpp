/*
 * Moves sound between files and memory through libsndfile. SoundFileReader opens a file, checks
 * its header against limits and then hands out 16-bit frames; DecodeSoundFile drives such a reader
 * in chunks until it has the whole sound, mixes to mono on request, and touches its output only
 * once the reading has succeeded. Writing is separate and opens its path directly, without the
 * resolver.
 */
#include "platform/sound/SoundFile.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/sound/SoundTypes.h"
#include "platform/sys/PathResolver.h"

namespace plat {

namespace {

// A sound decoded whole holds at most this many samples (64 MB; ten minutes of stereo at
// 48 kHz): a file that claims more is refused, and memory grows with what is decoded, not with
// what the header claims. Longer music plays as a stream.
constexpr int64_t kMaxSamples = int64_t(32) * 1024 * 1024;
constexpr int64_t kDecodeChunkFrames = 65536;

// libsndfile decodes from a descriptor of the file opened through the resolver; -1 when the
// file does not open.
int OpenDescriptor(const std::string& path) {
  std::FILE* f = OpenDataFile(path);
  if (!f) return -1;
  // fclose closes the FILE's own descriptor, so the caller gets a duplicate that outlives it.
  int fd = ::dup(::fileno(f));
  std::fclose(f);
  return fd;
}

}  // namespace

struct SoundFileReader::Impl {
  SNDFILE* file = nullptr;
};

SoundFileReader::SoundFileReader() : mImpl(std::make_unique<Impl>()) {}

SoundFileReader::~SoundFileReader() {
  if (mImpl->file) sf_close(mImpl->file);
}

bool SoundFileReader::Open(const std::string& path, int* error) {
  // The old file goes first, so after a failed Open the reader has no file and Read gives 0.
  if (mImpl->file) sf_close(mImpl->file);
  mImpl->file = nullptr;
  SF_INFO info{};
  int fd = OpenDescriptor(path);
  if (fd < 0) {
    if (error) *error = SOUND_ERR_FILE_NOTFOUND;
    return false;
  }
  // SF_TRUE hands the descriptor over: sf_close closes it too.
  SNDFILE* f = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (!f) {
    if (error) *error = SOUND_ERR_FILE_FORMAT;
    return false;
  }
  if (info.channels < 1 || info.channels > 8 || info.samplerate < 1000 || info.samplerate > 384000 ||
      info.frames <= 0) {
    sf_close(f);
    if (error) *error = SOUND_ERR_FILE_BAD;
    return false;
  }
  mImpl->file = f;
  mChannels = info.channels;
  mRate = info.samplerate;
  mFrames = info.frames;
  return true;
}

// Counts are in frames, so out needs room for frames times Channels() values.
int64_t SoundFileReader::Read(int16_t* out, int64_t frames) {
  if (!mImpl->file || frames <= 0) return 0;
  sf_count_t got = sf_readf_short(mImpl->file, out, frames);
  return got > 0 ? int64_t(got) : 0;
}

bool SoundFileReader::Seek(int64_t frame) {
  if (!mImpl->file) return false;
  return sf_seek(mImpl->file, frame, SEEK_SET) >= 0;
}

bool DecodeSoundFile(const std::string& path, bool mono, PcmData* out, int* error) {
  SoundFileReader reader;
  if (!reader.Open(path, error)) return false;
  const int64_t frames = reader.Frames();
  const int channels = reader.Channels();
  // Dividing the limit keeps a huge claimed count from overflowing a product; stereo is allowed
  // 33554432 / 2 = 16777216 frames.
  if (frames > kMaxSamples / channels) {
    if (error) *error = SOUND_ERR_FILE_BAD;
    return false;
  }
  std::vector<int16_t> data;
  int64_t got = 0;
  while (got < frames) {
    const int64_t want = std::min(kDecodeChunkFrames, frames - got);
    data.resize(size_t(got + want) * size_t(channels));
    const int64_t n = reader.Read(data.data() + got * channels, want);
    // A file shorter than its header says ends the loop here, and the frames read so far are still
    // returned.
    if (n <= 0) break;
    got += n;
  }
  if (got == 0) {
    if (error) *error = SOUND_ERR_FILE_BAD;
    return false;
  }
  data.resize(size_t(got) * size_t(channels));
  out->rate = reader.Rate();
  if (mono && channels > 1) {
    out->channels = 1;
    out->samples.resize(size_t(got));
    for (int64_t i = 0; i < got; ++i) {
      int sum = 0;
      for (int c = 0; c < channels; ++c) sum += data[size_t(i * channels + c)];
      // The mean is truncated toward zero: 100 and -103 give -3 / 2 = -1. Eight 16-bit values fit
      // easily in the int sum.
      out->samples[size_t(i)] = int16_t(sum / channels);
    }
  } else {
    out->channels = channels;
    out->samples = std::move(data);
  }
  return true;
}

bool WriteSoundFile(const std::string& path, SoundFileKind kind, int channels, int rate,
                    const std::vector<float>& samples) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  switch (kind) {
    case SoundFileKind::WAV16: info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
    case SoundFileKind::OGG: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
    case SoundFileKind::FLAC: info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16; break;
  }
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  if (kind == SoundFileKind::OGG) {
    // libsndfile takes the quality only before the first samples are written.
    double quality = 0.4;
    sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
  }
  // Values that don't fill a frame are left out: 7 values in stereo give 3 frames. channels must
  // not be 0.
  sf_count_t frames = sf_count_t(samples.size() / size_t(channels));
  bool ok = sf_writef_float(f, samples.data(), frames) == frames;
  // sf_close stands first so that a short write doesn't skip it.
  return sf_close(f) == 0 && ok;
}

}  // namespace plat
