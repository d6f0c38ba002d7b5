// GL buffers (orphaning and unsynchronised maps) and textures (level-0 lock via a CPU copy).
#include "GLResources.h"

#include <SDL.h>

#include <cstring>

namespace plat {

GLContextHolder::~GLContextHolder() {
  if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

void BindScratchTexture(GLenum target, GLuint id) {
  glActiveTexture(GL_TEXTURE0 + kScratchTextureUnit);
  glBindTexture(target, id);
}

namespace {

GLenum BufferUsage(uint32_t usage) { return (usage & USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW; }

// Maps a range of a buffer the way the lock flags ask: discard orphans the storage, no-overwrite
// maps without waiting for draws still reading the buffer.
void* MapRange(GLuint id, unsigned length, uint32_t usage, unsigned offset, unsigned size, uint32_t flags,
               bool& locked) {
  if (locked || offset > length) return nullptr;
  if (size == 0) size = length - offset;
  if (uint64_t(offset) + size > length || size == 0) return nullptr;
  glBindBuffer(GL_COPY_WRITE_BUFFER, id);
  GLbitfield access;
  if (flags & LOCK_DISCARD) {
    glBufferData(GL_COPY_WRITE_BUFFER, length, nullptr, BufferUsage(usage));
    access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT;
  } else if (flags & LOCK_NOOVERWRITE) {
    access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
  } else if (flags & LOCK_READONLY) {
    access = GL_MAP_READ_BIT;
  } else {
    access = (usage & USAGE_WRITEONLY) ? GL_MAP_WRITE_BIT : (GL_MAP_READ_BIT | GL_MAP_WRITE_BIT);
  }
  void* p = glMapBufferRange(GL_COPY_WRITE_BUFFER, offset, size, access);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  if (p) locked = true;
  return p;
}

bool Unmap(GLuint id, bool& locked) {
  if (!locked) return false;
  glBindBuffer(GL_COPY_WRITE_BUFFER, id);
  glUnmapBuffer(GL_COPY_WRITE_BUFFER);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  locked = false;
  return true;
}

}  // namespace

GLVertexBuffer::GLVertexBuffer(std::shared_ptr<ResourceCounter> c, std::shared_ptr<GLContextHolder> ctx,
                               unsigned length, uint32_t usage, GfxPool pool)
    : VertexBuffer(std::move(c), length, usage, pool), mCtx(std::move(ctx)) {
  glGenBuffers(1, &mId);
  glBindBuffer(GL_COPY_WRITE_BUFFER, mId);
  glBufferData(GL_COPY_WRITE_BUFFER, length, nullptr, BufferUsage(usage));
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

GLVertexBuffer::~GLVertexBuffer() {
  glDeleteBuffers(1, &mId);
  ++mCtx->bufferDeletions;
}

void* GLVertexBuffer::Lock(unsigned offset, unsigned size, uint32_t flags) {
  return MapRange(mId, mLength, mUsage, offset, size, flags, mLocked);
}

bool GLVertexBuffer::Unlock() { return Unmap(mId, mLocked); }

GLIndexBuffer::GLIndexBuffer(std::shared_ptr<ResourceCounter> c, std::shared_ptr<GLContextHolder> ctx, unsigned length,
                             uint32_t usage, GfxFormat format, GfxPool pool)
    : IndexBuffer(std::move(c), length, usage, format, pool), mCtx(std::move(ctx)) {
  glGenBuffers(1, &mId);
  glBindBuffer(GL_COPY_WRITE_BUFFER, mId);
  glBufferData(GL_COPY_WRITE_BUFFER, length, nullptr, BufferUsage(usage));
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

GLIndexBuffer::~GLIndexBuffer() {
  glDeleteBuffers(1, &mId);
  ++mCtx->bufferDeletions;
}

void* GLIndexBuffer::Lock(unsigned offset, unsigned size, uint32_t flags) {
  return MapRange(mId, mLength, mUsage, offset, size, flags, mLocked);
}

bool GLIndexBuffer::Unlock() { return Unmap(mId, mLocked); }

GLTexture::GLTexture(std::shared_ptr<ResourceCounter> c, std::shared_ptr<GLContextHolder> ctx, unsigned w, unsigned h,
                     unsigned levels, uint32_t usage, GfxPool pool, const uint8_t* bgra)
    : Texture(std::move(c), w, h, levels, usage, pool, false), mCtx(std::move(ctx)) {
  mSurface = std::make_unique<Surface>(w, h, this);
  glGenTextures(1, &mId);
  BindScratchTexture(GL_TEXTURE_2D, mId);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(w), GLsizei(h), 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels) - 1);
  if (levels > 1) glGenerateMipmap(GL_TEXTURE_2D);
  BindScratchTexture(GL_TEXTURE_2D, 0);
}

GLTexture::~GLTexture() {
  if (mFbo) glDeleteFramebuffers(1, &mFbo);
  if (mDepth) glDeleteRenderbuffers(1, &mDepth);
  glDeleteTextures(1, &mId);
  ++mCtx->textureDeletions;
}

GLuint GLTexture::Framebuffer() {
  if (mFbo) return mFbo;
  glGenFramebuffers(1, &mFbo);
  glGenRenderbuffers(1, &mDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, mDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(mWidth), GLsizei(mHeight));
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mId, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, mDepth);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return mFbo;
}

void* GLTexture::LockRect(unsigned level, const GfxRect* rect, uint32_t flags, int* pitch) {
  if (level != 0 || mLocked) return nullptr;
  GfxRect r{0, 0, int(mWidth), int(mHeight)};
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->right > r.right || rect->bottom > r.bottom ||
        rect->left >= rect->right || rect->top >= rect->bottom)
      return nullptr;
    r = *rect;
  }
  mCopy.resize(size_t(mWidth) * mHeight * 4);
  if (!(flags & LOCK_DISCARD)) {
    BindScratchTexture(GL_TEXTURE_2D, mId);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, mCopy.data());
    BindScratchTexture(GL_TEXTURE_2D, 0);
  }
  mLocked = true;
  mReadOnly = (flags & LOCK_READONLY) != 0;
  if (pitch) *pitch = int(mWidth * 4);
  return mCopy.data() + (size_t(r.top) * mWidth + r.left) * 4;
}

bool GLTexture::UnlockRect(unsigned level) {
  if (level != 0 || !mLocked) return false;
  mLocked = false;
  if (!mReadOnly) {
    BindScratchTexture(GL_TEXTURE_2D, mId);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(mWidth), GLsizei(mHeight), GL_BGRA, GL_UNSIGNED_BYTE, mCopy.data());
    // The smaller levels follow level 0.
    if (mLevels > 1) glGenerateMipmap(GL_TEXTURE_2D);
    BindScratchTexture(GL_TEXTURE_2D, 0);
  }
  mCopy.clear();
  mCopy.shrink_to_fit();
  return true;
}

GLCubeTexture::GLCubeTexture(std::shared_ptr<ResourceCounter> c, std::shared_ptr<GLContextHolder> ctx, unsigned edge,
                             unsigned levels, const std::vector<std::vector<uint8_t>>& faces)
    : CubeTexture(std::move(c), edge, edge, levels, USAGE_NONE, GfxPool::Managed, true), mCtx(std::move(ctx)) {
  glGenTextures(1, &mId);
  BindScratchTexture(GL_TEXTURE_CUBE_MAP, mId);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  for (int i = 0; i < 6; ++i)
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, GL_RGBA8, GLsizei(edge), GLsizei(edge), 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, faces[i].data());
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, GLint(levels) - 1);
  if (levels > 1) glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
  BindScratchTexture(GL_TEXTURE_CUBE_MAP, 0);
}

GLCubeTexture::~GLCubeTexture() {
  glDeleteTextures(1, &mId);
  ++mCtx->textureDeletions;
}

}  // namespace plat
