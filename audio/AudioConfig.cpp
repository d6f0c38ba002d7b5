#include "audio/AudioConfig.h"

#include "DREV/base/Files.h"
#include "DREV/base/Log.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"

namespace DREV {

void AudioConfig::Serialize(Stream& s) {
  SerializeLeaf(s, "OutputType", OutputType);
  SerializeLeaf(s, "DriverNum", DriverNum);
  SerializeLeaf(s, "MixerType", MixerType);
  SerializeLeaf(s, "SoundVolume", SoundVolume, kVolumeRange);
  SerializeLeaf(s, "MusicVolume", MusicVolume, kVolumeRange);
  SerializeLeaf(s, "UnitDistance", UnitDistance);
  SerializeLeaf(s, "RollOff", RollOff, ValueRange{0, 10});
  SerializeLeaf(s, "MinVolumeDist", MinVolumeDist);
  SerializeField(s, "AudioScale", AudioScale);
  SerializeLeaf(s, "MaxAudioDist", MaxAudioDist);
  SerializeLeaf(s, "MaxAudioDropoffDist", MaxAudioDropoffDist);
  SerializeLeaf(s, "musicPaused", musicPaused);
}

bool AudioConfig::Load(const std::string& fileName) {
  // The loader's own open failure is an assertion report that ends a run without a display.
  if (!Exists(fileName)) {
    Log("Audio settings file " + fileName + " is missing: the default settings are used", LOG_ERROR);
    return false;
  }
  // A file of another version keeps what it holds by name; the loader reports the rest.
  XMLLoader loader(fileName, XMLLoader::Match::BY_NAME);
  bool opened = loader.IsValid();
  if (loader.StartElement("serializable", nullptr, false, kAudioConfigRecordSize, this)) {
    Serialize(loader);
    loader.EndElement("serializable", false);
  }
  loader.Close();
  return opened;
}

}  // namespace DREV
