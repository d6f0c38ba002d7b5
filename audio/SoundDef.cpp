#include "audio/SoundDef.h"

#include "DREV/stream/Serialization.h"

namespace DREV {

float NormaliseLoopDuration(float seconds) {
  if (!(seconds >= 0.001f)) return -1.0f;
  return seconds < 0.1f ? 0.1f : seconds;
}

void SoundDef::Serialize(Stream& s) {
  SerializeLeaf(s, "SoundNickname", SoundNickname);
  SerializeLeaf(s, "SoundFilename", SoundFilename);
  SerializeLeaf(s, "numVariations", numVariations);
  SerializeLeaf(s, "DefaultPriority", DefaultPriority);
  SerializeLeaf(s, "DefaultChannel", DefaultChannel);
  SerializeLeaf(s, "Is3D", Is3D);
  SerializeLeaf(s, "IsStream", IsStream);
  SerializeLeaf(s, "IsLooping", IsLooping);
  SerializeLeaf(s, "LoopDuration", LoopDuration);
  LoopDuration = NormaliseLoopDuration(LoopDuration);
  SerializeLeaf(s, "MinSoundDistance", MinSoundDistance);
}

std::string SoundDef::FileName(int variation) const {
  if (numVariations <= 1) return SoundFilename;
  return SoundFilename + std::to_string(variation) + ".ogg";
}

std::vector<std::string> SoundDef::FileNames() const {
  std::vector<std::string> names;
  if (numVariations <= 1) {
    names.push_back(SoundFilename);
    return names;
  }
  for (int n = 1; n <= numVariations && n <= kMaxVariations; ++n) names.push_back(FileName(n));
  return names;
}

std::string SoundDef::Problem() const {
  if (DefaultChannel < -1 || DefaultChannel >= kSoundChannels)
    return "channel " + std::to_string(DefaultChannel) + " is not -1 or 0 to 31";
  if (DefaultPriority < 0 || DefaultPriority > 255)
    return "priority " + std::to_string(DefaultPriority) + " is not 0 to 255";
  if (numVariations > kMaxVariations)
    return std::to_string(numVariations) + " variations are more than " + std::to_string(kMaxVariations);
  if (SoundFilename.empty()) return "it names no file";
  return {};
}

}  // namespace DREV
