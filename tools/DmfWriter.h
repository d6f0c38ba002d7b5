#pragma once
// Writes dmf model files for our generators and tests: the same chunks, in the same order and
// byte layout, as the engine's dmf loader reads. Header-only so that tools and tests share it.
// The raw chunk calls also make deliberately broken files for the tests of the loader.
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace drevtools {

struct DmfVertex {
  float position[3] = {0, 0, 0};
  float uv[2] = {0, 0};
  float normal[3] = {0, 0, 0};
};

struct DmfInfluence {
  float weight = 0;
  uint8_t bone = 0;
};

struct DmfSubMesh {
  uint32_t id = 0;
  uint32_t parent = 0xFFFFFFFFu;
  uint32_t word1 = 0;
  std::vector<uint16_t> indices;    // three a face
  std::vector<uint16_t> adjacency;  // three a face, 0xFFFF for none
  std::vector<DmfVertex> vertices;
  uint32_t influencesPerVertex = 0;  // chunk 10 is written when influences is not empty
  std::vector<DmfInfluence> influences;
  bool hasWord2 = false;  // chunk 170
  uint32_t word2 = 0;
};

struct DmfNode {
  uint32_t id = 0, parent = 0xFFFFFFFFu, flags = 0;
};

struct DmfKey {
  float time = 0;
  float position[3] = {0, 0, 0};
  float rotation[4] = {1, 0, 0, 0};  // w, x, y, z
  float scale[3] = {1, 1, 1};
};

struct DmfAnimation {
  std::string name;
  float length = 1;
  std::vector<std::vector<DmfKey>> paths;
};

struct DmfBone {
  uint32_t parent = 0xFFFFFFFFu;
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct DmfNamedBone {
  std::string name;
  uint32_t parent = 0xFFFFFFFFu;
};

// Mesh kinds of the mesh-info chunk.
constexpr uint32_t kDmfStatic = 0, kDmfRigidParts = 1, kDmfSkinned = 2;

class DmfWriter {
 public:
  // --- field encoders ---
  static std::string U32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[size_t(i)] = char((v >> (8 * i)) & 0xFF);
    return s;
  }
  static std::string U16(uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
  static std::string F32(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return U32(bits);
  }
  static std::string Str(const std::string& s) { return s + std::string(1, '\0'); }

  // A chunk whose Size is its payload's length.
  void Chunk(uint32_t mark, const std::string& payload) { Chunk(mark, uint32_t(payload.size()), payload); }
  // A chunk with any Size (for broken files).
  void Chunk(uint32_t mark, uint32_t size, const std::string& payload) { mBytes += U32(mark) + U32(size) + payload; }
  // Bytes as they are.
  void Raw(const std::string& bytes) { mBytes += bytes; }

  // --- content ---
  // The file header; its two words are a format version (1) and 0, which no loader reads.
  void Header() { Chunk(1, U32(1) + U32(0)); }
  void Bounds(float radius, const float min[3], const float max[3]) {
    std::string p = F32(radius);
    for (int i = 0; i < 3; ++i) p += F32(min[i]);
    for (int i = 0; i < 3; ++i) p += F32(max[i]);
    Chunk(11, p);
  }
  void MeshInfo(uint32_t subMeshCount, uint32_t kind) { Chunk(2, U32(subMeshCount) + U32(kind)); }
  // Chunks 3, 4, 5, 6 and, when present, 10 (its first word, which no loader reads, is 0) and 170.
  void SubMesh(const DmfSubMesh& s) {
    Chunk(3, U32(s.id) + U32(s.parent) + U32(s.word1) + U32(uint32_t(s.indices.size() / 3)));
    std::string p = U32(uint32_t(s.indices.size()));
    for (uint16_t i : s.indices) p += U16(i);
    Chunk(4, p);
    p = U32(uint32_t(s.adjacency.size()));
    for (uint16_t a : s.adjacency) p += U16(a);
    Chunk(5, p);
    p = U32(uint32_t(s.vertices.size()));
    for (const DmfVertex& v : s.vertices) {
      for (float f : v.position) p += F32(f);
      for (float f : v.uv) p += F32(f);
      for (float f : v.normal) p += F32(f);
    }
    Chunk(6, p);
    if (!s.influences.empty()) {
      p = U32(0) + U32(s.influencesPerVertex);
      for (const DmfInfluence& inf : s.influences) p += F32(inf.weight) + std::string{char(inf.bone), 0, 0, 0};
      Chunk(10, p);
    }
    if (s.hasWord2) Chunk(170, U32(s.word2));
  }
  // A whole mesh: header, bounds, info, the sub-meshes and, when given, the nodes chunk.
  void Mesh(float radius, const float min[3], const float max[3], uint32_t kind, const std::vector<DmfSubMesh>& subs,
            const std::vector<DmfNode>& nodes = {}) {
    Header();
    Bounds(radius, min, max);
    MeshInfo(uint32_t(subs.size()), kind);
    for (const DmfSubMesh& s : subs) SubMesh(s);
    if (!nodes.empty()) Nodes(nodes);
  }
  void Nodes(const std::vector<DmfNode>& nodes) {
    std::string p = U32(uint32_t(nodes.size()));
    for (const DmfNode& n : nodes) p += U32(n.id) + U32(n.parent) + U32(n.flags);
    Chunk(13, p);
  }
  void Skeleton(const std::vector<DmfBone>& bones) {
    std::string p = U32(uint32_t(bones.size()));
    for (const DmfBone& b : bones) {
      p += U32(b.parent);
      for (float f : b.matrix) p += F32(f);
    }
    Chunk(9, p);
  }
  void NamedSkeleton(const std::vector<DmfNamedBone>& bones) {
    std::string p = U32(uint32_t(bones.size()));
    for (const DmfNamedBone& b : bones) p += Str(b.name) + U32(b.parent);
    Chunk(16, p);
  }
  // Chunk 7 and one chunk 8 an animation; the ignored word of each is 0.
  void Animations(const std::vector<DmfAnimation>& animations) {
    Chunk(7, U32(uint32_t(animations.size())));
    for (const DmfAnimation& a : animations) {
      std::string p = Str(a.name) + F32(a.length) + U32(0) + U32(uint32_t(a.paths.size()));
      for (const std::vector<DmfKey>& path : a.paths) {
        p += U32(uint32_t(path.size()));
        for (const DmfKey& k : path) {
          p += F32(k.time);
          for (float f : k.position) p += F32(f);
          for (float f : k.rotation) p += F32(f);
          for (float f : k.scale) p += F32(f);
        }
      }
      Chunk(8, p);
    }
  }
  void Points(const std::vector<std::array<float, 3>>& points) {
    std::string p = U32(uint32_t(points.size()));
    for (const auto& pt : points)
      for (float f : pt) p += F32(f);
    Chunk(160, p);
  }

  const std::string& Bytes() const { return mBytes; }
  bool Save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(mBytes.data(), std::streamsize(mBytes.size()));
    return bool(out);
  }

 private:
  std::string mBytes;
};

}  // namespace drevtools
