/*
 * Hands command calls to an owned free-function binding; with a null binding, calls answer false
 * and the hash is 0.
 */
#include "DREV/console/FreeCommand.h"

namespace DREV {

FreeCommand::FreeCommand(FreeFunction* function) : mFunction(function) {}

FreeCommand::~FreeCommand() {
  // Released through its own Destroy, not delete.
  if (mFunction) mFunction->Destroy();
}

uint32_t FreeCommand::ParamHash() const { return mFunction ? mFunction->ParamHash() : 0; }

bool FreeCommand::Call(ArgumentCursor& args) { return mFunction && mFunction->Invoke(args); }

bool FreeCommand::CallNoArgs() {
  ArgumentCursor args = ArgumentBuffer::Acquire();
  return Call(args);
}

}  // namespace DREV
