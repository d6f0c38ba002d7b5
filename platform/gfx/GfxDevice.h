#pragma once
// Stands in for IDirect3DDevice9: the one drawing device. This base keeps every sticky state
// (render, sampler and stage states, transforms, bound textures, stream, indices, layout,
// viewport, render target, program) the way the original device did, checks draw ranges
// against the bound buffers, and leaves drawing, resources and presentation to a backend:
// GLDevice on OpenGL 3.3 or RecordingDevice for tests without a display.
// Limits: one vertex stream, one render target, A8R8G8B8 textures only (compressed formats are
// decoded at load), no lighting (unlit colour x texture), no user clip planes or fog. Surfaces
// and bound objects are plain pointers, not counted references: the back buffer's surface lives
// as long as the device, a texture's surface as long as its texture.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GfxResources.h"
#include "GfxTypes.h"
#include "StateBlock.h"
#include "VertexDecl.h"

namespace plat {

struct Image;
class DrawCapture;

class GfxDevice {
 public:
  GfxDevice(const PresentParams& params, const DeviceCaps& caps);
  virtual ~GfxDevice();
  GfxDevice(const GfxDevice&) = delete;
  GfxDevice& operator=(const GfxDevice&) = delete;

  // Short name of the backend ("OpenGL", "Recording").
  virtual const char* BackendName() const = 0;
  const DeviceCaps& Caps() const { return mCaps; }
  // Whether textures of a format can be made: A8R8G8B8 and X8R8G8B8 yes, compressed formats no.
  bool CheckTextureFormat(GfxFormat format) const;
  // The presentation parameters in force.
  const PresentParams& Params() const { return mParams; }

  // --- frame ---
  bool BeginScene();
  bool EndScene();
  bool InScene() const { return mInScene; }
  // Shows the back buffer; DeviceLost while the device is lost.
  GfxResult Present();
  // Ok, DeviceLost (still lost) or DeviceNotReset (lost, can be reset now).
  GfxResult TestCooperativeLevel();
  // New presentation parameters. Refused (InvalidCall) while default-pool resources or state
  // blocks are alive, or while the loss has not yet reached the resettable stage. Every state
  // goes back to its default.
  GfxResult Reset(const PresentParams& params);
  // Test hook: the next present reports a lost device; the cooperative level then says lost for
  // lostChecks calls before it allows a reset.
  void SimulateDeviceLoss(int lostChecks = 1);
  bool IsLost() const { return mLost; }
  // Clears the viewport of the current target to a packed colour, depth and stencil.
  virtual bool Clear(uint32_t clearFlags, uint32_t color, float z, uint32_t stencil) = 0;

  // --- states ---
  void SetRenderState(RenderState state, uint32_t value);
  uint32_t GetRenderState(RenderState state) const;
  void SetSamplerState(int stage, SamplerState state, uint32_t value);
  uint32_t GetSamplerState(int stage, SamplerState state) const;
  void SetTextureStageState(int stage, StageState state, uint32_t value);
  uint32_t GetTextureStageState(int stage, StageState state) const;
  void SetTransform(TransformState which, const Mat4& m);
  const Mat4& GetTransform(TransformState which) const;
  // A texture that no longer exists binds nothing.
  void SetTexture(int stage, BaseTexture* texture);
  BaseTexture* GetTexture(int stage) const;
  void SetViewport(const Viewport& vp);
  const Viewport& GetViewport() const { return mViewport; }
  // The layout of stream 0; setting one clears the FVF and the reverse. The device keeps a
  // copy of the elements, so a declaration may be freed while set.
  void SetVertexDeclaration(const VertexDecl* decl);
  const VertexDecl* GetVertexDeclaration() const { return mDecl; }
  void SetFVF(uint32_t fvf);
  uint32_t GetFVF() const { return mFvf; }
  // The layout draws use: the declaration, or the FVF's layout.
  const VertexDecl* CurrentLayout() const;
  void SetStreamSource(VertexBuffer* vb, unsigned offsetBytes, unsigned stride);
  VertexBuffer* GetStreamSource() const { return mStream; }
  unsigned StreamOffset() const { return mStreamOffset; }
  unsigned StreamStride() const { return mStreamStride; }
  void SetIndices(IndexBuffer* ib);
  IndexBuffer* GetIndices() const { return mIndices; }
  // The program effects draw with; null draws through the fixed pipeline.
  void SetProgram(ShaderProgram* program);
  ShaderProgram* GetProgram() const { return mProgram; }

  // --- render targets ---
  // Render target 0: the back buffer or a render-target texture's level 0. Sets the viewport to
  // the whole target. False for other indices or surfaces that cannot be drawn into.
  bool SetRenderTarget(int index, Surface* surface);
  Surface* GetRenderTarget(int index) const { return index == 0 ? mRenderTarget : nullptr; }
  Surface* GetBackBuffer() const { return mBackBuffer.get(); }

  // --- state blocks ---
  bool BeginStateBlock();
  // The block recorded since BeginStateBlock; null when none was begun.
  std::unique_ptr<StateBlock> EndStateBlock();
  // A block holding every current state.
  std::unique_ptr<StateBlock> CreateStateBlock() const;
  bool IsRecordingStateBlock() const { return mRecording != nullptr; }
  int LiveStateBlocks() const;

  // --- resources ---
  virtual std::unique_ptr<VertexBuffer> CreateVertexBuffer(unsigned length, uint32_t usage, GfxPool pool) = 0;
  virtual std::unique_ptr<IndexBuffer> CreateIndexBuffer(unsigned length, uint32_t usage, GfxFormat format,
                                                         GfxPool pool) = 0;
  // levels 0 asks for a full chain. A render target needs the default pool and one level.
  virtual std::unique_ptr<Texture> CreateTexture(unsigned w, unsigned h, unsigned levels, uint32_t usage,
                                                 GfxPool pool) = 0;
  // A managed texture from decoded pixels, one level or a full chain built from level 0.
  virtual std::unique_ptr<Texture> CreateTextureFromImage(const Image& image, bool fullChain) = 0;
  // A managed cube texture from six square faces of equal size (+X, -X, +Y, -Y, +Z, -Z).
  virtual std::unique_ptr<CubeTexture> CreateCubeTextureFromImages(const Image* faces, bool fullChain) = 0;
  std::unique_ptr<VertexDecl> CreateVertexDeclaration(const std::vector<VertexElement>& elements) const;
  // Links a program from GLSL 330 stage sources; null with the compiler's log on failure.
  virtual std::unique_ptr<ShaderProgram> CreateProgram(const std::string& vertexSource,
                                                       const std::string& fragmentSource, std::string* log) = 0;
  // Default-pool resources alive now.
  int LiveDefaultPoolResources() const { return mCounter->liveDefaultPool; }

  // --- drawing ---
  bool DrawPrimitive(PrimitiveType type, unsigned startVertex, unsigned primitiveCount);
  // The indices are trusted to stay within baseVertex + minIndex .. + numVertices - 1, which
  // must lie inside the stream.
  bool DrawIndexedPrimitive(PrimitiveType type, int baseVertex, unsigned minIndex, unsigned numVertices,
                            unsigned startIndex, unsigned primitiveCount);
  // Draws vertices straight from memory; the stream source is unset afterwards.
  bool DrawPrimitiveUP(PrimitiveType type, unsigned primitiveCount, const void* vertices, unsigned stride);
  bool DrawIndexedPrimitiveUP(PrimitiveType type, unsigned minIndex, unsigned numVertices, unsigned primitiveCount,
                              const void* indices, GfxFormat indexFormat, const void* vertices, unsigned stride);

  // --- copies and capture ---
  // Copies a rectangle (null: all) between surfaces with scaling. False when a rectangle lies
  // outside its surface, is empty, or the surfaces are the same.
  virtual bool StretchRect(Surface* src, const GfxRect* srcRect, Surface* dst, const GfxRect* dstRect,
                           GfxFilter filter) = 0;
  // The surface's pixels as RGBA bytes, top row first.
  virtual bool ReadSurface(Surface* surface, std::vector<uint8_t>& rgba) = 0;
  // Writes the surface as PNG or BMP.
  bool SaveSurfaceToFile(const std::string& path, ImageFileFormat format, Surface* surface);

  // Drops a dying resource from every binding (called by the resource itself).
  void ForgetResource(const GfxResource* resource);

  // --- frame capture ---
  // From now on every clear and draw is also copied into the capture (null: none).
  void SetCapture(DrawCapture* capture) { mCapture = capture; }
  DrawCapture* GetCapture() const { return mCapture; }

  // --- debug markers ---
  virtual void BeginEvent(const std::string& name);
  virtual void EndEvent();

 protected:
  // Backend parts of the operations above.
  virtual GfxResult PresentBackend() = 0;
  virtual bool ResetBackend(const PresentParams& params) = 0;
  virtual bool DrawBackend(PrimitiveType type, unsigned vertexCount, unsigned startVertex, int baseVertex,
                           unsigned indexCount, unsigned startIndex) = 0;
  virtual bool DrawUPBackend(PrimitiveType type, unsigned vertexCount, const void* vertices, unsigned stride,
                             unsigned indexCount, const void* indices, GfxFormat indexFormat) = 0;
  // Whether a surface can be render target 0.
  bool CanRender(const Surface* s) const;
  // Checks a rectangle against a surface; null means the whole surface.
  static bool ResolveRect(const Surface* s, const GfxRect* in, GfxRect* out);
  void ResetStates();
  std::shared_ptr<ResourceCounter> Counter() const { return mCounter; }
  // Whether a texture made by this device is alive.
  bool IsLiveTexture(const BaseTexture* t) const { return mCounter->liveTextures.count(t) != 0; }
  // Sizes the back buffer's surface; the object stays the same across resets.
  void SetBackBufferSize(unsigned w, unsigned h);
  void SetParams(const PresentParams& p) { mParams = p; }
  DeviceCaps& MutableCaps() { return mCaps; }

 private:
  bool Recording(StateBlock::Entry e);
  PresentParams mParams;
  DeviceCaps mCaps;
  std::shared_ptr<ResourceCounter> mCounter;
  std::shared_ptr<int> mBlockCount;
  bool mInScene = false;
  bool mLost = false;
  bool mLossPending = false;
  int mLostChecks = 0;
  uint32_t mRS[kRenderStateCount];
  uint32_t mSampler[kMaxTextureStages][kSamplerStateCount];
  uint32_t mStage[kMaxTextureStages][kStageStateCount];
  Mat4 mTransforms[kTransformCount];
  BaseTexture* mTextures[kMaxTextureStages] = {};
  Viewport mViewport;
  const VertexDecl* mDecl = nullptr;
  uint32_t mFvf = 0;
  std::unique_ptr<VertexDecl> mFvfLayout;
  std::unique_ptr<VertexDecl> mDeclCopy;
  VertexBuffer* mStream = nullptr;
  unsigned mStreamOffset = 0, mStreamStride = 0;
  IndexBuffer* mIndices = nullptr;
  ShaderProgram* mProgram = nullptr;
  Surface* mRenderTarget = nullptr;
  const GfxResource* mRenderTargetOwner = nullptr;  // compared only, never followed
  std::unique_ptr<Surface> mBackBuffer;
  std::unique_ptr<StateBlock> mRecording;
  DrawCapture* mCapture = nullptr;

  friend class StateBlock;
};

// Default value of each render state.
uint32_t DefaultRenderState(RenderState state);

}  // namespace plat
