#pragma once
// Stands in for the Direct3D 9 resource interfaces: vertex and index buffers, 2-D and cube
// textures, surfaces and shader programs. Objects are owned by whoever created them
// (unique_ptr); a surface belongs to its texture or to the device. Resources of the default pool
// are counted, and a device reset is refused while any is alive, as the original device did.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "GfxTypes.h"

namespace plat {

class GfxDevice;
class BaseTexture;

// Book-keeping shared by a device and everything it made; outlives the device when needed.
// A resource that dies is dropped from the device's bindings, so the device never draws with
// a freed object; textures are also listed so that a stale pointer set later binds nothing.
struct ResourceCounter {
  int liveDefaultPool = 0;
  GfxDevice* device = nullptr;  // null once the device is gone
  std::unordered_set<const BaseTexture*> liveTextures;
};

// Base of counted resources.
class GfxResource {
 public:
  GfxResource(std::shared_ptr<ResourceCounter> counter, GfxPool pool);
  virtual ~GfxResource();
  GfxResource(const GfxResource&) = delete;
  GfxResource& operator=(const GfxResource&) = delete;
  GfxPool Pool() const { return mPool; }

 protected:
  ResourceCounter* Counter() const { return mCounter.get(); }

 private:
  std::shared_ptr<ResourceCounter> mCounter;
  GfxPool mPool;
};

class VertexBuffer : public GfxResource {
 public:
  VertexBuffer(std::shared_ptr<ResourceCounter> c, unsigned length, uint32_t usage, GfxPool pool)
      : GfxResource(std::move(c), pool), mLength(length), mUsage(usage) {}
  unsigned Length() const { return mLength; }
  uint32_t Usage() const { return mUsage; }
  // Pointer to bytes offset..offset+size (size 0: to the end); null when out of range or locked.
  virtual void* Lock(unsigned offset, unsigned size, uint32_t lockFlags) = 0;
  virtual bool Unlock() = 0;
  bool IsLocked() const { return mLocked; }

 protected:
  unsigned mLength;
  uint32_t mUsage;
  bool mLocked = false;
};

class IndexBuffer : public GfxResource {
 public:
  IndexBuffer(std::shared_ptr<ResourceCounter> c, unsigned length, uint32_t usage, GfxFormat format, GfxPool pool)
      : GfxResource(std::move(c), pool), mLength(length), mUsage(usage), mFormat(format) {}
  unsigned Length() const { return mLength; }
  uint32_t Usage() const { return mUsage; }
  GfxFormat Format() const { return mFormat; }
  unsigned IndexSize() const { return mFormat == GfxFormat::Index32 ? 4 : 2; }
  virtual void* Lock(unsigned offset, unsigned size, uint32_t lockFlags) = 0;
  virtual bool Unlock() = 0;
  bool IsLocked() const { return mLocked; }

 protected:
  unsigned mLength;
  uint32_t mUsage;
  GfxFormat mFormat;
  bool mLocked = false;
};

class Texture;

// A 2-D image the device can draw into or copy between: the back buffer or level 0 of a texture.
class Surface {
 public:
  Surface(unsigned w, unsigned h, Texture* owner) : mWidth(w), mHeight(h), mOwner(owner) {}
  virtual ~Surface() = default;
  unsigned Width() const { return mWidth; }
  unsigned Height() const { return mHeight; }
  // The texture whose level 0 this is; null for the back buffer.
  Texture* OwnerTexture() const { return mOwner; }
  bool IsBackBuffer() const { return mOwner == nullptr; }

 private:
  friend class GfxDevice;
  unsigned mWidth, mHeight;
  Texture* mOwner;
};

// Base of 2-D and cube textures; the device binds either to a stage.
class BaseTexture : public GfxResource {
 public:
  BaseTexture(std::shared_ptr<ResourceCounter> c, unsigned w, unsigned h, unsigned levels, uint32_t usage, GfxPool pool,
              bool cube);
  ~BaseTexture() override;
  unsigned Width() const { return mWidth; }
  unsigned Height() const { return mHeight; }
  // Mip levels the texture holds.
  unsigned LevelCount() const { return mLevels; }
  uint32_t Usage() const { return mUsage; }
  bool IsCube() const { return mCube; }
  GfxFormat Format() const { return GfxFormat::A8R8G8B8; }

 protected:
  unsigned mWidth, mHeight, mLevels;
  uint32_t mUsage;
  bool mCube;
};

// A 2-D texture in A8R8G8B8 (bytes B, G, R, A in memory).
class Texture : public BaseTexture {
 public:
  using BaseTexture::BaseTexture;
  // Level 0 through a CPU copy: bits of the rectangle (null: all), pitch in bytes. Other levels
  // are refused (null); a full chain is rebuilt from level 0 at unlock.
  virtual void* LockRect(unsigned level, const GfxRect* rect, uint32_t lockFlags, int* pitch) = 0;
  virtual bool UnlockRect(unsigned level) = 0;
  // Level 0 as a surface; null for other levels. Owned by the texture.
  Surface* GetSurfaceLevel(unsigned level) { return level == 0 ? mSurface.get() : nullptr; }

 protected:
  std::unique_ptr<Surface> mSurface;
};

// A cube texture; faces are filled at creation from an image.
class CubeTexture : public BaseTexture {
 public:
  using BaseTexture::BaseTexture;
};

// Value kinds of shader uniforms.
enum class UniformType { Float, Float2, Float3, Float4, Float4x4, Int, Bool, Sampler };

// One uniform value of a program, as the program holds it.
struct UniformValue {
  int location = -1;
  UniformType type = UniformType::Float;
  int count = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const UniformValue& o) const {
    return location == o.location && type == o.type && count == o.count && bytes == o.bytes;
  }
};

// A linked vertex + fragment program made by the device from GLSL.
class ShaderProgram : public GfxResource {
 public:
  explicit ShaderProgram(std::shared_ptr<ResourceCounter> c) : GfxResource(std::move(c), GfxPool::Managed) {}
  // Uniform location by name; -1 when the program does not use it.
  virtual int Location(const std::string& name) const = 0;
  // Sets count values of a kind at a location (ignored at -1). The program must be current.
  virtual void SetUniform(int location, UniformType type, const void* data, int count) = 0;
  // Every value set so far, by location (a frame capture copies them).
  virtual void GetValues(std::vector<UniformValue>& out) const { out.clear(); }
};

}  // namespace plat
