/*
 * Builds a mesh in memory and turns it into device buffers that are drawn by face attribute.
 * Create sizes zeroed arrays, the caller fills them, and the adjacency and normal steps read or
 * write those arrays, so they must run before Upload. Upload checks the indices, groups
 * neighbouring faces of equal attribute into ranges, copies the data and frees the arrays. From
 * then on DrawSubset works from the ranges and buffers alone.
 */
#include "graphics/render/GeometryMesh.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/gfx/MeshTools.h"

namespace DREV {

namespace {

constexpr unsigned kPositionOffset = 0;
constexpr unsigned kNormalOffset = 12;

}  // namespace

std::unique_ptr<GeometryMesh> GeometryMesh::Create(uint32_t faces, uint32_t vertices, int declIndex) {
  std::vector<plat::VertexElement> elements = plat::StandardDeclElements(declIndex);
  // The position must be the first element because CollectPositions reads it at offset 0 of each
  // vertex.
  if (faces == 0 || vertices == 0 || vertices > kMaxVertices || elements.empty() ||
      elements[0].usage != plat::DeclUsage::Position)
    return nullptr;
  // Three 16-bit indices a face must fit one buffer length.
  if (uint64_t(faces) * 3 * sizeof(uint16_t) > 0x7fffffffu) return nullptr;
  std::unique_ptr<GeometryMesh> g(new GeometryMesh());
  g->mFaces = faces;
  g->mVertices = vertices;
  g->mDeclIndex = declIndex;
  g->mStride = plat::VertexDecl(elements).Stride();
  g->mVertexData.assign(size_t(vertices) * g->mStride, 0);
  g->mIndexData.assign(size_t(faces) * 3, 0);
  g->mAttributes.assign(faces, 0);
  return g;
}

void GeometryMesh::CollectPositions(std::vector<std::array<float, 3>>& out) const {
  out.resize(mVertices);
  for (uint32_t v = 0; v < mVertices; ++v)
    std::memcpy(out[v].data(), &mVertexData[size_t(v) * mStride + kPositionOffset], sizeof(float) * 3);
}

bool GeometryMesh::GenerateAdjacency(float epsilon, std::vector<int32_t>& adjacency) const {
  if (IsUploaded()) return false;
  std::vector<plat::MeshPoint> positions;
  CollectPositions(positions);
  std::vector<uint32_t> indices(mIndexData.begin(), mIndexData.end());
  return plat::GenerateAdjacency(positions, indices, epsilon, &adjacency);
}

bool GeometryMesh::ComputeNormals(const std::vector<int32_t>* adjacency) {
  if (IsUploaded()) return false;
  std::vector<plat::VertexElement> elements = plat::StandardDeclElements(mDeclIndex);
  // The normal must directly follow the position's three floats, since the results are written at
  // byte 12 of each vertex. A format without it is refused before anything is written.
  if (elements.size() < 2 || elements[1].usage != plat::DeclUsage::Normal) return false;
  std::vector<plat::MeshPoint> positions, normals;
  CollectPositions(positions);
  std::vector<uint32_t> indices(mIndexData.begin(), mIndexData.end());
  if (!plat::ComputeVertexNormals(positions, indices, adjacency, &normals)) return false;
  for (uint32_t v = 0; v < mVertices; ++v)
    std::memcpy(&mVertexData[size_t(v) * mStride + kNormalOffset], normals[v].data(), sizeof(float) * 3);
  return true;
}

bool GeometryMesh::Upload(plat::GfxDevice* device) {
  if (!device || IsUploaded()) return false;
  // Checked before any buffer is made. With 4 vertices, an index of 3 passes and 4 makes the
  // upload fail.
  for (uint16_t i : mIndexData)
    if (i >= mVertices) return false;
  // Runs of faces sharing an attribute, with the vertex span each reaches.
  std::vector<Range> ranges;
  // Only neighbouring faces are merged, as face order is kept: attributes 0, 0, 1, 0 give three
  // ranges, two of them for attribute 0.
  for (uint32_t f = 0; f < mFaces; ++f) {
    const uint16_t* tri = &mIndexData[size_t(f) * 3];
    uint32_t lo = std::min({tri[0], tri[1], tri[2]});
    uint32_t hi = std::max({tri[0], tri[1], tri[2]});
    if (ranges.empty() || ranges.back().attribute != mAttributes[f]) {
      ranges.push_back({mAttributes[f], f, 0, lo, hi - lo + 1});
    } else {
      Range& r = ranges.back();
      // The old last vertex is worked out before minVertex changes, because vertexCount is
      // relative to it. A range over vertices 2 to 4 (count 3) joined by a face reaching 1 to 6
      // gives end 6, minVertex 1 and count 6.
      uint32_t end = std::max(r.minVertex + r.vertexCount - 1, hi);
      r.minVertex = std::min(r.minVertex, lo);
      r.vertexCount = end - r.minVertex + 1;
    }
    ++ranges.back().faceCount;
  }
  auto vb = device->CreateVertexBuffer(unsigned(mVertexData.size()), plat::USAGE_WRITEONLY, plat::GfxPool::Managed);
  auto ib = device->CreateIndexBuffer(unsigned(mIndexData.size() * sizeof(uint16_t)), plat::USAGE_WRITEONLY,
                                      plat::GfxFormat::Index16, plat::GfxPool::Managed);
  auto decl = device->CreateVertexDeclaration(plat::StandardDeclElements(mDeclIndex));
  if (!vb || !ib || !decl) return false;
  void* v = vb->Lock(0, 0, plat::LOCK_NONE);
  if (!v) return false;
  std::memcpy(v, mVertexData.data(), mVertexData.size());
  vb->Unlock();
  void* i = ib->Lock(0, 0, plat::LOCK_NONE);
  if (!i) return false;
  std::memcpy(i, mIndexData.data(), mIndexData.size() * sizeof(uint16_t));
  ib->Unlock();
  // Members change only after both copies have succeeded. An earlier return leaves the mesh not
  // uploaded, with its memory arrays intact.
  mVertexBuffer = std::move(vb);
  mIndexBuffer = std::move(ib);
  mDecl = std::move(decl);
  mRanges = std::move(ranges);
  // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
  // capacity.
  std::vector<uint8_t>().swap(mVertexData);
  std::vector<uint16_t>().swap(mIndexData);
  std::vector<uint32_t>().swap(mAttributes);
  return true;
}

bool GeometryMesh::DrawSubset(plat::GfxDevice& device, uint32_t attribute) const {
  if (!IsUploaded()) return false;
  device.SetStreamSource(mVertexBuffer.get(), 0, mStride);
  device.SetIndices(mIndexBuffer.get());
  device.SetVertexDeclaration(mDecl.get());
  bool drawn = false;
  for (const Range& r : mRanges) {
    if (r.attribute != attribute) continue;
    // The start is counted in indices, so a range beginning at face 5 starts at index 15. The |=
    // keeps an earlier success when a later range fails.
    drawn |= device.DrawIndexedPrimitive(plat::PrimitiveType::TriangleList, 0, r.minVertex, r.vertexCount,
                                         r.firstFace * 3, r.faceCount);
  }
  return drawn;
}

}  // namespace DREV
