#pragma once
// Stands in for the image file reading and writing of D3DX: BMP, PNG, TGA and JPG through
// stb_image, DDS through our own reader, PNG and BMP written through stb_image_write.
// Everything decodes to 8-bit RGBA, top row first. Scaling goes through stb_image_resize.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "GfxTypes.h"

namespace plat {

struct Image {
  unsigned width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes
};

// What an image file holds, as the loader reports it.
struct ImageInfo {
  unsigned width = 0, height = 0;
  unsigned mipLevels = 1;  // levels stored in the file (1 for ordinary images)
  bool cube = false;
};

// A decoded file: one image, or six faces for a cube map (+X, -X, +Y, -Y, +Z, -Z).
struct DecodedImage {
  ImageInfo info;
  std::vector<Image> faces;
};

// Largest image a file may declare: the DDS reader's edge limit, and 64 MB once decoded. A
// few header bytes can claim any size, and the decoder allocates it before reading pixels.
constexpr unsigned kImageMaxEdge = 16384;
constexpr size_t kImageMaxPixels = size_t(4096) * 4096;

// Decodes file bytes of any supported kind; false with a reason on failure.
bool DecodeImage(const uint8_t* data, size_t size, DecodedImage* out, std::string* error);
// Reads and decodes a file.
bool LoadImageFile(const std::string& path, DecodedImage* out, std::string* error);
// Scales an image to w x h with a triangle (tent) filter, as loading a file into a surface of
// another size does.
bool ResizeImage(const Image& in, unsigned w, unsigned h, Image* out);
// Writes an image as PNG or BMP.
bool SaveImageFile(const std::string& path, ImageFileFormat format, const Image& image);

}  // namespace plat
