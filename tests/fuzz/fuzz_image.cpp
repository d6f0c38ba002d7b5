// Feeds arbitrary bytes to the image loader path: the decoder of every file kind, texture
// creation from memory on the recording device, and scaling of what decoded. Besides crashes
// and reads outside the data, a decoded image and its texture must have the size reported.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DdsSeeds.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/gfx/TextureLoader.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Uncompressed 24-bit TGA, bottom row first, as paint programs write it.
std::string Tga(unsigned w, unsigned h) {
  std::string s(18, '\0');
  s[2] = 2;
  s[12] = char(w);
  s[14] = char(h);
  s[16] = 24;
  for (unsigned i = 0; i < w * h * 3; ++i) s += char(uint8_t(i * 53));
  return s;
}

void AddSeeds(fuzzseeds::SeedFolder& seeds) {
  fuzzseeds::AddDdsSeeds(seeds);
  plat::Image img;
  img.width = 3;
  img.height = 2;
  for (unsigned i = 0; i < img.width * img.height * 4; ++i) img.rgba.push_back(uint8_t(i * 41 + 7));
  plat::SaveImageFile(seeds.Reserve("rgba.png"), plat::ImageFileFormat::Png, img);
  plat::SaveImageFile(seeds.Reserve("rgb.bmp"), plat::ImageFileFormat::Bmp, img);
  seeds.Add("rgb.tga", Tga(2, 2));
  seeds.Add("grey.pgm", std::string("P5 2 2 255\n") + "\x10\x80\xF0\x40");
  // 16-bit PNM files once over-read the heap in the system decoder; they must stay refused.
  seeds.Add("grey16.pgm", std::string("P5 2 2 65535\n") + std::string(8, '\x7f'));
  seeds.Add("rgb16.ppm", std::string("P6 3 1 65535\n") + std::string(18, '\x40'));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  AddSeeds(fuzzseeds::Folder());
  fuzzseeds::Folder().Use(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::RecordingDevice* device = new plat::RecordingDevice();
  plat::DecodedImage img;
  std::string error;
  bool decoded = plat::DecodeImage(data, size, &img, &error);
  if (!decoded) {
    Check(!error.empty() && img.faces.empty());
  } else {
    Check(img.faces.size() == (img.info.cube ? 6u : 1u));
    for (const plat::Image& face : img.faces)
      Check(face.width == img.info.width && face.height == img.info.height && face.width && face.height &&
            face.rgba.size() == size_t(face.width) * face.height * 4);
    // Large images that decode are legal; going on with them only slows the search down.
    if (size_t(img.info.width) * img.info.height > (size_t(1) << 20)) return 0;
    const plat::Image& first = img.faces[0];
    if (size_t(first.width) * first.height <= 65536) {
      plat::Image scaled;
      unsigned w = first.width / 2 ? first.width / 2 : 1, h = first.height + 1;
      // Scaling takes edges up to 16384.
      bool scaledOk = plat::ResizeImage(first, w, h, &scaled);
      Check(scaledOk == (w <= 16384 && h <= 16384));
      if (scaledOk) Check(scaled.width == w && scaled.height == h && scaled.rgba.size() == size_t(w) * h * 4);
    }
    if (img.info.cube) {
      auto cube = device->CreateCubeTextureFromImages(img.faces.data(), (size & 1) != 0);
      Check(cube && cube->Width() == img.info.width);
    }
  }
  plat::ImageInfo info;
  std::string texError;
  auto tex = plat::LoadTextureFromMemory(*device, data, size, (size & 1) != 0, &info, &texError);
  // A texture exactly when the file decodes to one 2-D image the device can hold.
  bool fits = img.info.width <= device->Caps().maxTextureWidth && img.info.height <= device->Caps().maxTextureHeight;
  Check(bool(tex) == (decoded && !img.info.cube && fits));
  if (tex) {
    Check(info.width == img.info.width && info.height == img.info.height);
    Check(tex->Width() == info.width && tex->Height() == info.height && tex->LevelCount() >= 1);
  } else {
    Check(!texError.empty());
  }
  device->ClearCalls();
  return 0;
}
