#pragma once
// The drawable form of a mesh: one vertex buffer in one of the engine's vertex formats, one
// 16-bit index buffer and an attribute per face, drawn a subset (attribute) at a time. It is
// filled in memory, then uploaded once into managed-pool buffers, which survive a device reset.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/VertexDecl.h"

namespace DREV {

class GeometryMesh {
 public:
  // 16-bit indices reach this many vertices.
  static constexpr uint32_t kMaxVertices = 65536;

  // Room for faces and vertices of the engine vertex format declIndex; null when either count
  // is 0, the vertices exceed kMaxVertices or the format has no position.
  static std::unique_ptr<GeometryMesh> Create(uint32_t faces, uint32_t vertices, int declIndex);

  uint32_t GetFaceCount() const { return mFaces; }
  uint32_t GetVertexCount() const { return mVertices; }
  uint32_t GetStride() const { return mStride; }
  int GetDeclIndex() const { return mDeclIndex; }
  // The memory copies, written before Upload (empty after it).
  uint8_t* Vertices() { return mVertexData.data(); }
  uint16_t* Indices() { return mIndexData.data(); }
  uint32_t* Attributes() { return mAttributes.data(); }
  const std::vector<uint8_t>& VertexData() const { return mVertexData; }
  const std::vector<uint16_t>& IndexData() const { return mIndexData; }

  // Face adjacency of the memory copy, positions within epsilon welded; false after Upload.
  bool GenerateAdjacency(float epsilon, std::vector<int32_t>& adjacency) const;
  // Smooth vertex normals (offset 12) from the positions, joined across the given adjacency.
  bool ComputeNormals(const std::vector<int32_t>* adjacency);

  // Copies everything into the device's managed pool and frees the memory copies. False, with
  // nothing on the device, when the device is null or refuses the buffers, or an index lies
  // past the vertices.
  bool Upload(plat::GfxDevice* device);
  bool IsUploaded() const { return mVertexBuffer != nullptr; }
  plat::VertexBuffer* GetVertexBuffer() const { return mVertexBuffer.get(); }
  plat::IndexBuffer* GetIndexBuffer() const { return mIndexBuffer.get(); }
  const plat::VertexDecl* GetDeclaration() const { return mDecl.get(); }

  // Binds the buffers and layout and draws every face of one attribute; false when nothing
  // was drawn.
  bool DrawSubset(plat::GfxDevice& device, uint32_t attribute) const;

 private:
  // A run of faces of one attribute and the vertices its indices reach.
  struct Range {
    uint32_t attribute, firstFace, faceCount, minVertex, vertexCount;
  };
  GeometryMesh() = default;
  void CollectPositions(std::vector<std::array<float, 3>>& out) const;

  uint32_t mFaces = 0, mVertices = 0, mStride = 0;
  int mDeclIndex = 0;
  std::vector<uint8_t> mVertexData;
  std::vector<uint16_t> mIndexData;
  std::vector<uint32_t> mAttributes;
  std::vector<Range> mRanges;
  std::unique_ptr<plat::VertexBuffer> mVertexBuffer;
  std::unique_ptr<plat::IndexBuffer> mIndexBuffer;
  std::unique_ptr<plat::VertexDecl> mDecl;
};

}  // namespace DREV
