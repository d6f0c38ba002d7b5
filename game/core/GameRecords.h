#pragma once
// The game's shared records: trap and Zorblin kind definitions as "Config/LogicData.xml" holds
// them, and the interface through which the rule commands reach live units.
#include <cstdint>
#include <string>

#include "game/core/DamageInfo.h"

namespace DREV {

class Stream;

// One trap definition; the stream record is 116 bytes.
struct TrapInfo {
  bool enabled = true;  // not stored: whether the HUD offers the trap
  char trapKey = 'L';
  int32_t widthTileSize = 2;
  int32_t depthTileSize = 2;
  int32_t creditCost = 5;
  std::string trapDescription = "Fear the Power of the default Trap!";
  std::string trapImageFile;
  bool MustOrient = false;
  std::string trapModelFile;
  int32_t numVariations = -1;
};
constexpr int kTrapInfoSize = 116;
void SerializeTrapInfo(Stream& s, TrapInfo& info);

// One Zorblin kind definition; the stream record is 140 bytes.
struct ZorblinInfo {
  std::string zorblinDescription = "An zorblin";
  int32_t zorblinIndex = 0;
  int32_t Attack = 0;
  int32_t Defense = 0;
  int32_t Speed = 0;
  std::string zorblinConceptArtFile;
  std::string zorblinModelFile;
  std::string zorblinTextureFile;
};
constexpr int kZorblinInfoSize = 140;
void SerializeZorblinInfo(Stream& s, ZorblinInfo& info);

// A live Zorblin, trap or wall as the rule commands see it. Each registers itself with the data
// controller while it lives.
class LiveUnit {
 public:
  virtual ~LiveUnit() = default;
  // Zorblins: the damage operation. Traps and walls: hit points lowered by the record's amount,
  // the record kept as the killing blow when they reach 0.
  virtual void ApplyDamage(const DamageInfo& damage) = 0;
};

}  // namespace DREV
