#include "game/traps/ZorblinAccess.h"

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/call/EnumArgument.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CompID.h"

namespace DREV::zorblin {

bool IsZorblin(const Cog* cog) { return cog && cog->GetComponent(COMP_BASEZORBLIN) != nullptr; }

void Damage(Cog& cog, const DamageInfo& damage) {
  ArgumentCursor args = ArgumentBuffer::AcquireWith(damage);
  cog.CallFunction("Damage", args);
}

void ChangeEffect(Cog& cog, int effect, float duration) {
  ArgumentCursor args = ArgumentBuffer::AcquireWith(EnumArg{effect}, duration);
  cog.CallFunction("ChangeEffect", args);
}

void KnockOver(Cog& cog) {
  ArgumentCursor args = ArgumentBuffer::AcquireWith(EnumArg{kStateAirborne});
  cog.CallFunction("ChangeState", args);
}

int Kind(const Cog&) { return 0; }

int CurrentEffect(const Cog&) { return -1; }

}  // namespace DREV::zorblin
