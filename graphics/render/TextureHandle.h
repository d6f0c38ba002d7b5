#pragma once
// How components, widgets and materials hold a texture: the file name as configured and a
// counted pointer to the shared texture. In streams one "texture" leaf holding the name.
#include <string>

#include "platform/gfx/GfxDevice.h"

namespace DREV {

class Stream;
class Texture;

class TextureHandle {
 public:
  TextureHandle() = default;
  ~TextureHandle();
  TextureHandle(const TextureHandle&) = delete;
  // Shares the other's texture; this handle's name stays.
  TextureHandle& operator=(const TextureHandle& other);

  // Drops the texture reference; the name stays.
  void Release();
  // Gets the named texture (loading it on first use); an empty name holds none.
  void Load();
  void SetTexture(const std::string& name);
  // Drops the device texture of a plain texture and reads its file again.
  void Reload();
  // Null without a texture; each call on an animated texture advances its frame clock.
  plat::Texture* GetD3DTexture() const;
  void Bind(plat::GfxDevice& device, int stage) const;
  // 1 without a texture.
  unsigned GetWidth() const;
  unsigned GetHeight() const;
  // Level 0 of the current device texture; false without one. The unlock reaches the texture
  // that was locked even when an animation has moved on to another frame since. Flags as the
  // device takes them (LOCK_READONLY: nothing is sent back; LOCK_DISCARD: nothing read first).
  bool LockRect(const plat::GfxRect* rect, int* pitch, void** bits, uint32_t lockFlags = plat::LOCK_NONE);
  void UnlockRect();
  // The name as one "texture" leaf.
  void Serialize(Stream& stream, const char* fieldName);

  const std::string& GetName() const { return name; }
  Texture* GetTexture() const { return texture; }

  std::string name;

 private:
  Texture* texture = nullptr;
  plat::Texture* locked = nullptr;
};

}  // namespace DREV
