#pragma once
// Screen effects composed from full-screen passes that a Lua function named after the effect
// directs ("DoPostPass", "BlurBuffer"), plus the full-screen quad that darkens shadows.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/render/DeviceObject.h"
#include "platform/gfx/GfxDevice.h"

namespace DREV {

struct PostBuffer {
  uint32_t tag = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  float widthF = 0;
  float heightF = 0;
  std::unique_ptr<plat::Texture> texture;
  plat::Surface* surface = nullptr;
};

class PostProcessor : public DeviceObject {
 public:
  static constexpr int kBuffers = 5;
  static constexpr int kQuadVertexSize = 20;

  PostProcessor();
  // Registers "PostP", "DoPostPass" and "BlurBuffer" once per process; they reach the
  // post-processor of the current graphics drev.
  static void RegisterCommands();

  void SetDevice(plat::GfxDevice* device) { mDevice = device; }
  // The screen quad from the back-buffer size, and the buffers when active.
  void CreateQuad();
  void FillQuad();
  void CreateBuffers();
  void CreateBuffer(PostBuffer& buffer, uint32_t width, uint32_t height, uint32_t tag);
  void Release();
  // A reset loses the quad and the buffers; the quad is made again for the new size.
  void OnLostDevice() override { Release(); }
  void OnResetDevice() override {
    CreateQuad();
    FillQuad();
  }
  void BeginFrame();
  void Compose();
  void DoPass(const std::string& technique, PostBuffer& source0, PostBuffer& source1, PostBuffer& dest);
  void RenderShadow();

  // The commands.
  void SetEffect(const std::string& name);
  // False (and logged) for indices that name no buffer.
  bool DoPostPass(const std::string& technique, int source0, int source1, int dest);
  bool BlurBuffer(int buffer, int iterations);

  bool IsActive() const { return mActive; }
  const std::string& GetEffectName() const { return mEffectName; }
  const std::vector<PostBuffer>& GetBuffers() const { return mBuffers; }
  plat::VertexBuffer* GetQuad() const { return mQuad.get(); }

 private:
  // Between frames, the back buffer becomes the target again after a pass.
  void LeavePostBuffers();
  void DrawQuadPasses(class ShaderMethod& method);
  void ReleaseBuffers();
  bool ValidIndex(int index) const;

  std::vector<PostBuffer> mBuffers;
  plat::GfxDevice* mDevice = nullptr;
  plat::Surface* mSavedBackBuffer = nullptr;
  std::unique_ptr<plat::VertexBuffer> mQuad;
  std::string mEffectName = "MonoChrome";
  bool mActive = false;
  unsigned mScreenWidth = 0;
  unsigned mScreenHeight = 0;
};

}  // namespace DREV
