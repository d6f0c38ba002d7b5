/*
 * Joins the parts of a model into one vertex and one index buffer, and does the same for its
 * shadow volume. A loader fills SubMeshes, then Build gives each part its range in the shared
 * buffers and uploads them; the draw methods later use those ranges to pick out single parts.
 * Build also finds the highest bone number in use, which SetSkeleton needs, so it has to run
 * first. The shadow volume is made from the parts' own arrays and must be built before these are
 * freed.
 */
#include "graphics/model/Mesh.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "DREV/base/Assert.h"
#include "DREV/base/Files.h"
#include "DREV/console/Console.h"
#include "graphics/model/DMLoader.h"
#include "graphics/model/ShadowVolumeData.h"
#include "graphics/model/Skeleton.h"
#include "graphics/model/ThreeDSReader.h"
#include "graphics/render/RenderContext.h"

namespace DREV {

namespace {

// Where the assertion report places a geometry the device would not make.
constexpr int kMeshBuffersLine = 291;
constexpr int kShadowBuffersLine = 164;
constexpr float kWeldEpsilon = 0.01f;
// Byte offsets of the device vertex layouts.
constexpr size_t kPositionAt = 0, kNormalAt = 12, kTexCoordAt = 24;
// Weights follow the texture coordinate at 24 + 8 = 32 and take four floats, so the indices begin
// at 32 + 16 = 48.
constexpr size_t kSkinWeightsAt = 32, kSkinIndicesAt = 48;
// Shadow vertices have no texture coordinate, so the weights follow the normal directly at 12 + 12
// = 24, and the indices come 16 bytes later.
constexpr size_t kShadowWeightsAt = 24, kShadowIndicesAt = 40;
constexpr size_t kVectorBytes = 12, kTexCoordBytes = 8;

void ReportNoBuffers(int line) {
  if (ReportAssert("SUCCEEDED(HR)", "Mesh.cpp", line, "Failed to Create Mesh Vertex Buffers")) DebugBreak();
}

void LogMeshError(const std::string& name, const std::string& why) {
  Console::Instance().Log("Mesh " + name + ": " + why, LOG_ERROR);
}

// Null when no render context is current; the builders pass that on to Upload as it is.
plat::GfxDevice* DrevDevice() {
  RenderContext* g = RenderContext::Current();
  return g ? g->GetDevice() : nullptr;
}

void Put(uint8_t* at, const void* from, size_t bytes) { std::memcpy(at, from, bytes); }

// Influences lie in runs, one run per vertex: with 2 per vertex, vertex 5 owns entries 10 and 11.
// Slots without an influence are written as weight 0 on bone 0, and those past the fourth are left
// out, as the layout has room for four.
void PutWeights(uint8_t* weights, uint8_t* indices, const SubMesh& sub, uint32_t v) {
  float w[4] = {0, 0, 0, 0};
  uint8_t b[4] = {0, 0, 0, 0};
  for (uint32_t j = 0; j < sub.InfluencesPerVertex && j < 4; ++j) {
    const BoneInfluence& inf = sub.Influences[size_t(v) * sub.InfluencesPerVertex + j];
    w[j] = inf.Weight;
    b[j] = inf.BoneIndex;
  }
  Put(weights, w, sizeof w);
  Put(indices, b, sizeof b);
}

}  // namespace

// The skeleton goes first, since one made by BuildPartSkeleton points into SubMeshes, which are
// destroyed after this body.
Mesh::~Mesh() {
  DropSkeleton();
  mGeometry.reset();
  mShadowGeometry.reset();
}

void Mesh::DropSkeleton() {
  if (MeshSkeleton) MeshSkeleton->Release();
  MeshSkeleton = nullptr;
}

bool Mesh::Load(std::string fileName) {
  const std::string ext = GetExtension(fileName);
  // The loaders take a reference to a pointer and make a new mesh only when it is null; passing
  // this object makes them fill it.
  Mesh* self = this;
  if (ext == "dmf" || ext == "DMF") return DMLoader::LoadMesh(self, fileName);
  return ThreeDSReader::Load(self, fileName);
}

// The pointer stays valid as more parts are added, because the list moves only its owning
// pointers; Clear ends it.
SubMesh* Mesh::AddSubMesh() {
  SubMeshes.push_back(std::make_unique<SubMesh>());
  return SubMeshes.back().get();
}

// Returns the mesh to its unbuilt state, after which Build, which refuses to run while geometry
// exists, can run again. The buffer pointers are borrowed from the geometry and must be nulled
// along with it.
void Mesh::Clear() {
  DropSkeleton();
  mGeometry.reset();
  mShadowGeometry.reset();
  mVertexBuffer = mShadowVertexBuffer = nullptr;
  mIndexBuffer = mShadowIndexBuffer = nullptr;
  Radius = 0;
  BoxMax = BoxMin = Vector3{};
  SubMeshes.clear();
  ExtraNodes.clear();
  ShadowBuilt = NormalsGiven = Skinned = RigidParts = false;
  Adjacency.clear();
  TotalVertices = TotalFaces = 0;
  DeclIndex = kStaticDecl;
  VertexStride = kStaticStride;
  ShadowDeclIndex = kShadowDecl;
  ShadowVertexStride = kShadowStride;
  MaxBoneIndex = -1;
}

// Writes the parts back to back in list order, the same order in which Build handed out
// BaseVertex. The stride must already match the layout g was created with.
void Mesh::WriteVertices(GeometryMesh& g) const {
  uint8_t* out = g.Vertices();
  for (const auto& sub : SubMeshes) {
    for (uint32_t v = 0; v < sub->VertexCount; ++v, out += VertexStride) {
      const MeshVertex& mv = sub->Vertices[v];
      const float uv[2] = {mv.U, mv.V};
      Put(out + kPositionAt, &mv.Position, kVectorBytes);
      Put(out + kNormalAt, &mv.Normal, kVectorBytes);
      Put(out + kTexCoordAt, uv, kTexCoordBytes);
      // Tangent and binormal of static vertices stay zero: no loader gives them.
      if (Skinned) PutWeights(out + kSkinWeightsAt, out + kSkinIndicesAt, *sub, v);
    }
  }
}

// The new geometry is stored only after a successful upload, so until then the draw methods do
// nothing.
bool Mesh::Build() {
  if (mGeometry) return false;
  uint64_t vertexSum = 0, faceSum = 0;
  for (auto& sub : SubMeshes) {
    std::string why;
    if (!sub->CheckGeometry(&why)) {
      LogMeshError(FileName, why);
      return false;
    }
    sub->Owner = this;
    // Parts of 100 and 50 vertices get bases 0 and 100. The sums are 64 bits wide so that they
    // can't wrap before the limit below is tested.
    sub->BaseVertex = uint32_t(std::min<uint64_t>(vertexSum, UINT32_MAX));
    sub->FirstFace = uint32_t(std::min<uint64_t>(faceSum, UINT32_MAX));
    vertexSum += sub->VertexCount;
    faceSum += sub->FaceCount;
  }
  if (vertexSum > kMaxVertices) {
    LogMeshError(FileName, std::to_string(vertexSum) + " vertices (at most 65536)");
    return false;
  }
  // A file without faces is nothing to draw, not a device that refused its buffers.
  if (vertexSum == 0 || faceSum == 0) {
    LogMeshError(FileName, "no faces to draw");
    return false;
  }
  TotalVertices = uint32_t(vertexSum);
  TotalFaces = uint32_t(faceSum);
  DeclIndex = Skinned ? kSkinnedDecl : kStaticDecl;
  VertexStride = Skinned ? kSkinnedStride : kStaticStride;
  std::unique_ptr<GeometryMesh> g = GeometryMesh::Create(TotalFaces, TotalVertices, int(DeclIndex));
  if (!g) {
    ReportNoBuffers(kMeshBuffersLine);
    return false;
  }
  Adjacency.assign(size_t(TotalFaces) * 3, -1);
  uint16_t* indices = g->Indices();
  uint32_t* attributes = g->Attributes();
  MaxBoneIndex = -1;
  for (uint32_t k = 0; k < SubMeshes.size(); ++k) {
    const SubMesh& sub = *SubMeshes[k];
    const bool adjacent = !sub.Adjacency.empty();
    for (uint32_t f = 0; f < sub.FaceCount; ++f) {
      const size_t at = size_t(sub.FirstFace + f) * 3;
      for (int c = 0; c < 3; ++c) {
        const size_t i = size_t(f) * 3 + size_t(c);
        // Part indices count from the part's own first vertex: index 7 in a part with base 100
        // becomes 107. The vertex limit keeps the highest result at 65535, which just fits 16
        // bits.
        indices[at + size_t(c)] = uint16_t(sub.Indices[i] + sub.BaseVertex);
        const int32_t n = adjacent ? sub.Adjacency[i] : -1;
        // Neighbours are face numbers within the part and move by its first face: neighbour 2
        // becomes 42 when the part starts at face 40. The mark -1 for an open edge must not be
        // shifted.
        Adjacency[at + size_t(c)] = n == -1 ? -1 : n + int32_t(sub.FirstFace);
      }
      // Tags each face with the position of its part in SubMeshes.
      attributes[sub.FirstFace + f] = k;
    }
    for (const BoneInfluence& inf : sub.Influences) MaxBoneIndex = std::max(MaxBoneIndex, int(inf.BoneIndex));
  }
  WriteVertices(*g);
  // Has to come after WriteVertices, as normals are worked out from the positions in g, and before
  // the upload, so that they reach the device. The adjacency gathered above is replaced here.
  if (!NormalsGiven) {
    g->GenerateAdjacency(kWeldEpsilon, Adjacency);
    g->ComputeNormals(&Adjacency);
  }
  if (!g->Upload(DrevDevice())) {
    ReportNoBuffers(kMeshBuffersLine);
    return false;
  }
  mGeometry = std::move(g);
  mVertexBuffer = mGeometry->GetVertexBuffer();
  mIndexBuffer = mGeometry->GetIndexBuffer();
  // The geometry is already kept at this point, so false from here means that the part ids were
  // refused, not that buffers are missing.
  if (RigidParts && !Skinned) return BuildPartSkeleton();
  return true;
}

// With n parts, ids that are all in 0..n-1 and never repeat must fill each place once, so the bone
// table gets no holes. For three parts 2, 0, 1 passes, while 0, 1, 1 fails at the second 1.
bool Mesh::CheckPartIds(std::string* why) const {
  const size_t n = SubMeshes.size();
  std::vector<bool> seen(n, false);
  for (const auto& sub : SubMeshes) {
    if (sub->ID < 0 || size_t(sub->ID) >= n || seen[size_t(sub->ID)]) {
      if (why) *why = "part id " + std::to_string(sub->ID) + " is not one of 0.." + std::to_string(n - 1) + " once";
      return false;
    }
    seen[size_t(sub->ID)] = true;
  }
  // A parent of -1 marks a root; other values must name an existing part.
  for (const auto& sub : SubMeshes) {
    if (sub->ParentIndex != -1 && (sub->ParentIndex < 0 || size_t(sub->ParentIndex) >= n)) {
      if (why) *why = "part " + std::to_string(sub->ID) + " has parent " + std::to_string(sub->ParentIndex);
      return false;
    }
  }
  return true;
}

bool Mesh::BuildPartSkeleton() {
  std::string why;
  if (!CheckPartIds(&why)) {
    LogMeshError(FileName, why);
    return false;
  }
  DropSkeleton();
  MeshSkeleton = new Skeleton();
  MeshSkeleton->BoneCount = uint32_t(SubMeshes.size());
  MeshSkeleton->BoneTable.assign(SubMeshes.size(), nullptr);
  // Parts are placed by id, not by list order, and the table points at the parts themselves, so
  // the skeleton must not be used once SubMeshes is cleared. LinkBones needs the table filled.
  for (auto& sub : SubMeshes) MeshSkeleton->BoneTable[size_t(sub->ID)] = sub.get();
  MeshSkeleton->LinkBones();
  return true;
}

bool Mesh::SetSkeleton(AssetManager<Skeleton>& skeletons, const std::string& fileName) {
  DropSkeleton();
  MeshSkeleton = skeletons.Get(fileName, DMLoader::CreateSkeleton);
  // Bone numbers start at 0, so a skeleton of 40 bones serves influences up to 39 and is dropped
  // if they name bone 40. A mesh without influences has -1 here and takes any skeleton.
  if (MeshSkeleton && MaxBoneIndex >= 0 && uint32_t(MaxBoneIndex) >= MeshSkeleton->BoneCount) {
    LogMeshError(FileName, "skeleton " + fileName + " has " + std::to_string(MeshSkeleton->BoneCount) +
                               " bones, the influences name bone " + std::to_string(MaxBoneIndex));
    DropSkeleton();
  }
  return MeshSkeleton != nullptr;
}

void Mesh::BuildShadowVolume() {
  if (ShadowBuilt) return;
  // Set before the checks, so a mesh that fails them is logged once and not tried again until
  // Clear.
  ShadowBuilt = true;
  uint64_t corners = 0;
  for (const auto& sub : SubMeshes) {
    // Counts three shadow vertices for each face, which allows 21845 faces (65535 vertices); one
    // more face gives 65538 and is refused.
    corners += uint64_t(sub->FaceCount) * 3;
    if (!sub->HasArrays()) {
      LogMeshError(FileName, "no shadow volume: the geometry was already freed");
      return;
    }
  }
  if (corners > kMaxVertices) {
    LogMeshError(FileName, "no shadow volume: " + std::to_string(corners) + " shadow vertices (at most 65536)");
    return;
  }
  ShadowVolumeData data;
  for (auto& sub : SubMeshes) data.Build(*sub);
  BuildShadowMesh();
}

bool Mesh::BuildShadowMesh() {
  if (mShadowGeometry) return false;
  uint64_t vertexSum = 0, faceSum = 0;
  for (auto& sub : SubMeshes) {
    // The copy loops below trust these counts when they write into g, so arrays that disagree with
    // them stop the build.
    if (sub->ShadowIndices.size() != size_t(sub->ShadowFaceCount) * 3 ||
        sub->ShadowVertices.size() != sub->ShadowVertexCount || !sub->HasArrays())
      return false;
    sub->ShadowBaseVertex = uint32_t(vertexSum);
    sub->ShadowFirstFace = uint32_t(faceSum);
    vertexSum += sub->ShadowVertexCount;
    faceSum += sub->ShadowFaceCount;
  }
  if (vertexSum > kMaxVertices) return false;
  ShadowDeclIndex = Skinned ? kSkinnedShadowDecl : kShadowDecl;
  ShadowVertexStride = Skinned ? kSkinnedShadowStride : kShadowStride;
  std::unique_ptr<GeometryMesh> g = GeometryMesh::Create(uint32_t(faceSum), uint32_t(vertexSum), int(ShadowDeclIndex));
  if (!g) {
    ReportNoBuffers(kShadowBuffersLine);
    return false;
  }
  uint16_t* indices = g->Indices();
  uint32_t* attributes = g->Attributes();
  uint8_t* out = g->Vertices();
  for (uint32_t k = 0; k < SubMeshes.size(); ++k) {
    const SubMesh& sub = *SubMeshes[k];
    for (size_t i = 0; i < sub.ShadowIndices.size(); ++i)
      indices[size_t(sub.ShadowFirstFace) * 3 + i] = uint16_t(sub.ShadowIndices[i] + sub.ShadowBaseVertex);
    for (uint32_t f = 0; f < sub.ShadowFaceCount; ++f) attributes[sub.ShadowFirstFace + f] = k;
    for (const ShadowVertex& sv : sub.ShadowVertices) {
      // A shadow vertex stores only its own normal and the number of the mesh vertex it came from.
      // Position and weights are fetched through that number, so the volume bends with the skin.
      Put(out + kPositionAt, &sub.Vertices[sv.Source].Position, kVectorBytes);
      Put(out + kNormalAt, &sv.Normal, kVectorBytes);
      if (Skinned) PutWeights(out + kShadowWeightsAt, out + kShadowIndicesAt, sub, sv.Source);
      out += ShadowVertexStride;
    }
  }
  if (!g->Upload(DrevDevice())) {
    ReportNoBuffers(kShadowBuffersLine);
    return false;
  }
  mShadowGeometry = std::move(g);
  mShadowVertexBuffer = mShadowGeometry->GetVertexBuffer();
  mShadowIndexBuffer = mShadowGeometry->GetIndexBuffer();
  return true;
}

// For the current context's own device the format is set through the context by number; any other
// device is given the geometry's declaration directly.
void Mesh::SetDeclaration(plat::GfxDevice& device, uint32_t index, const GeometryMesh& geometry) const {
  RenderContext* g = RenderContext::Current();
  if (g && g->GetDevice() == &device)
    g->SetVertexFormat(int(index));
  else
    device.SetVertexDeclaration(geometry.GetDeclaration());
}

void Mesh::Bind(plat::GfxDevice& device) const {
  if (!mGeometry) return;
  device.SetStreamSource(mVertexBuffer, 0, VertexStride);
  device.SetIndices(mIndexBuffer);
  SetDeclaration(device, DeclIndex, *mGeometry);
}

void Mesh::BindShadow(plat::GfxDevice& device) const {
  if (!mShadowGeometry) return;
  device.SetStreamSource(mShadowVertexBuffer, 0, ShadowVertexStride);
  device.SetIndices(mShadowIndexBuffer);
  SetDeclaration(device, ShadowDeclIndex, *mShadowGeometry);
}

// Binds for itself, unlike the single part draws. The 0 before BaseVertex is the offset added to
// each index: Build has already added the base, and giving it again would shift the part twice.
void Mesh::DrawAll(plat::GfxDevice& device) const {
  if (!mGeometry) return;
  Bind(device);
  for (const auto& sub : SubMeshes)
    device.DrawIndexedPrimitive(plat::PrimitiveType::TriangleList, 0, sub->BaseVertex, sub->VertexCount,
                                sub->FirstFace * 3, sub->FaceCount);
}

// Expects Bind to have been called on this device. Triangles are counted before the draw, so a
// draw the device refuses is counted too.
bool Mesh::DrawSubMesh(plat::GfxDevice& device, uint32_t index) const {
  if (!mGeometry || index >= SubMeshes.size()) return false;
  const SubMesh& sub = *SubMeshes[index];
  if (RenderContext* g = RenderContext::Current()) g->Stats.TriangleCount += sub.FaceCount;
  return device.DrawIndexedPrimitive(plat::PrimitiveType::TriangleList, 0, sub.BaseVertex, sub.VertexCount,
                                     sub.FirstFace * 3, sub.FaceCount);
}

// Takes the same part numbers as DrawSubMesh but needs BindShadow first, since its ranges refer to
// the shadow buffers.
bool Mesh::DrawShadowSubMesh(plat::GfxDevice& device, uint32_t index) const {
  if (!mShadowGeometry || index >= SubMeshes.size()) return false;
  const SubMesh& sub = *SubMeshes[index];
  if (RenderContext* g = RenderContext::Current()) g->Stats.ShadowTriangleCount += sub.ShadowFaceCount;
  return device.DrawIndexedPrimitive(plat::PrimitiveType::TriangleList, 0, sub.ShadowBaseVertex, sub.ShadowVertexCount,
                                     sub.ShadowFirstFace * 3, sub.ShadowFaceCount);
}

}  // namespace DREV
