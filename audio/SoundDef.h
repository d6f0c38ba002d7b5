#pragma once
// One sound definition of a sound set: the nickname callers use, the file (or the stem of
// numbered variation files), how it loads and plays, and whether and how long it loops.
#include <cstdint>
#include <string>
#include <vector>

namespace DREV {

class Stream;

// How a definition's files are loaded.
enum SoundMode { SOUND_MODE_2D = 0, SOUND_MODE_3D = 1, SOUND_MODE_STREAM = 2 };

// Channels a definition may name: -1 (any free one) or 0..31, 31 being the music channel.
constexpr int kSoundChannels = 32;
constexpr int kMusicChannel = 31;
// More variation files than this are taken for a broken file, not loaded.
constexpr int kMaxVariations = 100;

struct SoundDef {
  std::string SoundNickname;
  int32_t DefaultChannel = -1;
  bool IsStream = false;
  int32_t DefaultPriority = 0;
  bool Is3D = false;
  float MinSoundDistance = -1.0f;
  bool IsLooping = false;
  float LoopDuration = -1.0f;
  int32_t numVariations = 1;
  std::string SoundFilename;

  // Bookkeeping of the loaded-sound table, not stored: the table generation whose references
  // this definition holds (0: none) and the mode they were taken in.
  uint32_t loadedGeneration = 0;
  SoundMode loadedMode = SOUND_MODE_2D;

  // One "Sound" element's keys in file order; LoopDuration is normalised after it.
  void Serialize(Stream& stream);
  // The file of a variation (1-based; ignored for a single file).
  std::string FileName(int variation) const;
  // Every file of the definition, in variation order.
  std::vector<std::string> FileNames() const;
  // Empty when the definition can play; else why not (channel, priority or variations out of
  // range), for the report.
  std::string Problem() const;
};

// Below 0.001 s no duration (-1), else at least 0.1 s.
float NormaliseLoopDuration(float seconds);

}  // namespace DREV
