#include "platform/sound/SoundTypes.h"

namespace plat {

const char* SoundErrorText(int code) {
  switch (code) {
    case SOUND_ERR_NONE: return "No errors";
    case SOUND_ERR_INIT: return "Error initializing output device";
    case SOUND_ERR_UNINITIALIZED: return "Cannot call this command before the sound system is initialized";
    case SOUND_ERR_FILE_NOTFOUND: return "File not found";
    case SOUND_ERR_FILE_FORMAT: return "Unknown file format";
    case SOUND_ERR_FILE_BAD: return "Error loading file";
    case SOUND_ERR_INVALID_PARAM: return "An invalid parameter was passed to this function";
    case SOUND_ERR_INVALID_HANDLE: return "An invalid handle was passed to this function";
    case SOUND_ERR_CHANNEL_ALLOC: return "Failed to allocate a new channel";
    case SOUND_ERR_MEMORY: return "Not enough memory";
    case SOUND_ERR_PLAY: return "Playback error";
    case SOUND_ERR_CDDEVICE: return "An error occured trying to open the specified CD device";
  }
  return "Unknown error";
}

}  // namespace plat
