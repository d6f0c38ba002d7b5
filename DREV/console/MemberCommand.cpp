/*
 * Pairs a borrowed object with an owned member-function binding and runs one on the other; a null
 * binding makes calls answer false.
 */
#include "DREV/console/MemberCommand.h"

namespace DREV {

MemberCommand::MemberCommand(void* target, BoundFunction* function) : mTarget(target), mFunction(function) {}

MemberCommand::~MemberCommand() {
  // Only the binding is released; mTarget stays its owner's.
  if (mFunction) mFunction->Destroy();
}

uint32_t MemberCommand::ParamHash() const { return mFunction ? mFunction->ParamHash() : 0; }

bool MemberCommand::Call(ArgumentCursor& args) { return mFunction && mFunction->Invoke(mTarget, args); }

bool MemberCommand::CallNoArgs() {
  ArgumentCursor args = ArgumentBuffer::Acquire();
  return Call(args);
}

}  // namespace DREV
