/*
 * Remembers the most recently constructed context; a destructor clears the pointer only when it
 * still refers to itself.
 */
#include "graphics/model/ModelContext.h"

namespace DREV {

namespace {

ModelContext* gCurrent = nullptr;

}  // namespace

ModelContext* ModelContext::Current() { return gCurrent; }

ModelContext::ModelContext() { gCurrent = this; }

ModelContext::~ModelContext() {
  if (gCurrent == this) gCurrent = nullptr;
}

}  // namespace DREV
