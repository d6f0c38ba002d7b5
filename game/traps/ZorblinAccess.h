#pragma once
// How traps and the gameplay pieces act on a Zorblin: recognising one, hurting it, giving it a
// status effect, knocking it over, and reading its kind and current effect. A BaseZorblin is
// called directly; any other component under the Zorblin's CompID through its named functions
// ("Damage", "ChangeEffect", "ChangeState"), with kind 0 and no known effect.
#include "game/core/DamageInfo.h"

namespace DREV {

class Cog;

namespace zorblin {

// Kind numbers the traps tell apart.
constexpr int kPsychic = 4;
constexpr int kBomber = 5;
constexpr int kStacker = 10;
// The airborne state a knock puts a Zorblin in.
constexpr int kStateAirborne = 4;

// Whether the cog is a live Zorblin (it has a BaseZorblin).
bool IsZorblin(const Cog* cog);
// The Zorblin's damage operation with the record.
void Damage(Cog& cog, const DamageInfo& damage);
// Starts or refreshes a status effect.
void ChangeEffect(Cog& cog, int effect, float duration);
// State time now, the kind's state change to airborne, then the state.
void KnockOver(Cog& cog);
// The kind number (ZorID).
int Kind(const Cog& cog);
// The running status effect.
int CurrentEffect(const Cog& cog);

}  // namespace zorblin
}  // namespace DREV
