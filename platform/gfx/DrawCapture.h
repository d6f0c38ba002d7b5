#pragma once
// A frame's clears and draws as the device was given them, copied so the frame can be drawn
// again without whoever made it: each draw's vertices and indices (only the range it reaches),
// its layout, program and program values, bound textures and every sticky state. DrawReplay
// draws such a frame again through the device: geometry from static buffers made once (data
// from dynamic buffers and from memory is sent each frame, as it was), and before each draw only
// the states, textures and values that differ from the draw before.
// Limits: draws into other targets than the back buffer, and surface copies, are counted and not
// kept; textures and programs are the captured ones, so they must outlive the replay (a texture
// gone since binds nothing).
#include <cstdint>
#include <memory>
#include <vector>

#include "GfxDevice.h"

namespace plat {

class DrawCapture {
 public:
  struct Draw {
    PrimitiveType type = PrimitiveType::TriangleList;
    unsigned primitives = 0;
    unsigned vertexCount = 0;  // vertices held in vertices, from the first the draw reaches
    unsigned stride = 0;
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> indices;  // empty: not indexed; rebased to the first vertex held
    GfxFormat indexFormat = GfxFormat::Index16;
    bool streamed = false;  // given from memory or a dynamic buffer: sent again every frame
    std::vector<VertexElement> layout;
    ShaderProgram* program = nullptr;
    std::vector<UniformValue> values;
    BaseTexture* textures[kMaxTextureStages] = {};
    uint32_t samplers[kMaxTextureStages][kSamplerStateCount] = {};
    uint32_t stages[kMaxTextureStages][kStageStateCount] = {};
    uint32_t renderStates[kRenderStateCount] = {};
    Mat4 transforms[kTransformCount] = {};
    Viewport viewport;
  };
  struct Event {
    bool clear = false;
    uint32_t flags = 0, color = 0, stencil = 0;
    float z = 1.0f;
    Viewport viewport;  // of a clear
    size_t draw = 0;    // index into Draws() of a draw
  };

  // Starts copying what the device is given; Stop (or the capture's end) lets it go.
  void Start(GfxDevice& device);
  void Stop();
  ~DrawCapture();

  const std::vector<Draw>& Draws() const { return mDraws; }
  const std::vector<Event>& Events() const { return mEvents; }
  // Triangles of the captured draws.
  unsigned Triangles() const;
  // Draws into other targets and surface copies, left out.
  int Skipped() const { return mSkipped; }

  // Called by the device.
  void OnClear(const GfxDevice& d, uint32_t flags, uint32_t color, float z, uint32_t stencil);
  // The stream's vertices first .. first + count - 1 (or vertices from memory when given), and
  // indices from memory or the bound index buffer (count 0: not indexed), rebased by minIndex.
  void OnDraw(const GfxDevice& d, PrimitiveType type, unsigned primitives, const void* memVertices, unsigned memStride,
              int64_t first, unsigned count, const void* memIndices, GfxFormat memFormat, unsigned startIndex,
              unsigned indexCount, unsigned minIndex);
  void OnSkipped() { ++mSkipped; }

 private:
  GfxDevice* mDevice = nullptr;
  std::vector<Draw> mDraws;
  std::vector<Event> mEvents;
  int mSkipped = 0;
};

class DrawReplay {
 public:
  // Makes the static buffers and layouts of a capture on its device.
  DrawReplay(GfxDevice& device, const DrawCapture& capture);
  ~DrawReplay();
  DrawReplay(const DrawReplay&) = delete;
  DrawReplay& operator=(const DrawReplay&) = delete;
  // Sets every state of the first draw in full: the next frames change only what differs.
  // Call it after anything else has drawn with the device.
  void Prime();
  // The captured frame once more: scene begun, its clears and draws, scene ended, presented.
  void Frame();

 private:
  struct Step;
  void Apply(const Step& s);
  GfxDevice& mDevice;
  const DrawCapture& mCapture;
  std::vector<std::unique_ptr<VertexBuffer>> mVertexBuffers;
  std::vector<std::unique_ptr<IndexBuffer>> mIndexBuffers;
  std::vector<std::unique_ptr<VertexDecl>> mLayouts;
  std::vector<Step> mSteps;
  bool mPrimed = false;
};

}  // namespace plat
