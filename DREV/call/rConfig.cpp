/*
 * Converts the settings record to and from fixed byte offsets, so the packed form does not depend
 * on how the compiler lays out the struct.
 */
#include "DREV/call/rConfig.h"

#include <cstring>

namespace DREV {

namespace {
// Six flags from offset 8 fill bytes 8 to 13; bytes 14 and 15 are padding before Quality at 16.
constexpr int kWidthAt = 0, kHeightAt = 4, kFlagsAt = 8, kQualityAt = 16, kValueAt = 20;
constexpr int kFlagCount = 6;
}  // namespace

void rConfig::Pack(uint8_t* out) const {
  // Clears the padding too, so no stray stack bytes travel.
  std::memset(out, 0, kConfigRecordSize);
  std::memcpy(out + kWidthAt, &ScreenWidth, 4);
  std::memcpy(out + kHeightAt, &ScreenHeight, 4);
  const bool flags[kFlagCount] = {Vsync, Fullscreen, AntiAliasing, ZorblinSpeech, Shadows, ExtraFlag};
  for (int i = 0; i < kFlagCount; ++i) out[kFlagsAt + i] = flags[i] ? 1 : 0;
  std::memcpy(out + kQualityAt, &Quality, 4);
  std::memcpy(out + kValueAt, &ExtraValue, 4);
}

rConfig rConfig::Unpack(const uint8_t* in) {
  rConfig c;
  std::memcpy(&c.ScreenWidth, in + kWidthAt, 4);
  std::memcpy(&c.ScreenHeight, in + kHeightAt, 4);
  // Must list the flags in the same order as Pack.
  bool* flags[kFlagCount] = {&c.Vsync, &c.Fullscreen, &c.AntiAliasing, &c.ZorblinSpeech, &c.Shadows, &c.ExtraFlag};
  for (int i = 0; i < kFlagCount; ++i) *flags[i] = in[kFlagsAt + i] != 0;
  std::memcpy(&c.Quality, in + kQualityAt, 4);
  std::memcpy(&c.ExtraValue, in + kValueAt, 4);
  return c;
}

}  // namespace DREV
