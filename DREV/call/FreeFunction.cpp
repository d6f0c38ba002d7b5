/*
 * Guards a targetless call by checking block and signature first.
 */
#include "DREV/call/FreeFunction.h"

namespace DREV {

bool FreeFunction::Invoke(ArgumentCursor& args) {
  if (!args.Held() || args.TypeWord() != ParamHash()) return false;
  Call(args);
  return true;
}

}  // namespace DREV
