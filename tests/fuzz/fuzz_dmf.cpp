// Feeds arbitrary bytes to the dmf loaders as one file read as a mesh, a skeleton, an animation
// set and a distance map. Besides crashes and reads outside the data, whatever a loader keeps
// must agree with its tables: sub-mesh lists with their counts and indices, bone tables and
// parents within the skeleton, key lists with their counts. There is no device, so meshes stop
// at the device step (reported, as the engine reports a refused buffer).
#include <cstddef>
#include <cstdint>
#include <string>

#include "DREV/base/Assert.h"
#include "ModelSeeds.h"
#include "graphics/model/Animation.h"
#include "graphics/model/AnimationSet.h"
#include "graphics/model/DMLoader.h"
#include "graphics/model/DistanceMap.h"
#include "graphics/model/Mesh.h"
#include "graphics/model/Skeleton.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  DREV::SetAssertHandler([](const std::string&, const std::string&, const std::string&) { return false; });
  fuzzseeds::AddDmfSeeds(fuzzseeds::Folder());
  fuzzseeds::Folder().Use(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzseeds::ModelWorkFolder() + "/input.dmf";
  fuzzseeds::WriteBytes(path, data, size);

  DREV::Mesh* mesh = nullptr;
  DREV::DMLoader::LoadMesh(mesh, path);
  Check(mesh != nullptr);
  for (const auto& sub : mesh->SubMeshes) Check(sub->CheckGeometry(nullptr));
  if (mesh->RigidParts && !mesh->SubMeshes.empty()) Check(mesh->CheckPartIds(nullptr));
  for (const auto& sub : mesh->SubMeshes) {
    sub->ComputeFaceNormals();
    sub->FreeArrays();
  }
  mesh->Release();

  DREV::Skeleton* skeleton = DREV::DMLoader::CreateSkeleton(path);
  Check(skeleton->BoneTable.size() == skeleton->BoneCount && skeleton->Bones.size() == skeleton->BoneCount);
  for (const DREV::Bone& b : skeleton->Bones)
    Check(b.ParentIndex == -1 || (b.ParentIndex >= 0 && uint32_t(b.ParentIndex) < skeleton->BoneCount));
  skeleton->Release();

  DREV::AnimationSet* set = DREV::DMLoader::CreateAnimationSet(path);
  Check(set->AnimationCount == set->Animations.size());
  for (const DREV::Animation* a : set->Animations) {
    Check(a->Paths.size() == a->PathCount);
    for (uint32_t p = 0; p < a->PathCount; ++p) {
      Check(a->Paths[p].Keys.size() == a->Paths[p].KeyCount);
      uint32_t cursor = 0;
      a->GetPathTransform(p, a->Length * 0.5f, cursor);
    }
  }
  set->Release();

  auto* map = new DREV::DistanceMap();
  map->Load(path);
  Check(map->GetByteSize() == map->Points.size() * 12);
  map->Release();
  return 0;
}
