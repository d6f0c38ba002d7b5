// Counting of default-pool resources, which a device reset needs gone.
#include "GfxResources.h"

#include "GfxDevice.h"

namespace plat {

GfxResource::GfxResource(std::shared_ptr<ResourceCounter> counter, GfxPool pool)
    : mCounter(std::move(counter)), mPool(pool) {
  if (mCounter && mPool == GfxPool::Default) ++mCounter->liveDefaultPool;
}

GfxResource::~GfxResource() {
  if (!mCounter) return;
  if (mPool == GfxPool::Default) --mCounter->liveDefaultPool;
  if (mCounter->device) mCounter->device->ForgetResource(this);
}

BaseTexture::BaseTexture(std::shared_ptr<ResourceCounter> c, unsigned w, unsigned h, unsigned levels, uint32_t usage,
                         GfxPool pool, bool cube)
    : GfxResource(std::move(c), pool), mWidth(w), mHeight(h), mLevels(levels), mUsage(usage), mCube(cube) {
  if (Counter()) Counter()->liveTextures.insert(this);
}

BaseTexture::~BaseTexture() {
  if (Counter()) Counter()->liveTextures.erase(this);
}

}  // namespace plat
