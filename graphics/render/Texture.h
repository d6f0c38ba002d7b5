#pragma once
// A texture shared by file name through the "Textures" manager: a plain image on the device, or
// an animated texture (an "AnimTex" XML file) showing other textures of the manager in turn.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DREV/asset/Asset.h"
#include "platform/gfx/GfxResources.h"

namespace DREV {

class Texture;

// The frames of an animated texture; the clock counts fetches, not time.
struct AnimTexFrames {
  uint32_t index = 0;
  uint32_t ticks = 0;
  std::vector<Texture*> frames;
  // Advances the clock by one fetch and returns the frame's device texture (nested animations
  // advance on the same fetch); null for an empty list.
  plat::Texture* CurrentTexture();
};

class Texture : public Asset {
 public:
  static constexpr int kFrameTicks = 8;
  Texture();
  // Plain: the image with a full mip chain. Animated ("xml" extension): every listed frame got
  // from the manager; the texture holds one reference per frame until it is deleted.
  bool Load(std::string name);
  // Logs "Loading Texture " + name, then loads; the creator the handles use.
  static Texture* Create(const std::string& name);
  // Creators for the manager's get-or-load that take a plain image whatever the extension, with
  // a full mip chain and no log line. Unfiltered asks for the drev's format and no filter, ARGB
  // for A8R8G8B8 and a triangle filter; the device holds A8R8G8B8 only and our loader never
  // resamples an image, so both give the file's pixels as they are.
  static Texture* CreateUnfiltered(const std::string& name);
  static Texture* CreateARGB(const std::string& name);
  // An empty width x height A8R8G8B8 target of one level in the default pool; logs
  // "Loading Render Target " + name. It is dropped at device loss and made again at reset.
  static Texture* CreateRenderTarget(const std::string& name, unsigned width, unsigned height);
  void OnLostDevice() override;
  void OnResetDevice() override;
  std::size_t GetByteSize() const override { return mByteSize; }
  // The current frame's texture for an animated texture (advancing its clock), else its own.
  plat::Texture* GetD3DTexture();
  Texture* AddRef();
  int Release();
  bool IsAnimated() const { return mFrames != nullptr; }
  bool IsRenderTarget() const { return mRenderTarget; }
  const AnimTexFrames* GetFrames() const { return mFrames.get(); }
  uint32_t GetWidth() const { return mWidth; }
  uint32_t GetHeight() const { return mHeight; }
  uint32_t GetMipLevels() const { return mMipLevels; }
  // Drops the device texture and reads the image file again; false for an animated texture or
  // a render target.
  bool Reload(const std::string& name);

 protected:
  ~Texture() override;

 private:
  // The image of the file; a failure is reported with the caller's line.
  bool LoadImage(const std::string& name, int line);
  bool LoadAnimated(const std::string& name);
  bool MakeRenderTarget(const std::string& name, int line);
  // Frees the device texture, first taking it out of the effects and device stages that hold it.
  void DropDeviceTexture();
  void DropFrames();

  uint32_t mWidth = 0;
  uint32_t mHeight = 0;
  uint32_t mMipLevels = 0;
  uint32_t mByteSize = 0;
  std::unique_ptr<plat::Texture> mTexture;
  std::unique_ptr<AnimTexFrames> mFrames;
  bool mRenderTarget = false;
  std::string mTargetName;  // a render target's name, for the report when it cannot be made again
};

// Memory estimate of a texture: h * h * 4 bytes per stored level, h halving per level.
uint32_t TextureByteEstimate(uint32_t height, uint32_t levels);

}  // namespace DREV
