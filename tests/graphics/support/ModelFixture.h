#pragma once
// The graphics drev on the recording device, with a private working folder (where the 3DS
// reader writes its trace) holding the model files a test writes, and small model fixtures
// made by our own writers.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DREV/base/Files.h"
#include "GraphicsFixture.h"
#include "graphics/model/AnimationSet.h"
#include "graphics/model/DMLoader.h"
#include "graphics/model/DistanceMap.h"
#include "graphics/model/Mesh.h"
#include "graphics/model/Skeleton.h"
#include "tools/DmfWriter.h"
#include "tools/ThreeDsWriter.h"

namespace drevtest {

// Holds one reference of an asset and drops it at the end of the test.
template <typename T>
struct Held {
  T* p = nullptr;
  Held() = default;
  explicit Held(T* t) : p(t) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
  T& operator*() const { return *p; }
};

// Neighbours across edges 0-1, 1-2, 2-0 of a triangle list (0xFFFF for none), found by
// shared corner indices.
inline std::vector<uint16_t> EdgeNeighbours(const std::vector<uint16_t>& idx) {
  std::map<std::pair<uint16_t, uint16_t>, uint16_t> owner;
  const size_t faces = idx.size() / 3;
  for (size_t f = 0; f < faces; ++f)
    for (int e = 0; e < 3; ++e) owner[{idx[f * 3 + size_t(e)], idx[f * 3 + size_t(e + 1) % 3]}] = uint16_t(f);
  std::vector<uint16_t> adj(idx.size(), 0xFFFF);
  for (size_t f = 0; f < faces; ++f)
    for (int e = 0; e < 3; ++e) {
      auto it = owner.find({idx[f * 3 + size_t(e + 1) % 3], idx[f * 3 + size_t(e)]});
      if (it != owner.end()) adj[f * 3 + size_t(e)] = it->second;
    }
  return adj;
}

inline drevtools::DmfVertex Vert(float x, float y, float z, float nx = 0, float ny = 1, float nz = 0, float u = 0,
                                 float v = 0) {
  drevtools::DmfVertex d;
  d.position[0] = x, d.position[1] = y, d.position[2] = z;
  d.normal[0] = nx, d.normal[1] = ny, d.normal[2] = nz;
  d.uv[0] = u, d.uv[1] = v;
  return d;
}

// Two triangles of a unit quad sharing the diagonal.
inline drevtools::DmfSubMesh QuadPart(uint32_t id = 0, uint32_t parent = 0xFFFFFFFFu) {
  drevtools::DmfSubMesh s;
  s.id = id;
  s.parent = parent;
  s.vertices = {Vert(0, 0, 0, 0, 1, 0, 0, 0), Vert(0, 0, 1, 0, 1, 0, 0, 1), Vert(1, 0, 1, 0, 1, 0, 1, 1),
                Vert(1, 0, 0, 0, 1, 0, 1, 0)};
  s.indices = {0, 1, 2, 0, 2, 3};
  s.adjacency = EdgeNeighbours(s.indices);
  return s;
}

// A closed tetrahedron: four faces, every edge shared.
inline drevtools::DmfSubMesh Tetrahedron() {
  drevtools::DmfSubMesh s;
  s.vertices = {Vert(0, 0, 0), Vert(1, 0, 0), Vert(0, 1, 0), Vert(0, 0, 1)};
  s.indices = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
  s.adjacency = EdgeNeighbours(s.indices);
  return s;
}

// A float and a vector at a byte offset of a buffer's contents (0 past the end).
inline float FloatAt(const std::vector<uint8_t>& bytes, size_t offset) {
  float f = 0;
  if (offset + 4 <= bytes.size()) std::memcpy(&f, &bytes[offset], 4);
  return f;
}
inline DREV::Vector3 VecAt(const std::vector<uint8_t>& bytes, size_t offset) {
  return {FloatAt(bytes, offset), FloatAt(bytes, offset + 4), FloatAt(bytes, offset + 8)};
}

class ModelTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    Start();
    inWork = std::make_unique<InFolder>(work.Path());
    DREV::InitWorkingFolder();
    DREV::GraphicsDrev::Instance()->Stats.TriangleCount = 0;
    DREV::GraphicsDrev::Instance()->Stats.ShadowTriangleCount = 0;
  }
  void TearDown() override {
    inWork.reset();
    GraphicsTest::TearDown();
  }

  std::string Path(const std::string& name) const { return work.File(name); }
  std::string Save(const std::string& name, const drevtools::DmfWriter& w) const {
    EXPECT_TRUE(w.Save(Path(name)));
    return Path(name);
  }
  std::string Save(const std::string& name, const drevtools::ThreeDsChunk& main) const {
    EXPECT_TRUE(drevtools::ThreeDsWriter::Save(Path(name), main));
    return Path(name);
  }
  // A dmf mesh file of these sub-meshes.
  std::string SaveMesh(const std::string& name, uint32_t kind, const std::vector<drevtools::DmfSubMesh>& subs) const {
    const float min[3] = {-1, -1, -1}, max[3] = {1, 1, 1};
    drevtools::DmfWriter w;
    w.Mesh(1.5f, min, max, kind, subs);
    return Save(name, w);
  }
  DREV::Mesh* LoadMesh(const std::string& path) {
    DREV::Mesh* m = nullptr;
    DREV::DMLoader::LoadMesh(m, path);
    return m;
  }
  // The bytes of a device buffer.
  static std::vector<uint8_t> Contents(plat::VertexBuffer* vb) {
    std::vector<uint8_t> out;
    if (!vb) return out;
    const void* p = vb->Lock(0, 0, plat::LOCK_READONLY);
    if (!p) return out;
    out.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + vb->Length());
    vb->Unlock();
    return out;
  }
  static std::vector<uint16_t> Contents(plat::IndexBuffer* ib) {
    std::vector<uint16_t> out;
    if (!ib) return out;
    const void* p = ib->Lock(0, 0, plat::LOCK_READONLY);
    if (!p) return out;
    out.resize(ib->Length() / 2);
    std::memcpy(out.data(), p, out.size() * 2);
    ib->Unlock();
    return out;
  }
  // Whether the mesh is as a new one: nothing read, nothing on the device.
  static bool Empty(const DREV::Mesh& m) {
    return m.SubMeshes.empty() && !m.GetGeometry() && m.TotalFaces == 0 && m.TotalVertices == 0 && !m.GetSkeleton();
  }

  TempDir work;
  std::unique_ptr<InFolder> inWork;
};

}  // namespace drevtest
