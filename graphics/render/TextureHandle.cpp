/*
 * Holds one counted reference to a shared texture and at most one lock on it. Load asks the
 * manager for the texture by name and passes Texture::Create for making it. Load, SetTexture and
 * assignment all go through Release, so an open lock ends before the texture changes.
 */
#include "graphics/render/TextureHandle.h"

#include "DREV/stream/Serialization.h"
#include "graphics/render/RenderContext.h"
#include "graphics/render/Texture.h"

namespace DREV {

TextureHandle::~TextureHandle() { Release(); }

TextureHandle& TextureHandle::operator=(const TextureHandle& other) {
  if (this == &other) return *this;
  Texture* t = other.texture;
  // The new reference is taken before the old one is given up, so the count of a texture both
  // handles share does not dip in between.
  if (t) t->AddRef();
  Release();
  texture = t;
  return *this;
}

void TextureHandle::Release() {
  // The unlock comes first because the release below may free the locked texture.
  UnlockRect();
  if (texture) {
    texture->Release();
    texture = nullptr;
  }
}

void TextureHandle::Load() {
  Release();
  RenderContext* g = RenderContext::Current();
  if (name.empty() || !g) return;
  texture = g->GetTextures().Get(name, [](const std::string& path) { return Texture::Create(path); });
}

void TextureHandle::SetTexture(const std::string& newName) {
  Release();
  name = newName;
  Load();
}

void TextureHandle::Reload() {
  Load();
  // This works on the shared object, so other handles to the same texture show the new image too.
  if (texture) texture->Reload(plat::ResolvePath(name));
}

plat::Texture* TextureHandle::GetD3DTexture() const { return texture ? texture->GetD3DTexture() : nullptr; }

void TextureHandle::Bind(plat::GfxDevice& device, int stage) const { device.SetTexture(stage, GetD3DTexture()); }

unsigned TextureHandle::GetWidth() const { return texture ? texture->GetWidth() : 1; }
unsigned TextureHandle::GetHeight() const { return texture ? texture->GetHeight() : 1; }

bool TextureHandle::LockRect(const plat::GfxRect* rect, int* pitch, void** bits, uint32_t lockFlags) {
  if (locked) return false;
  // This counts as a fetch, so locking an animated texture also moves its clock.
  plat::Texture* t = GetD3DTexture();
  if (!t) return false;
  int rowPitch = 0;
  void* p = t->LockRect(0, rect, lockFlags, &rowPitch);
  if (!p) return false;
  locked = t;
  if (pitch) *pitch = rowPitch;
  if (bits) *bits = p;
  return true;
}

void TextureHandle::UnlockRect() {
  if (!locked) return;
  locked->UnlockRect(0);
  locked = nullptr;
}

void TextureHandle::Serialize(Stream& s, const char* fieldName) { SerializeTextLeaf(s, "texture", 0, fieldName, name); }

}  // namespace DREV
