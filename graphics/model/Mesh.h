#pragma once
// Triangle geometry shared by file name through the "Meshes" manager: sub-meshes read from a
// dmf or 3DS file, built into one drawable geometry with one attribute per sub-mesh, and on
// request a shadow-volume geometry. Static meshes keep their file normals (3DS ones get
// computed normals); rigid-part meshes make a skeleton of their own sub-meshes; skinned meshes
// take a skeleton by name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DREV/asset/Asset.h"
#include "DREV/asset/AssetManager.h"
#include "DREV/math/Vector3.h"
#include "graphics/model/SubMesh.h"
#include "graphics/render/GeometryMesh.h"
#include "platform/gfx/GfxDevice.h"

namespace DREV {

class Skeleton;

class Mesh : public Asset {
 public:
  static constexpr uint32_t kStaticStride = 56;
  static constexpr uint32_t kSkinnedStride = 52;
  static constexpr uint32_t kShadowStride = 24;
  static constexpr uint32_t kSkinnedShadowStride = 44;
  static constexpr uint32_t kStaticDecl = 0;
  static constexpr uint32_t kSkinnedDecl = 1;
  static constexpr uint32_t kShadowDecl = 2;
  static constexpr uint32_t kSkinnedShadowDecl = 7;
  // Vertices (and shadow corners) one mesh may hold: indices are 16-bit.
  static constexpr uint32_t kMaxVertices = GeometryMesh::kMaxVertices;

  Mesh() = default;
  // A name whose extension (after the last dot) is "dmf" or "DMF" reads as a dmf file, any
  // other as a 3DS file. The name is opened as given.
  bool Load(std::string fileName);
  Mesh* AddRef() {
    Asset::AddRef();
    return this;
  }

  // Appends an empty sub-mesh and returns it.
  SubMesh* AddSubMesh();
  // Offsets, one geometry of every sub-mesh (faces carry their sub-mesh's index as attribute),
  // the mesh adjacency, the device vertices; normals when the file gave none; the part
  // skeleton of a rigid-part mesh. False, with nothing on the device, when a sub-mesh's lists
  // do not agree with its counts, there are no faces, the vertices exceed kMaxVertices or the
  // device refuses.
  bool Build();
  // Takes the named skeleton from the manager (loaded by the dmf loader when missing) in place
  // of the current one. A skeleton with fewer bones than the influences name is refused
  // (logged) and leaves none.
  bool SetSkeleton(AssetManager<Skeleton>& skeletons, const std::string& fileName);
  // The skeleton of the sub-meshes themselves; false (logged) unless the ids are 0..n-1 once
  // each and every parent is -1 or one of them.
  bool BuildPartSkeleton();
  // Whether the sub-mesh ids and parents can form a part skeleton; the reason when not.
  bool CheckPartIds(std::string* why) const;
  // The shadow volume of every sub-mesh and its geometry, once; later calls do nothing.
  void BuildShadowVolume();
  // The shadow geometry from the sub-meshes' shadow lists.
  bool BuildShadowMesh();

  void Bind(plat::GfxDevice& device) const;
  void BindShadow(plat::GfxDevice& device) const;
  // Every sub-mesh in order with the mesh's own binding.
  void DrawAll(plat::GfxDevice& device) const;
  // One sub-mesh, counted in the drawn-triangle statistic; false when nothing was drawn.
  bool DrawSubMesh(plat::GfxDevice& device, uint32_t index) const;
  // One sub-mesh's shadow faces, counted in the shadow-triangle statistic.
  bool DrawShadowSubMesh(plat::GfxDevice& device, uint32_t index) const;

  // Back to the state of a new mesh (a file that could not be read).
  void Clear();
  // The drawable geometry and the shadow geometry; null until built.
  GeometryMesh* GetGeometry() const { return mGeometry.get(); }
  GeometryMesh* GetShadowGeometry() const { return mShadowGeometry.get(); }
  plat::VertexBuffer* GetVertexBuffer() const { return mVertexBuffer; }
  plat::IndexBuffer* GetIndexBuffer() const { return mIndexBuffer; }
  plat::VertexBuffer* GetShadowVertexBuffer() const { return mShadowVertexBuffer; }
  plat::IndexBuffer* GetShadowIndexBuffer() const { return mShadowIndexBuffer; }
  Skeleton* GetSkeleton() const { return MeshSkeleton; }

  float Radius = 0;
  Vector3 BoxMax;
  Vector3 BoxMin;
  std::vector<std::unique_ptr<SubMesh>> SubMeshes;
  std::vector<Bone> ExtraNodes;
  bool ShadowBuilt = false;
  bool NormalsGiven = false;
  bool Skinned = false;
  bool RigidParts = false;
  Skeleton* MeshSkeleton = nullptr;  // one counted reference
  std::string FileName;
  std::vector<int32_t> Adjacency;
  uint32_t TotalVertices = 0;
  uint32_t TotalFaces = 0;
  uint32_t DeclIndex = kStaticDecl;
  uint32_t VertexStride = kStaticStride;
  uint32_t ShadowDeclIndex = kShadowDecl;
  uint32_t ShadowVertexStride = kShadowStride;
  // The largest bone index an influence names; -1 when none does.
  int MaxBoneIndex = -1;

 protected:
  ~Mesh() override;

 private:
  void DropSkeleton();
  void SetDeclaration(plat::GfxDevice& device, uint32_t index, const GeometryMesh& geometry) const;
  void WriteVertices(GeometryMesh& g) const;

  std::unique_ptr<GeometryMesh> mGeometry;
  std::unique_ptr<GeometryMesh> mShadowGeometry;
  plat::VertexBuffer* mVertexBuffer = nullptr;
  plat::IndexBuffer* mIndexBuffer = nullptr;
  plat::VertexBuffer* mShadowVertexBuffer = nullptr;
  plat::IndexBuffer* mShadowIndexBuffer = nullptr;
};

}  // namespace DREV
