#pragma once
// One record of the per-frame draw list, filled by the component that submits it.
#include <cstdint>

namespace DREV {

class Material;
class Renderable;

struct RenderItem {
  uint16_t depthKey = 0;  // stage-1 model items: nearer items get larger keys
  uint16_t method = 0;    // index of the item's shader method
  uint16_t materialID = 0;
  uint16_t meshID = 0;
  uint8_t stage = 0;
  Renderable* renderable = nullptr;
  Material* material = nullptr;
};

// The depth key of a stage-1 item at view-space depth z.
uint16_t DepthKey(float viewDepth);
// Sort order of the queue: method, depth key, mesh, material, stage, all ascending.
bool RenderItemLess(const RenderItem* a, const RenderItem* b);

}  // namespace DREV
