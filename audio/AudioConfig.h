#pragma once
// The sound settings of Config/AudioConfig.xml.
#include <cstdint>
#include <string>

#include "DREV/base/ValueRange.h"
#include "DREV/math/Vector3.h"
#include "DREV/stream/Serializable.h"

namespace DREV {

// Size of the settings record as it is stored; not a sizeof.
constexpr int kAudioConfigRecordSize = 56;
// Volumes run 0 (silent) to 255 (full).
constexpr ValueRange kVolumeRange{0, 255};

struct AudioConfig : public Serializable {
  // The shipped values, used for keys the file leaves out or when there is no file.
  int32_t OutputType = 2;
  int32_t DriverNum = 0;
  int32_t MixerType = 0;
  int32_t SoundVolume = 200;
  int32_t MusicVolume = 128;
  float UnitDistance = 1.0f;
  float RollOff = 1.0f;
  float MinVolumeDist = 10.0f;
  Vector3 AudioScale{1.0f, 1.0f, 1.0f};
  float MaxAudioDist = 400.0f;
  float MaxAudioDropoffDist = 200.0f;
  bool musicPaused = false;

  // The keys in file order.
  void Serialize(Stream& stream) override;
  // Reads the one record of the file by field name; a missing file, or a field the file lacks
  // or holds in another type, is reported and the fields concerned keep their values. False
  // when the file could not be read.
  bool Load(const std::string& fileName);
};

}  // namespace DREV
