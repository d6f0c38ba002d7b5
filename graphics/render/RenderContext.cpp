/*
 * Registers the newest context as the current one, and unregisters it only if it still is.
 */
#include "graphics/render/RenderContext.h"

namespace DREV {

namespace {
RenderContext* gCurrent = nullptr;
}  // namespace

RenderContext* RenderContext::Current() { return gCurrent; }

RenderContext::RenderContext() { gCurrent = this; }

RenderContext::~RenderContext() {
  if (gCurrent == this) gCurrent = nullptr;
}

}  // namespace DREV
