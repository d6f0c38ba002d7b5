#pragma once
// The per-frame draw list: items from a pool, sorted so that effect, material and geometry
// changes are few, drawn in two stages and a shadow pass.
#include <cstddef>
#include <deque>
#include <vector>

#include "graphics/render/RenderItem.h"

namespace plat {
class GfxDevice;
}

namespace DREV {

class ShaderControl;

class RenderQueue {
 public:
  static constexpr size_t kPoolSize = 1024;

  // The device, a pool of cleared items and the counter at 0.
  void SetDevice(plat::GfxDevice* device);
  // The next pool item; the pool grows when a frame needs more than it holds.
  RenderItem* Allocate();
  void AddItem(RenderItem* item) { mDrawList.push_back(item); }
  void AddShadowItem(RenderItem* item) { mShadowList.push_back(item); }
  void Clear();
  void DrawStage(float frameTime, int stage);
  void DrawShadows();

  size_t PoolCounter() const { return mPoolCounter; }
  size_t PoolSize() const { return mPool.size(); }
  const std::vector<RenderItem*>& DrawList() const { return mDrawList; }
  const std::vector<RenderItem*>& ShadowList() const { return mShadowList; }
  size_t StageCursor() const { return mStageCursor; }

 private:
  // How many items from first on can be drawn as one run (1 when the first cannot batch).
  size_t RunLength(size_t first) const;

  plat::GfxDevice* mDevice = nullptr;
  size_t mPoolCounter = 0;
  size_t mStageCursor = 0;
  std::vector<RenderItem*> mShadowList;
  std::deque<RenderItem> mPool;  // a deque keeps handed-out items in place when it grows
  std::vector<RenderItem*> mDrawList;
};

}  // namespace DREV
