#pragma once
// The damage record every receiver of "Damage" takes: who dealt it, how much (added to hit
// points: negative hurts, positive heals) and why. It has no TypeCode of its own, so it travels
// under its packed width, 12.
#include <cstdint>
#include <cstring>

#include "DREV/call/ArgumentBuffer.h"

namespace DREV {

// The causes (DamageTypes) the data controller books kills by.
enum DamageTypes : int32_t {
  kDamageNone = 0,  // also what a unit destroyed without a killing blow reports
  kDamagePhysics = 1,
  kDamageTrap = 2,
  kDamageStatusEffect = 3,
  kDamageExplosion = 4,
  kDamageSuicide = 5,
  kDamageZorblinBlow = 6,
  kDamageBombFlattening = 7,
  kDamageExplosionNoEffect = 8,  // an explosion kill without the death effect
  kDamageExplosionDefault = 9,
};

struct DamageInfo {
  int32_t SourceID = 0;  // cog ID of the dealer, 0 for none
  float Amount = 0;
  int32_t Cause = kDamageNone;
};

// Packed width and signature code: SourceID, Amount, Cause, four bytes each, no gaps.
constexpr int kDamageInfoSize = 12;
constexpr uint8_t kDamageInfoCode = kDamageInfoSize;

template <>
struct ArgumentType<DamageInfo> {
  static constexpr uint8_t code = kDamageInfoCode;
  static bool Write(ArgumentCursor& c, const DamageInfo& v) {
    uint8_t bytes[kDamageInfoSize];
    std::memcpy(bytes, &v.SourceID, 4);
    std::memcpy(bytes + 4, &v.Amount, 4);
    std::memcpy(bytes + 8, &v.Cause, 4);
    return c.PushBytes(code, bytes, kDamageInfoSize);
  }
  static DamageInfo Read(ArgumentCursor& c) {
    uint8_t bytes[kDamageInfoSize];
    DamageInfo v;
    if (!c.PopBytes(bytes, kDamageInfoSize)) return v;
    std::memcpy(&v.SourceID, bytes, 4);
    std::memcpy(&v.Amount, bytes + 4, 4);
    std::memcpy(&v.Cause, bytes + 8, 4);
    return v;
  }
};

// Tells the script binding the record's fields, so scripts can pass it as a table ({SourceID =
// ..., Amount = ..., Cause = ...} or positional) and receive it as one. Called at registration.
void RegisterDamageInfoArgument();

}  // namespace DREV
