#pragma once
// One part of a mesh: its vertices, faces, face adjacency, skin influences and, once built,
// its shadow-volume geometry. It is also the node of its mesh's part skeleton.
#include <cstdint>
#include <string>
#include <vector>

#include "DREV/math/Vector3.h"
#include "graphics/model/Bone.h"

namespace DREV {

class Mesh;

// A file vertex (32 bytes): position, texture coordinate, normal.
struct MeshVertex {
  Vector3 Position;
  float U = 0, V = 0;
  Vector3 Normal;
};

// One bone's share of a vertex (8 bytes in a file: weight, bone index, 3 pad bytes).
struct BoneInfluence {
  float Weight = 0;
  uint8_t BoneIndex = 0;
};

// A corner of the shadow volume: the normal of its face and the vertex it copies.
struct ShadowVertex {
  Vector3 Normal;
  uint16_t Source = 0;
};

class SubMesh : public Bone {
 public:
  // The device format has room for this many influences a vertex.
  static constexpr uint32_t kMaxInfluences = 4;

  // normalize((Q - P) x (R - Q)) of the face's corners in index order; zero when degenerate or
  // when the face is not present.
  Vector3 FaceNormal(uint32_t face) const;
  // One normal per face into FaceNormals.
  void ComputeFaceNormals();
  // Frees the seven lists; counts and offsets stay.
  void FreeArrays();
  // Whether the vertices and faces the counts promise are still held.
  bool HasArrays() const;
  // Whether the lists agree with the counts and each other: three indices and (when given)
  // three adjacency entries a face, indices below the vertex count, neighbours below the face
  // count, at most four influences a vertex. False with the reason otherwise.
  bool CheckGeometry(std::string* why) const;

  std::vector<MeshVertex> Vertices;
  std::vector<uint16_t> Indices;   // three a face, relative to this sub-mesh
  std::vector<int32_t> Adjacency;  // three a face, -1 for no neighbour
  std::vector<Vector3> FaceNormals;
  std::vector<BoneInfluence> Influences;  // InfluencesPerVertex a vertex, vertex-major
  std::vector<uint16_t> ShadowIndices;
  std::vector<ShadowVertex> ShadowVertices;
  uint32_t FaceCount = 0;
  uint32_t IndexCount = 0;
  uint32_t VertexCount = 0;
  uint32_t InfluencesPerVertex = 0;
  uint32_t ShadowFaceCount = 0;
  uint32_t ShadowVertexCount = 0;
  uint32_t Word1 = 0;  // stored from the file, unused
  uint32_t Word2 = 0;  // stored from the file, unused
  uint32_t BaseVertex = 0;
  uint32_t FirstFace = 0;
  uint32_t ShadowBaseVertex = 0;
  uint32_t ShadowFirstFace = 0;
  Mesh* Owner = nullptr;
};

}  // namespace DREV
