// Feeds arbitrary bytes to our DDS reader; besides crashes and reads outside the data, a file it
// accepts must decode to faces of the size it reports.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DdsSeeds.h"
#include "platform/gfx/DdsReader.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzseeds::AddDdsSeeds(fuzzseeds::Folder());
  fuzzseeds::Folder().Use(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::DecodedImage img;
  std::string error;
  if (!plat::ReadDds(data, size, &img, &error)) {
    Check(!error.empty() && img.faces.empty());
    return 0;
  }
  const plat::ImageInfo& info = img.info;
  Check(info.width >= 1 && info.height >= 1 && info.width <= plat::kDdsMaxEdge && info.height <= plat::kDdsMaxEdge);
  Check(info.mipLevels >= 1);
  Check(img.faces.size() == (info.cube ? 6u : 1u));
  for (const plat::Image& face : img.faces)
    Check(face.width == info.width && face.height == info.height &&
          face.rgba.size() == size_t(face.width) * face.height * 4);
  return 0;
}
