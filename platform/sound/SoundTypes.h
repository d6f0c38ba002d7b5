#pragma once
// Stands in for the FMOD 3 constants and handle types the audio code uses. Samples and streams
// are numbered handles (0 is none). A channel argument is either a channel index (0..count-1,
// addressing whatever plays there) or a handle a play call returned: the handle carries the
// channel's generation, so once another sound takes the channel the old handle plays nothing.
#include <cstdint>
#include <string>

namespace plat {

using SampleHandle = uint32_t;
using StreamHandle = uint32_t;

// Channel arguments: any free channel when playing, every channel for the calls that allow it.
constexpr int kFreeChannel = -1;
constexpr int kAllChannels = -3;
// A play call that found no channel.
constexpr int kNoChannel = -1;
// Channel values below this are indices; handles are (generation << kHandleShift) | index.
constexpr int kHandleShift = 12;
constexpr int kMaxChannels = 1 << kHandleShift;

// Sample and stream modes (the subset of FMOD's flags the audio code passes).
constexpr unsigned kLoopOff = 0x0001;
constexpr unsigned kLoopNormal = 0x0002;
constexpr unsigned k8Bits = 0x0008;
constexpr unsigned k16Bits = 0x0010;
constexpr unsigned kMono = 0x0020;
constexpr unsigned kSigned = 0x0100;
constexpr unsigned k2D = 0x2000;

// Driver capability: positions sounds in 3-D.
constexpr unsigned kCapsHardware = 0x1;

// Outputs the engine asks for; every one maps to the OpenAL device.
constexpr int kOutputDirectSound = 2;

// Error codes of the last failed call.
enum SoundError {
  SOUND_ERR_NONE = 0,
  SOUND_ERR_INIT,           // no device could be opened
  SOUND_ERR_UNINITIALIZED,  // called before Init or after Close
  SOUND_ERR_FILE_NOTFOUND,
  SOUND_ERR_FILE_FORMAT,  // unknown or undecodable format
  SOUND_ERR_FILE_BAD,     // truncated or corrupt data
  SOUND_ERR_INVALID_PARAM,
  SOUND_ERR_INVALID_HANDLE,
  SOUND_ERR_CHANNEL_ALLOC,  // every channel busy with higher priority
  SOUND_ERR_MEMORY,
  SOUND_ERR_PLAY,
  SOUND_ERR_CDDEVICE,
};

// The text of an error code.
const char* SoundErrorText(int code);

// A 3-D vector in the engine's left-handed axes (x right, y up, z forward).
struct SoundVector {
  float x = 0, y = 0, z = 0;
};

}  // namespace plat
