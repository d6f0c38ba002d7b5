#pragma once
// The OpenGL 3.3 core backend of the device (through libepoxy, on an SDL2 GL context).
// The back buffer is our own framebuffer (RGBA8 + D24S8, optionally 2x/4x multisampled) that
// Present blits to the window, so size and sample changes need no new context and captures read
// a defined image. Clip control (upper-left origin, depth 0..1) makes v = 0 the top row and
// keeps the left-handed depth range; without it the shader prelude remaps clip space. The fixed
// pipeline (unlit colour x texture, pre-transformed vertices, point sprites with distance
// scaling) runs on a built-in program. GL never loses its device: loss is simulated by a hook.
#include <memory>
#include <string>

#include "GfxDevice.h"

struct SDL_Window;

namespace plat {

struct GLDeviceOptions {
  // Use the shader remap even where clip control exists (tests run both paths).
  bool forceClipRemap = false;
};

class GLDevice : public GfxDevice {
 public:
  // Makes a GL 3.3 core context on a window created with SDL_WINDOW_OPENGL and the back buffer.
  // Null with a reason when the context, the version or the sample count is not available.
  static std::unique_ptr<GLDevice> Create(SDL_Window* window, const PresentParams& params, std::string* error,
                                          const GLDeviceOptions& options = GLDeviceOptions{});
  ~GLDevice() override;

  const char* BackendName() const override { return "OpenGL"; }
  bool UsesClipControl() const { return mClipControl; }
  bool Clear(uint32_t clearFlags, uint32_t color, float z, uint32_t stencil) override;
  std::unique_ptr<VertexBuffer> CreateVertexBuffer(unsigned length, uint32_t usage, GfxPool pool) override;
  std::unique_ptr<IndexBuffer> CreateIndexBuffer(unsigned length, uint32_t usage, GfxFormat format,
                                                 GfxPool pool) override;
  std::unique_ptr<Texture> CreateTexture(unsigned w, unsigned h, unsigned levels, uint32_t usage,
                                         GfxPool pool) override;
  std::unique_ptr<Texture> CreateTextureFromImage(const Image& image, bool fullChain) override;
  std::unique_ptr<CubeTexture> CreateCubeTextureFromImages(const Image* faces, bool fullChain) override;
  std::unique_ptr<ShaderProgram> CreateProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                               std::string* log) override;
  bool StretchRect(Surface* src, const GfxRect* srcRect, Surface* dst, const GfxRect* dstRect,
                   GfxFilter filter) override;
  bool ReadSurface(Surface* surface, std::vector<uint8_t>& rgba) override;
  void BeginEvent(const std::string& name) override;
  void EndEvent() override;
  struct Impl;  // GL objects of the device

 protected:
  GfxResult PresentBackend() override;
  bool ResetBackend(const PresentParams& params) override;
  bool DrawBackend(PrimitiveType type, unsigned vertexCount, unsigned startVertex, int baseVertex, unsigned indexCount,
                   unsigned startIndex) override;
  bool DrawUPBackend(PrimitiveType type, unsigned vertexCount, const void* vertices, unsigned stride,
                     unsigned indexCount, const void* indices, GfxFormat indexFormat) override;

 private:
  GLDevice(const PresentParams& params, const DeviceCaps& caps);
  std::unique_ptr<Impl> mImpl;
  bool mClipControl = false;
};

}  // namespace plat
