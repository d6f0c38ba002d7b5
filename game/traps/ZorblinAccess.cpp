/*
 * Routes each action on a Zorblin one of two ways. If the cog's component is a BaseZorblin, its
 * method is called directly; otherwise the same request goes out as a named cog function. The two
 * reading functions have no named counterpart and fall back to fixed values.
 */
#include "game/traps/ZorblinAccess.h"

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/call/EnumArgument.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CompID.h"
#include "game/zorblins/BaseZorblin.h"

namespace DREV::zorblin {

namespace {

// The Zorblin component itself; null for another component under the Zorblin's number, which
// is then reached through its named functions.
BaseZorblin* Of(const Cog& cog) { return dynamic_cast<BaseZorblin*>(cog.GetComponent(COMP_BASEZORBLIN)); }

}  // namespace

// Tests only that the component number is filled, so it also accepts a component that Of turns
// down.
bool IsZorblin(const Cog* cog) { return cog && cog->GetComponent(COMP_BASEZORBLIN) != nullptr; }

void Damage(Cog& cog, const DamageInfo& damage) {
  if (BaseZorblin* z = Of(cog)) {
    z->Damage(damage);
    return;
  }
  ArgumentCursor args = ArgumentBuffer::AcquireWith(damage);
  cog.CallFunction("Damage", args);
}

void ChangeEffect(Cog& cog, int effect, float duration) {
  if (BaseZorblin* z = Of(cog)) {
    // The number is cast without a range check, so callers must pass a valid effect.
    z->ChangeEffect(EffectState(effect), duration);
    return;
  }
  ArgumentCursor args = ArgumentBuffer::AcquireWith(EnumArg{effect}, duration);
  cog.CallFunction("ChangeEffect", args);
}

void KnockOver(Cog& cog) {
  if (BaseZorblin* z = Of(cog)) {
    z->SetState(kZorAirborne);
    return;
  }
  // The named route sends this header's own constant, so it has to keep the same value as
  // kZorAirborne.
  ArgumentCursor args = ArgumentBuffer::AcquireWith(EnumArg{kStateAirborne});
  cog.CallFunction("ChangeState", args);
}

int Kind(const Cog& cog) {
  const BaseZorblin* z = Of(cog);
  return z ? z->ZorID : kZorBasic;
}

int CurrentEffect(const Cog& cog) {
  const BaseZorblin* z = Of(cog);
  // Here -1 means the effect cannot be read.
  return z ? z->CurrentEffect : -1;
}

}  // namespace DREV::zorblin
