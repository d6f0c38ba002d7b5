#pragma once
// Stands in for D3DX's DDS loading: uncompressed RGB(A)/luminance with bit masks, DXT1, DXT3
// and DXT5, 2-D textures and complete cube maps, decoded to RGBA8 (level 0 of each face; the
// number of stored levels is reported). Every size and count in the header is checked against
// the bytes present before anything is read. Volume textures and the DX10 header are refused.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ImageFile.h"

namespace plat {

// Largest edge accepted from a file.
constexpr unsigned kDdsMaxEdge = 16384;

// Decodes a whole DDS file; false with a reason for anything malformed or unsupported.
bool ReadDds(const uint8_t* data, size_t size, DecodedImage* out, std::string* error);

}  // namespace plat
