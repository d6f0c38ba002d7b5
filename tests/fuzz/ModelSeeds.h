#pragma once
// Seed files of the model readers, written by our own writers, and the private working folder
// the fuzz inputs are written into (removed at exit).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "FuzzSeeds.h"
#include "tools/DmfWriter.h"
#include "tools/ThreeDsWriter.h"

namespace fuzzseeds {

struct ModelFolder {
  std::string path;
  ModelFolder() {
    char pattern[] = "/tmp/drev-fuzz-models-XXXXXX";
    const char* made = mkdtemp(pattern);
    path = made ? made : "";
  }
  ~ModelFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

inline const std::string& ModelWorkFolder() {
  static ModelFolder folder;
  return folder.path;
}

inline void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

inline drevtools::DmfSubMesh SeedQuad(uint32_t id, uint32_t parent) {
  drevtools::DmfSubMesh s;
  s.id = id;
  s.parent = parent;
  for (int i = 0; i < 4; ++i) {
    drevtools::DmfVertex v;
    v.position[0] = float(i & 1);
    v.position[2] = float(i >> 1);
    v.normal[1] = 1;
    s.vertices.push_back(v);
  }
  s.indices = {0, 2, 3, 0, 3, 1};
  s.adjacency = {0xFFFF, 0xFFFF, 1, 0, 0xFFFF, 0xFFFF};
  return s;
}

// A static mesh, a rigid-part mesh with nodes, a skinned model file with its skeleton and
// animations, a named skeleton and a distance map.
inline void AddDmfSeeds(SeedFolder& folder) {
  const float min[3] = {0, 0, 0}, max[3] = {1, 0, 1};
  drevtools::DmfWriter plain, parts, skinned, named, points;
  plain.Mesh(1, min, max, drevtools::kDmfStatic, {SeedQuad(0, 0xFFFFFFFFu)});
  parts.Mesh(1, min, max, drevtools::kDmfRigidParts, {SeedQuad(0, 0xFFFFFFFFu), SeedQuad(1, 0)}, {{2, 0, 0}});
  drevtools::DmfSubMesh skin = SeedQuad(0, 0xFFFFFFFFu);
  skin.influencesPerVertex = 2;
  skin.influences.assign(8, {0.5f, 1});
  skin.hasWord2 = true;
  skinned.Mesh(1, min, max, drevtools::kDmfSkinned, {skin});
  drevtools::DmfBone child;
  child.parent = 0;
  skinned.Skeleton({drevtools::DmfBone{}, child});
  drevtools::DmfAnimation walk{"Walk", 1, {{drevtools::DmfKey{}, drevtools::DmfKey{}}, {drevtools::DmfKey{}}}};
  walk.paths[0][1].time = 1;
  skinned.Animations({walk});
  named.Header();
  named.NamedSkeleton({{"Hips", 0xFFFFFFFFu}, {"Head", 0}});
  points.Header();
  points.Points({{1, 2, 3}, {4, 5, 6}});
  folder.Add("plain.dmf", plain.Bytes());
  folder.Add("parts.dmf", parts.Bytes());
  folder.Add("skinned.dmf", skinned.Bytes());
  folder.Add("named.dmf", named.Bytes());
  folder.Add("points.dmf", points.Bytes());
}

// A textured box of two objects, one with a face material, one with local axes.
inline void Add3dsSeeds(SeedFolder& folder) {
  using drevtools::ThreeDsChunk;
  using drevtools::ThreeDsWriter;
  ThreeDsChunk faces = ThreeDsWriter::Faces({0, 1, 2, 0, 2, 3});
  faces.children.push_back({0x4130, ThreeDsWriter::Str("Red") + ThreeDsWriter::U16(1) + ThreeDsWriter::U16(0), {}});
  auto a = ThreeDsWriter::Object("A", {ThreeDsWriter::Vertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}), faces,
                                       ThreeDsWriter::Coords({{0, 0}, {0, 1}, {1, 1}, {1, 0}})});
  auto b =
      ThreeDsWriter::Object("B", {ThreeDsWriter::Vertices({{0, 1, 0}, {0, 1, 1}, {1, 1, 1}}),
                                  ThreeDsWriter::Faces({0, 1, 2}), ThreeDsChunk{0x4160, std::string(48, '\0'), {}}});
  folder.Add("box.3ds", ThreeDsWriter::File({a, b}).Bytes());
}

}  // namespace fuzzseeds
