/*
 * Derives face normals for one part of a mesh, frees its lists and checks them against the stored
 * counts. The counts outlive the lists, so HasArrays tells whether the data is still held.
 * ThreeDSReader runs CheckGeometry on the parts it has read before it builds the mesh.
 */
#include "graphics/model/SubMesh.h"

namespace DREV {

Vector3 SubMesh::FaceNormal(uint32_t face) const {
  // Widening before the multiplication keeps a large face number from wrapping. With 6 indices,
  // face 1 needs index 5 and passes, while face 2 needs index 8 and gives zero.
  if (size_t(face) * 3 + 2 >= Indices.size()) return {};
  const uint16_t* tri = &Indices[size_t(face) * 3];
  if (tri[0] >= Vertices.size() || tri[1] >= Vertices.size() || tri[2] >= Vertices.size()) return {};
  const Vector3& p = Vertices[tri[0]].Position;
  const Vector3& q = Vertices[tri[1]].Position;
  const Vector3& r = Vertices[tri[2]].Position;
  // Corners (0,0,0), (1,0,0), (0,1,0) give edges (1,0,0) and (-1,1,0), whose cross product is
  // (0,0,1). Swapping two corners flips the sign.
  Vector3 n = Cross(q - p, r - q);
  n.Normalize();
  return n;
}

void SubMesh::ComputeFaceNormals() {
  FaceNormals.resize(FaceCount);
  for (uint32_t f = 0; f < FaceCount; ++f) FaceNormals[f] = FaceNormal(f);
}

void SubMesh::FreeArrays() {
  // Swapping with an empty temporary lets go of the memory; clear() would keep the capacity.
  std::vector<MeshVertex>().swap(Vertices);
  std::vector<uint16_t>().swap(Indices);
  std::vector<int32_t>().swap(Adjacency);
  std::vector<Vector3>().swap(FaceNormals);
  std::vector<BoneInfluence>().swap(Influences);
  std::vector<uint16_t>().swap(ShadowIndices);
  std::vector<ShadowVertex>().swap(ShadowVertices);
}

bool SubMesh::HasArrays() const {
  return Vertices.size() == VertexCount && Indices.size() == size_t(FaceCount) * 3 &&
         Influences.size() == size_t(VertexCount) * InfluencesPerVertex;
}

bool SubMesh::CheckGeometry(std::string* why) const {
  auto fail = [why](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  const std::string part = "sub-mesh " + std::to_string(ID) + ": ";
  if (Vertices.size() != VertexCount)
    return fail(part + std::to_string(Vertices.size()) + " vertices for a count of " + std::to_string(VertexCount));
  if (Indices.size() != size_t(FaceCount) * 3)
    return fail(part + std::to_string(Indices.size()) + " indices for " + std::to_string(FaceCount) + " faces");
  // VertexCount is known to equal Vertices.size() by now, so an index that passes can be used on
  // Vertices.
  for (uint16_t i : Indices)
    if (i >= VertexCount)
      return fail(part + "index " + std::to_string(i) + " past its " + std::to_string(VertexCount) + " vertices");
  if (!Adjacency.empty()) {
    if (Adjacency.size() != size_t(FaceCount) * 3)
      return fail(part + std::to_string(Adjacency.size()) + " adjacency entries for " + std::to_string(FaceCount) +
                  " faces");
    for (int32_t a : Adjacency)
      if (a < -1 || (a >= 0 && uint32_t(a) >= FaceCount))
        return fail(part + "neighbour " + std::to_string(a) + " past its " + std::to_string(FaceCount) + " faces");
  }
  if (InfluencesPerVertex > kMaxInfluences)
    return fail(part + std::to_string(InfluencesPerVertex) + " influences a vertex (at most 4)");
  if (Influences.size() != size_t(VertexCount) * InfluencesPerVertex)
    return fail(part + std::to_string(Influences.size()) + " influences for " + std::to_string(VertexCount) +
                " vertices");
  return true;
}

}  // namespace DREV
