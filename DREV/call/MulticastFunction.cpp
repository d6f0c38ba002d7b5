/*
 * Fans one call out to several owned bindings, restoring the arguments between members and keeping
 * the last result.
 */
#include "DREV/call/MulticastFunction.h"

namespace DREV {

MulticastFunction::MulticastFunction(BoundFunction* first) {
  if (first) mMembers.push_back(first);
}

MulticastFunction::~MulticastFunction() {
  for (BoundFunction* f : mMembers) f->Destroy();
}

void MulticastFunction::Add(BoundFunction* binding) {
  if (binding) mMembers.push_back(binding);
}

uint32_t MulticastFunction::ParamHash() const { return mMembers.empty() ? 0 : mMembers.front()->ParamHash(); }

void MulticastFunction::Call(void* target, ArgumentCursor& args) {
  if (mMembers.size() == 1) {
    mMembers.front()->Invoke(target, args);
    return;
  }
  // A member's result overwrites the start of the data, so each member starts from a copy.
  ArgumentSnapshot original;
  original.Save(args);
  ArgumentSnapshot result;
  bool haveResult = false;
  for (size_t i = 0; i < mMembers.size(); ++i) {
    if (i > 0) original.Restore(args);
    // Invoke is tested first because a skipped member leaves the original arguments, whose count
    // could pass for a result. A member without a result leaves count 0, so an earlier result
    // stays.
    if (mMembers[i]->Invoke(target, args) && args.Count() > 0) {
      result.Save(args);
      haveResult = true;
    }
  }
  if (haveResult) {
    result.Restore(args);
  } else {
    args.Rewind();
  }
}

}  // namespace DREV
