/*
 * Runs a binding only after its target, block and signature pass the check.
 */
#include "DREV/call/BoundFunction.h"

namespace DREV {

bool BoundFunction::Invoke(void* target, ArgumentCursor& args) {
  if (!target || !args.Held() || args.TypeWord() != ParamHash()) return false;
  Call(target, args);
  return true;
}

}  // namespace DREV
