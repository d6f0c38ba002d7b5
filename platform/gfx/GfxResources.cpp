// Counting of default-pool resources, which a device reset needs gone.
#include "GfxResources.h"

namespace plat {

GfxResource::GfxResource(std::shared_ptr<ResourceCounter> counter, GfxPool pool)
    : mCounter(std::move(counter)), mPool(pool) {
  if (mCounter && mPool == GfxPool::Default) ++mCounter->liveDefaultPool;
}

GfxResource::~GfxResource() {
  if (mCounter && mPool == GfxPool::Default) --mCounter->liveDefaultPool;
}

}  // namespace plat
