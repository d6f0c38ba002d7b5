// Image decoding and encoding on stb_image / stb_image_write, and the DDS dispatch.
#include "ImageFile.h"

#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <cstring>

#include "DdsReader.h"
#include "platform/sys/PathResolver.h"

namespace plat {

namespace {

enum class ImageKind { Unknown, Bmp, Png, Jpeg, Tga };

// The kinds the game ships, told from the first bytes. stb_image would sniff many more (PNM,
// PSD, GIF, HDR, PIC) and some of its readers are not safe on hostile input, so nothing else
// reaches it. TGA has no signature: its header must be one the format allows, and a colour-map
// type of 0 or 1 also rules out the other formats' signatures.
ImageKind SniffImage(const uint8_t* d, size_t size) {
  if (size >= 2 && d[0] == 'B' && d[1] == 'M') return ImageKind::Bmp;
  if (size >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) return ImageKind::Png;
  if (size >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageKind::Jpeg;
  if (size >= 18) {
    uint8_t mapType = d[1], type = d[2], mapBits = d[7], bits = d[16];
    unsigned w = d[12] | d[13] << 8, h = d[14] | d[15] << 8;
    bool typeOk = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    bool mapped = type == 1 || type == 9;
    bool mapOk = mapped ? mapType == 1 && (mapBits == 15 || mapBits == 16 || mapBits == 24 || mapBits == 32)
                        : mapType == 0 || mapType == 1;
    bool bitsOk =
        mapped ? (bits == 8 || bits == 16) : (bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32);
    if (typeOk && mapOk && bitsOk && w > 0 && h > 0) return ImageKind::Tga;
  }
  return ImageKind::Unknown;
}

// 16 bits per channel: a PNG's bit depth in its header chunk, which comes first.
bool SixteenBitsPerChannel(ImageKind kind, const uint8_t* d, size_t size) {
  return kind == ImageKind::Png && size > 24 && std::memcmp(d + 12, "IHDR", 4) == 0 && d[24] == 16;
}

}  // namespace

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
  ImageKind kind = SniffImage(data, size);
  if (kind == ImageKind::Unknown) {
    if (error) *error = "cannot decode image: unsupported image format (BMP, PNG, TGA, JPEG and DDS are read)";
    return false;
  }
  if (SixteenBitsPerChannel(kind, data, size)) {
    if (error) *error = "cannot decode image: 16 bits per channel are not read";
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
  std::string bytes;
  if (!ReadDataFile(path, &bytes)) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  if (!DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, error)) {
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
