/*
 * Collects the frame's items in a reusable pool, sorts pointers to them and draws them with as few
 * state changes as that order allows. An item comes from Allocate, is filled in and goes to
 * AddItem or AddShadowItem; Clear then recycles the pool. DrawStage(0) must run before stage 1,
 * since it sorts the list and resets the cursor from which stage 1 carries on. Both draw loops
 * compare an item with the last one drawn and rebind only what differs.
 */
#include "graphics/render/RenderQueue.h"

#include <algorithm>
#include <cmath>

#include "graphics/render/RenderContext.h"
#include "graphics/render/Renderable.h"
#include "graphics/render/ShaderControl.h"
#include "graphics/render/Texture.h"

namespace DREV {

// Depth 0 maps to 65535 and 1000 or more to 0, so the ascending sort puts far items first: 250
// gives 65535 - 16383 = 49152.
uint16_t DepthKey(float z) {
  // z must be the first argument: std::min then returns it when it is not a number, and the next
  // test catches it.
  float d = std::min(z, 1000.0f);
  if (!(d > 0)) d = 0;  // behind the eye (or not a number) sorts with the nearest
  return uint16_t(65535 - uint32_t(d * 0.001f * 65535.0f));
}

bool RenderItemLess(const RenderItem* a, const RenderItem* b) {
  // Two 16-bit fields share one 32-bit key, the more important on top: method 2 with depth key 5
  // gives 0x00020005.
  uint32_t ka = uint32_t(a->method) << 16 | a->depthKey, kb = uint32_t(b->method) << 16 | b->depthKey;
  if (ka != kb) return ka < kb;
  uint32_t ma = uint32_t(a->meshID) << 16 | a->materialID, mb = uint32_t(b->meshID) << 16 | b->materialID;
  if (ma != mb) return ma < mb;
  return a->stage < b->stage;
}

void RenderQueue::SetDevice(plat::GfxDevice* device) {
  mDevice = device;
  mPoolCounter = 0;
  mPool.assign(kPoolSize, RenderItem{});
}

RenderItem* RenderQueue::Allocate() {
  if (mPoolCounter >= mPool.size()) mPool.emplace_back();
  // A recycled slot still holds values of an earlier frame, hence the reset before it is handed
  // out.
  RenderItem* item = &mPool[mPoolCounter++];
  *item = RenderItem{};
  return item;
}

void RenderQueue::Clear() {
  // The pool keeps its size, but its items will be handed out again, so pointers from Allocate
  // must not be kept past this.
  mPoolCounter = 0;
  std::vector<RenderItem*>().swap(mShadowList);
  std::vector<RenderItem*>().swap(mDrawList);
}

size_t RenderQueue::RunLength(size_t first) const {
  const RenderItem* a = mDrawList[first];
  const uintptr_t key = a->renderable ? a->renderable->BatchKey() : 0;
  if (key == 0) return 1;
  // Depth keys are not compared, so neighbours at different depths can share a run; the sorted
  // order is kept.
  size_t end = first + 1;
  for (; end < mDrawList.size(); ++end) {
    const RenderItem* b = mDrawList[end];
    if (b->method != a->method || b->materialID != a->materialID || b->meshID != a->meshID || b->stage != a->stage ||
        b->material != a->material || !b->renderable || b->renderable->BatchKey() != key)
      break;
  }
  return end - first;
}

void RenderQueue::DrawStage(float frameTime, int stage) {
  RenderContext* g = RenderContext::Current();
  if (mDrawList.empty() || !g || !mDevice) return;
  ShaderControl& fx = g->GetShaderControl();
  if (stage == 0) {
    mStageCursor = 0;
    std::sort(mDrawList.begin(), mDrawList.end(), RenderItemLess);
  } else if (mStageCursor >= mDrawList.size()) {
    return;
  }
  RenderItem* prev = mDrawList[mStageCursor];
  if (prev->stage > stage) return;
  ShaderMethod* method = fx.GetMethod(prev->method);
  if (!method) return;
  method->SetTechnique(stage);
  method->BindMaterial(prev->material);
  prev->renderable->BindGeometry(*mDevice, 0, 0, false);
  method->Begin();
  for (size_t i = mStageCursor; i < mDrawList.size(); ++i) {
    mStageCursor = i;
    RenderItem* item = mDrawList[i];
    // The cursor already points at this item, which is where the next stage starts.
    if (item->stage > stage) {
      method->End();
      return;
    }
    if (item->method != prev->method) {
      ShaderMethod* next = fx.GetMethod(item->method);
      if (!next) continue;  // an index no method has: nothing to draw it with
      method->End();
      method = next;
      method->SetTechnique(stage);
      // Parameters belong to the effect, so a new method needs the material even if its ID is
      // unchanged.
      method->BindMaterial(item->material);
      method->Begin();
    } else if (item->materialID != prev->materialID) {
      method->BindMaterial(item->material);
    }
    if (item->meshID != prev->meshID) item->renderable->BindGeometry(*mDevice, 0, 0, false);
    // Neighbours that share everything the batch binds are drawn with the first in one go.
    const size_t run = RunLength(i);
    if (run > 1) {
      item->renderable->DrawRun(*mDevice, frameTime, *method, &mDrawList[i], run);
      // The loop's own increment adds the last step: a run of 3 at index 4 sets i to 6, and item 7
      // follows.
      i += run - 1;
      prev = mDrawList[i];
      continue;
    }
    item->renderable->Draw(*mDevice, frameTime, *method, *item);
    prev = item;
  }
  mStageCursor = mDrawList.size();
  method->End();
}

void RenderQueue::DrawShadows() {
  RenderContext* g = RenderContext::Current();
  if (mShadowList.empty() || !g || !mDevice) return;
  ShaderControl& fx = g->GetShaderControl();
  std::sort(mShadowList.begin(), mShadowList.end(), RenderItemLess);
  RenderItem* prev = mShadowList.front();
  ShaderMethod* method = fx.GetMethod(prev->method);
  if (!method) return;
  method->SetTechnique(0);
  // Every shadow method draws with the dot: a method shared with other effects (blobs use
  // "Quad", as beams do) still holds their last texture otherwise.
  Texture* dot = g->GetTextures().Get("Textures\\ShadowDot.dds");
  plat::BaseTexture* dotTexture = dot ? dot->GetD3DTexture() : nullptr;
  method->SetTexture(ShaderMethod::DIFFUSE_MAP, dotTexture);
  method->Begin();
  prev->renderable->BindGeometry(*mDevice, prev->meshID, 0, true);
  for (RenderItem* item : mShadowList) {
    if (item->method != prev->method) {
      ShaderMethod* next = fx.GetMethod(item->method);
      if (!next) continue;
      method->End();
      method = next;
      method->SetTechnique(0);
      method->SetTexture(ShaderMethod::DIFFUSE_MAP, dotTexture);
      method->Begin();
    }
    if (item->meshID != prev->meshID) item->renderable->BindGeometry(*mDevice, item->meshID, 0, true);
    item->renderable->DrawShadow(*mDevice, *method, *item);
    prev = item;
  }
  method->End();
  // Pairs with the Get above; no return lies between them.
  if (dot) dot->Release();
}

}  // namespace DREV
