#pragma once
// A cog as a parameter or result of a binding: it travels as its 32-bit ID (TypeCode 107) and
// is looked up in the cog manager at each use, null when it is gone.
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"

namespace DREV {

template <>
struct ArgumentType<Cog*> {
  static constexpr uint8_t code = TYPE_COG;
  static bool Write(ArgumentCursor& c, Cog* cog) { return c.PushCog(cog ? cog->GetID() : 0); }
  static Cog* Read(ArgumentCursor& c) { return CogManager::Instance().AccessCog(c.PopCog()); }
};

}  // namespace DREV
