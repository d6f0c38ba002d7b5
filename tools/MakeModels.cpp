// Writes the model files the graphics code loads by fixed name: Models/Plane.dmf, the flat
// quad that blob shadows and effect sprites draw (one unit square in the x-z plane, centred
// on the origin, facing +y, texture 0..1 across it) and Models/SevenTex.3ds, the model
// component's default mesh (a textured cube of edge 2 about the origin, each side its own
// four corners so that it carries the whole texture).
// Usage: MakeModels <data folder>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/DmfWriter.h"
#include "tools/ThreeDsWriter.h"

namespace {

using drevtools::DmfSubMesh;
using drevtools::DmfVertex;

bool WritePlane(const std::string& path) {
  DmfSubMesh quad;
  const float corners[4][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
  for (const auto& c : corners) {
    DmfVertex v;
    v.position[0] = c[0];
    v.position[2] = c[1];
    v.uv[0] = c[0] + 0.5f;
    v.uv[1] = c[1] + 0.5f;
    v.normal[1] = 1;
    quad.vertices.push_back(v);
  }
  // Both triangles wind so that their face normal is +y; they share the diagonal 0-2.
  quad.indices = {0, 1, 2, 0, 2, 3};
  quad.adjacency = {0xFFFF, 0xFFFF, 1, 0, 0xFFFF, 0xFFFF};
  const float min[3] = {-0.5f, 0, -0.5f}, max[3] = {0.5f, 0, 0.5f};
  drevtools::DmfWriter w;
  w.Mesh(0.70710678f, min, max, drevtools::kDmfStatic, {quad});
  return w.Save(path);
}

bool WriteBox(const std::string& path) {
  using V = std::array<float, 3>;
  // Each side: its outward normal n and two edge directions u, v with u x v = n.
  const V sides[6][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                         {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                         {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
  const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  const std::array<float, 2> uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  std::vector<V> positions;
  std::vector<std::array<float, 2>> uvs;
  std::vector<uint16_t> indices;
  for (const auto& s : sides) {
    const uint16_t base = uint16_t(positions.size());
    for (int c = 0; c < 4; ++c) {
      V p;
      for (int i = 0; i < 3; ++i)
        p[size_t(i)] = s[0][size_t(i)] + corner[c][0] * s[1][size_t(i)] + corner[c][1] * s[2][size_t(i)];
      positions.push_back(p);
      uvs.push_back(uv[c]);
    }
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(uint16_t(base + i));
  }
  using drevtools::ThreeDsWriter;
  auto file = ThreeDsWriter::File({ThreeDsWriter::Object(
      "Box", {ThreeDsWriter::Vertices(positions), ThreeDsWriter::Faces(indices), ThreeDsWriter::Coords(uvs)})});
  return ThreeDsWriter::Save(path, file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeModels <data folder>\n");
    return 2;
  }
  const std::string models = std::string(argv[1]) + "/Models";
  std::error_code ec;
  std::filesystem::create_directories(models, ec);
  if (!WritePlane(models + "/Plane.dmf") || !WriteBox(models + "/SevenTex.3ds")) {
    std::fprintf(stderr, "MakeModels: cannot write into %s\n", models.c_str());
    return 1;
  }
  return 0;
}
