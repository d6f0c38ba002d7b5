// Texture loading from image files onto a device.
#include "TextureLoader.h"

#include "platform/sys/PathResolver.h"

namespace plat {

static std::unique_ptr<Texture> Make2D(GfxDevice& device, DecodedImage& img, bool fullChain, ImageInfo* info,
                                       std::string* error) {
  if (img.info.cube) {
    if (error) *error = "a cube map cannot be loaded as a 2-D texture";
    return nullptr;
  }
  auto tex = device.CreateTextureFromImage(img.faces[0], fullChain);
  if (!tex) {
    if (error) *error = "the device refused a texture of that size";
    return nullptr;
  }
  if (info) *info = img.info;
  return tex;
}

std::unique_ptr<Texture> LoadTextureFromFile(GfxDevice& device, const std::string& path, bool fullChain,
                                             ImageInfo* info, std::string* error) {
  DecodedImage img;
  if (!LoadImageFile(ResolvePath(path), &img, error)) return nullptr;
  return Make2D(device, img, fullChain, info, error);
}

std::unique_ptr<Texture> LoadTextureFromMemory(GfxDevice& device, const uint8_t* data, size_t size, bool fullChain,
                                               ImageInfo* info, std::string* error) {
  DecodedImage img;
  if (!DecodeImage(data, size, &img, error)) return nullptr;
  return Make2D(device, img, fullChain, info, error);
}

std::unique_ptr<CubeTexture> LoadCubeTextureFromFile(GfxDevice& device, const std::string& path, bool fullChain,
                                                     ImageInfo* info, std::string* error) {
  DecodedImage img;
  if (!LoadImageFile(ResolvePath(path), &img, error)) return nullptr;
  if (!img.info.cube || img.faces.size() != 6) {
    if (error) *error = path + ": not a cube map";
    return nullptr;
  }
  auto tex = device.CreateCubeTextureFromImages(img.faces.data(), fullChain);
  if (!tex) {
    if (error) *error = path + ": the device refused the cube map";
    return nullptr;
  }
  if (info) *info = img.info;
  return tex;
}

}  // namespace plat
