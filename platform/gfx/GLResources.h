#pragma once
// OpenGL objects behind the device's buffers and textures. Each keeps the GL context alive
// (through GLContextHolder) so that it can be released after the device itself.
#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "GfxResources.h"

namespace plat {

// Owns the SDL GL context; shared by the device and every GL object it made. The deletion
// counters tell the device's binding caches that a GL name may have been reused.
struct GLContextHolder {
  void* context = nullptr;  // SDL_GLContext
  uint64_t textureDeletions = 0;
  uint64_t bufferDeletions = 0;
  ~GLContextHolder();
};

// The texture unit that resource uploads and read-backs bind on, so that the units drawing
// uses keep their bindings.
constexpr int kScratchTextureUnit = 15;
void BindScratchTexture(GLenum target, GLuint id);

class GLVertexBuffer : public VertexBuffer {
 public:
  GLVertexBuffer(std::shared_ptr<ResourceCounter> c, std::shared_ptr<GLContextHolder> ctx, unsigned length,
                 uint32_t usage, GfxPool pool);
  ~GLVertexBuffer() override;
  void* Lock(unsigned offset, unsigned size, uint32_t lockFlags) override;
  bool Unlock() override;
  GLuint Id() const { return mId; }

 private:
  std::shared_ptr<GLContextHolder> mCtx;
  GLuint mId = 0;
};

class GLIndexBuffer : public IndexBuffer {
 public:
  GLIndexBuffer(std::shared_ptr<ResourceCounter> c, std::shared_ptr<GLContextHolder> ctx, unsigned length,
                uint32_t usage, GfxFormat format, GfxPool pool);
  ~GLIndexBuffer() override;
  void* Lock(unsigned offset, unsigned size, uint32_t lockFlags) override;
  bool Unlock() override;
  GLuint Id() const { return mId; }

 private:
  std::shared_ptr<GLContextHolder> mCtx;
  GLuint mId = 0;
};

class GLTexture : public Texture {
 public:
  // Pixels (BGRA, top row first) may be null for an empty texture.
  GLTexture(std::shared_ptr<ResourceCounter> c, std::shared_ptr<GLContextHolder> ctx, unsigned w, unsigned h,
            unsigned levels, uint32_t usage, GfxPool pool, const uint8_t* bgra);
  ~GLTexture() override;
  void* LockRect(unsigned level, const GfxRect* rect, uint32_t lockFlags, int* pitch) override;
  bool UnlockRect(unsigned level) override;
  GLuint Id() const { return mId; }
  // The framebuffer that draws into level 0, with a depth-stencil buffer of its own size.
  GLuint Framebuffer();

 private:
  std::shared_ptr<GLContextHolder> mCtx;
  GLuint mId = 0, mFbo = 0, mDepth = 0;
  std::vector<uint8_t> mCopy;
  bool mLocked = false;
  bool mReadOnly = false;
};

class GLCubeTexture : public CubeTexture {
 public:
  GLCubeTexture(std::shared_ptr<ResourceCounter> c, std::shared_ptr<GLContextHolder> ctx, unsigned edge,
                unsigned levels, const std::vector<std::vector<uint8_t>>& bgraFaces);
  ~GLCubeTexture() override;
  GLuint Id() const { return mId; }

 private:
  std::shared_ptr<GLContextHolder> mCtx;
  GLuint mId = 0;
};

}  // namespace plat
