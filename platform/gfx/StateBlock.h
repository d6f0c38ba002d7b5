#pragma once
// Stands in for Direct3D 9 state blocks: a set of device states that is applied in one call.
// Made by recording the states set between BeginStateBlock and EndStateBlock, or by capturing
// every state at once (which is how effects save what their passes change).
#include <cstdint>
#include <memory>
#include <vector>

#include "GfxTypes.h"

namespace plat {

class BaseTexture;
class VertexDecl;
class GfxDevice;

class StateBlock {
 public:
  // counter, when given, counts the live blocks of a device.
  explicit StateBlock(std::shared_ptr<int> counter = nullptr);
  ~StateBlock();
  StateBlock(const StateBlock&) = delete;
  StateBlock& operator=(const StateBlock&) = delete;

  struct Entry {
    enum Kind { Render, Sampler, Stage, Transform, Texture, ViewportK, Fvf, Decl } kind;
    int stage = 0;  // stage of sampler, stage and texture entries
    int index = 0;  // which state or transform
    uint32_t value = 0;
    Mat4 matrix{};
    Viewport viewport{};
    BaseTexture* texture = nullptr;
    const VertexDecl* decl = nullptr;
  };

  // Adds or replaces the entry for the same state.
  void Record(const Entry& e);
  // Sets every recorded state on the device.
  void Apply(GfxDevice& device) const;
  // Re-reads the current device value of every recorded state.
  void Capture(const GfxDevice& device);
  const std::vector<Entry>& Entries() const { return mEntries; }

 private:
  std::vector<Entry> mEntries;
  std::shared_ptr<int> mCounter;
};

}  // namespace plat
