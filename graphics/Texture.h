#pragma once
// A texture shared by file name through the "Textures" manager: a plain image on the device, or
// an animated texture (an "AnimTex" XML file) showing other textures of the manager in turn.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DREV/Asset.h"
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
  std::size_t GetByteSize() const override { return mByteSize; }
  // The current frame's texture for an animated texture (advancing its clock), else its own.
  plat::Texture* GetD3DTexture();
  Texture* AddRef();
  int Release();
  bool IsAnimated() const { return mFrames != nullptr; }
  const AnimTexFrames* GetFrames() const { return mFrames.get(); }
  uint32_t GetWidth() const { return mWidth; }
  uint32_t GetHeight() const { return mHeight; }
  uint32_t GetMipLevels() const { return mMipLevels; }
  // Drops the device texture and reads the image file again.
  bool Reload(const std::string& name);

 protected:
  ~Texture() override;

 private:
  bool LoadImage(const std::string& name);
  bool LoadAnimated(const std::string& name);
  void DropFrames();

  uint32_t mWidth = 0;
  uint32_t mHeight = 0;
  uint32_t mMipLevels = 0;
  uint32_t mByteSize = 0;
  std::unique_ptr<plat::Texture> mTexture;
  std::unique_ptr<AnimTexFrames> mFrames;
};

// Memory estimate of a texture: h * h * 4 bytes per stored level, h halving per level.
uint32_t TextureByteEstimate(uint32_t height, uint32_t levels);

}  // namespace DREV
