// Image decoding and encoding on stb_image / stb_image_write, and the DDS dispatch.
#include "ImageFile.h"

#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "DdsReader.h"

namespace plat {

bool DecodeImage(const uint8_t* data, size_t size, DecodedImage* out, std::string* error) {
  *out = DecodedImage{};
  if (!data || size == 0) {
    if (error) *error = "empty image file";
    return false;
  }
  if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0) return ReadDds(data, size, out, error);
  if (size > 0x7fffffff) {
    if (error) *error = "image file too large";
    return false;
  }
  int w = 0, h = 0, comp = 0;
  if (stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &comp) &&
      (unsigned(w) > kImageMaxEdge || unsigned(h) > kImageMaxEdge || size_t(w) * size_t(h) > kImageMaxPixels)) {
    if (error) *error = "image too large: " + std::to_string(w) + " x " + std::to_string(h);
    return false;
  }
  stbi_uc* px = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &comp, 4);
  if (!px) {
    if (error) *error = std::string("cannot decode image: ") + (stbi_failure_reason() ? stbi_failure_reason() : "");
    return false;
  }
  // stb_image answers pixels for some headers it could not read a size from (a PNM header
  // without digits gives 0 x 0); that is no image.
  if (w <= 0 || h <= 0) {
    stbi_image_free(px);
    if (error) *error = "cannot decode image: no image size in the header";
    return false;
  }
  Image img;
  img.width = static_cast<unsigned>(w);
  img.height = static_cast<unsigned>(h);
  img.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
  stbi_image_free(px);
  out->info.width = img.width;
  out->info.height = img.height;
  out->info.mipLevels = 1;
  out->faces.push_back(std::move(img));
  return true;
}

bool LoadImageFile(const std::string& path, DecodedImage* out, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (!DecodeImage(bytes.data(), bytes.size(), out, error)) {
    if (error) *error = path + ": " + *error;
    return false;
  }
  return true;
}

bool ResizeImage(const Image& in, unsigned w, unsigned h, Image* out) {
  if (!out || in.width == 0 || in.height == 0 || w == 0 || h == 0 || w > 16384 || h > 16384 ||
      in.rgba.size() != size_t(in.width) * in.height * 4)
    return false;
  Image r;
  r.width = w;
  r.height = h;
  r.rgba.resize(size_t(w) * h * 4);
  if (!stbir_resize_uint8_generic(in.rgba.data(), int(in.width), int(in.height), int(in.width * 4), r.rgba.data(),
                                  int(w), int(h), int(w * 4), 4, 3, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_TRIANGLE,
                                  STBIR_COLORSPACE_LINEAR, nullptr))
    return false;
  *out = std::move(r);
  return true;
}

bool SaveImageFile(const std::string& path, ImageFileFormat format, const Image& image) {
  if (image.width == 0 || image.height == 0 || image.rgba.size() != size_t(image.width) * image.height * 4)
    return false;
  int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  if (format == ImageFileFormat::Png) return stbi_write_png(path.c_str(), w, h, 4, image.rgba.data(), w * 4) != 0;
  // BMP files carry no alpha the engine reads; write the colour channels.
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (size_t i = 0, n = size_t(w) * h; i < n; ++i) {
    rgb[i * 3 + 0] = image.rgba[i * 4 + 0];
    rgb[i * 3 + 1] = image.rgba[i * 4 + 1];
    rgb[i * 3 + 2] = image.rgba[i * 4 + 2];
  }
  return stbi_write_bmp(path.c_str(), w, h, 3, rgb.data()) != 0;
}

}  // namespace plat
