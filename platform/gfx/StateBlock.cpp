// State blocks: recorded or captured device states, applied in one call.
#include "StateBlock.h"

#include "GfxDevice.h"

namespace plat {

StateBlock::StateBlock(std::shared_ptr<int> counter) : mCounter(std::move(counter)) {
  if (mCounter) ++*mCounter;
}

StateBlock::~StateBlock() {
  if (mCounter) --*mCounter;
}

static bool SameSlot(const StateBlock::Entry& a, const StateBlock::Entry& b) {
  return a.kind == b.kind && a.stage == b.stage && a.index == b.index;
}

void StateBlock::Record(const Entry& e) {
  for (Entry& old : mEntries) {
    if (SameSlot(old, e)) {
      old = e;
      return;
    }
  }
  mEntries.push_back(e);
}

void StateBlock::Apply(GfxDevice& d) const {
  for (const Entry& e : mEntries) {
    switch (e.kind) {
      case Entry::Render: d.SetRenderState(static_cast<RenderState>(e.index), e.value); break;
      case Entry::Sampler: d.SetSamplerState(e.stage, static_cast<SamplerState>(e.index), e.value); break;
      case Entry::Stage: d.SetTextureStageState(e.stage, static_cast<StageState>(e.index), e.value); break;
      case Entry::Transform: d.SetTransform(static_cast<TransformState>(e.index), e.matrix); break;
      case Entry::Texture: d.SetTexture(e.stage, e.texture); break;
      case Entry::ViewportK: d.SetViewport(e.viewport); break;
      case Entry::Fvf: d.SetFVF(e.value); break;
      case Entry::Decl: d.SetVertexDeclaration(e.decl); break;
    }
  }
}

void StateBlock::Capture(const GfxDevice& d) {
  for (Entry& e : mEntries) {
    switch (e.kind) {
      case Entry::Render: e.value = d.GetRenderState(static_cast<RenderState>(e.index)); break;
      case Entry::Sampler: e.value = d.GetSamplerState(e.stage, static_cast<SamplerState>(e.index)); break;
      case Entry::Stage: e.value = d.GetTextureStageState(e.stage, static_cast<StageState>(e.index)); break;
      case Entry::Transform: e.matrix = d.GetTransform(static_cast<TransformState>(e.index)); break;
      case Entry::Texture: e.texture = d.GetTexture(e.stage); break;
      case Entry::ViewportK: e.viewport = d.GetViewport(); break;
      case Entry::Fvf: e.value = d.GetFVF(); break;
      case Entry::Decl: e.decl = d.GetVertexDeclaration(); break;
    }
  }
}

}  // namespace plat
