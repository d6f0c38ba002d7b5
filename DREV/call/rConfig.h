#pragma once
// The game-settings record: the graphics and game options that scripts hold as an rConfig value
// and commands pass as TypeCode 200. Packed as 24 bytes in a fixed field layout.
#include <cstdint>

#include "DREV/base/TypeCode.h"
#include "DREV/call/ArgumentBuffer.h"

namespace DREV {

struct rConfig {
  int32_t ScreenWidth = 800;
  int32_t ScreenHeight = 600;
  bool Vsync = true;
  bool Fullscreen = false;
  bool AntiAliasing = false;
  bool ZorblinSpeech = true;
  bool Shadows = true;
  // The two fields scripts cannot reach; they travel with the record unchanged.
  bool ExtraFlag = true;
  int32_t Quality = 3;
  float ExtraValue = 0.5f;

  // The 24-byte packed form: two ints, six flag bytes, two pad bytes, an int and a float.
  void Pack(uint8_t* out) const;
  static rConfig Unpack(const uint8_t* in);
};

// The record's packed form in argument buffers, so commands can take and return it.
template <>
struct ArgumentType<rConfig> {
  static constexpr uint8_t code = TYPE_CONFIG;
  static bool Write(ArgumentCursor& c, const rConfig& v) {
    uint8_t bytes[kConfigRecordSize];
    v.Pack(bytes);
    return c.PushBytes(code, bytes, kConfigRecordSize);
  }
  static rConfig Read(ArgumentCursor& c) {
    uint8_t bytes[kConfigRecordSize];
    return c.PopBytes(bytes, kConfigRecordSize) ? rConfig::Unpack(bytes) : rConfig();
  }
};

}  // namespace DREV
