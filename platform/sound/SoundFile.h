#pragma once
// Sound files through libsndfile: whole-file decoding into 16-bit PCM for samples, a reader
// that decodes a stream piece by piece, and writing WAV, OGG and FLAC files (for the sound
// generator and tests). Formats libsndfile does not know (MIDI, WMA, MP3 on older builds) fail
// with SOUND_ERR_FILE_FORMAT; files that end early fail with SOUND_ERR_FILE_BAD.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct PcmData {
  int channels = 0;
  int rate = 0;
  std::vector<int16_t> samples;  // interleaved
  size_t Frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
};

// Decodes a whole file; downmixes to one channel when mono is set. On failure answers false and
// sets error to a SoundError code.
bool DecodeSoundFile(const std::string& path, bool mono, PcmData* out, int* error);

// Decodes one file on demand.
class SoundFileReader {
 public:
  SoundFileReader();
  ~SoundFileReader();
  SoundFileReader(const SoundFileReader&) = delete;
  SoundFileReader& operator=(const SoundFileReader&) = delete;

  bool Open(const std::string& path, int* error);
  int Channels() const { return mChannels; }
  int Rate() const { return mRate; }
  int64_t Frames() const { return mFrames; }
  // Up to frames frames into out (interleaved); answers the frames read, 0 at the end.
  int64_t Read(int16_t* out, int64_t frames);
  bool Seek(int64_t frame);

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
  int mChannels = 0;
  int mRate = 0;
  int64_t mFrames = 0;
};

enum class SoundFileKind { WAV16, OGG, FLAC };
// Writes interleaved float samples (-1..1) as a file of the given kind; false on failure.
bool WriteSoundFile(const std::string& path, SoundFileKind kind, int channels, int rate,
                    const std::vector<float>& samples);

}  // namespace plat
