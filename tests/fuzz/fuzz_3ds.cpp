// Feeds arbitrary bytes to the 3DS reader. Besides crashes, hangs and reads outside the data,
// a mesh it keeps must hold sub-meshes whose lists agree with their counts and whose indices
// stay below their vertices. There is no device, so meshes stop at the device step.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "DREV/base/Assert.h"
#include "DREV/base/Files.h"
#include "ModelSeeds.h"
#include "graphics/model/Mesh.h"
#include "graphics/model/ThreeDSReader.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  DREV::SetAssertHandler([](const std::string&, const std::string&, const std::string&) { return false; });
  // The reader's trace goes into the working folder: make that the private one.
  std::error_code ec;
  std::filesystem::current_path(fuzzseeds::ModelWorkFolder(), ec);
  DREV::InitWorkingFolder();
  fuzzseeds::Add3dsSeeds(fuzzseeds::Folder());
  fuzzseeds::Folder().Use(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzseeds::ModelWorkFolder() + "/input.3ds";
  fuzzseeds::WriteBytes(path, data, size);
  DREV::Mesh* mesh = nullptr;
  DREV::ThreeDSReader::Load(mesh, path);
  Check(mesh != nullptr);
  uint64_t vertices = 0;
  for (const auto& sub : mesh->SubMeshes) {
    Check(sub->CheckGeometry(nullptr));
    vertices += sub->VertexCount;
  }
  Check(vertices <= DREV::Mesh::kMaxVertices);
  mesh->Release();
  return 0;
}
