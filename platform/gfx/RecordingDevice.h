#pragma once
// A device without a display, for tests: it keeps every state as the real device does, holds
// buffers and textures in memory, fills surfaces on Clear and copies them on StretchRect, but
// rasterises nothing. Each drawing, clearing, copying, locking and presenting call is written
// to a call log that tests read. Programs always link unless a failure is primed.
#include <map>
#include <string>
#include <vector>

#include "GfxDevice.h"

namespace plat {

class RecordingDevice : public GfxDevice {
 public:
  // The largest back-buffer side a reset takes, as GL's usual renderbuffer limit.
  static constexpr unsigned kMaxBackBufferSide = 16384;
  explicit RecordingDevice(const PresentParams& params = PresentParams{}, const DeviceCaps& caps = DeviceCaps{});
  ~RecordingDevice() override;

  const char* BackendName() const override { return "Recording"; }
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

  // The calls made so far, one line each (for example "DrawPrimitive TriangleList 0 2").
  const std::vector<std::string>& Calls() const { return *mCalls; }
  void ClearCalls() { mCalls->clear(); }
  // How many lines of the log start with a prefix.
  int CountCalls(const std::string& prefix) const;
  // The next CreateProgram fails with this log.
  void FailNextProgram(const std::string& log) {
    mFailLog = log;
    mFailNext = true;
  }
  // Sources of the programs linked so far.
  const std::vector<std::string>& ProgramSources() const { return mSources; }
  // Appends a line to the call log (the resources log their locks through it).
  void Log(const std::string& line) { mCalls->push_back(line); }

 protected:
  GfxResult PresentBackend() override;
  bool ResetBackend(const PresentParams& params) override;
  bool DrawBackend(PrimitiveType type, unsigned vertexCount, unsigned startVertex, int baseVertex, unsigned indexCount,
                   unsigned startIndex) override;
  bool DrawUPBackend(PrimitiveType type, unsigned vertexCount, const void* vertices, unsigned stride,
                     unsigned indexCount, const void* indices, GfxFormat indexFormat) override;

 private:
  // BGRA pixels of a surface (back buffer or texture level 0).
  std::vector<uint8_t>* Pixels(Surface* s);
  void MakeBackBuffer(const PresentParams& p);
  std::vector<uint8_t> mBackPixels;
  std::shared_ptr<std::vector<std::string>> mCalls;
  std::vector<std::string> mSources;
  std::string mFailLog;
  bool mFailNext = false;
};

// Name of a primitive kind as the call log writes it.
const char* PrimitiveName(PrimitiveType type);

}  // namespace plat
