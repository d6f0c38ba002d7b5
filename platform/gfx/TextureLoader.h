#pragma once
// Stands in for D3DX texture loading (D3DXCreateTextureFromFileEx, D3DXCreateCubeTextureFromFile):
// an image or DDS file becomes a managed A8R8G8B8 texture with one level or a full mip chain.
// Paths go through the engine's path resolver. Sizes stay as the file has them (no rounding up
// to powers of two); colour keys and palettes are not supported.
#include <memory>
#include <string>

#include "GfxDevice.h"
#include "ImageFile.h"

namespace plat {

// A 2-D texture from a file; info receives what the file holds. Null with a reason on failure
// (missing file, undecodable data, a cube map file).
std::unique_ptr<Texture> LoadTextureFromFile(GfxDevice& device, const std::string& path, bool fullChain,
                                             ImageInfo* info, std::string* error);
// A 2-D texture from file bytes already in memory.
std::unique_ptr<Texture> LoadTextureFromMemory(GfxDevice& device, const uint8_t* data, size_t size, bool fullChain,
                                               ImageInfo* info, std::string* error);
// A cube texture from a DDS cube map file.
std::unique_ptr<CubeTexture> LoadCubeTextureFromFile(GfxDevice& device, const std::string& path, bool fullChain,
                                                     ImageInfo* info, std::string* error);

}  // namespace plat
