// Mesh building on the recording device: sub-mesh offsets, the one index and vertex buffer
// with attributes and adjacency, the static and skinned vertex layouts, normals kept or
// computed, the part skeleton of rigid-part files, skeletons by name, drawing with its
// statistics, and the shadow volume.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/ModelFixture.h"
#include "graphics/model/ShadowVolumeData.h"

using namespace drevtest;

namespace {

// The tests load meshes from files written on the spot and compare the bytes in the device
// buffers, the recorded draw calls and the counters with values worked out by hand. Loading joins
// all sub-meshes into one vertex and one index buffer, and each part is then drawn as a range of
// them. A shadow volume is a second geometry, built on request from the arrays the sub-meshes
// still hold, so it has to be built before those are freed. Vertex offsets in the checks are in
// bytes.
float Length(const DREV::Vector3& v) { return std::sqrt(DREV::Dot(v, v)); }

TEST_F(ModelTest, BuildPlacesEverySubMeshInOneIndexAndVertexBuffer) {
  drevtools::DmfSubMesh b = Tetrahedron();
  b.id = 1;
  Held<DREV::Mesh> m(LoadMesh(SaveMesh("two.dmf", 0, {QuadPart(), b})));
  ASSERT_NE(m->GetGeometry(), nullptr);
  EXPECT_EQ(m->TotalVertices, 8u);
  EXPECT_EQ(m->TotalFaces, 6u);
  const DREV::SubMesh& s1 = *m->SubMeshes[1];
  EXPECT_EQ(m->SubMeshes[0]->BaseVertex, 0u);
  EXPECT_EQ(s1.BaseVertex, 4u);
  EXPECT_EQ(s1.FirstFace, 2u);
  EXPECT_EQ(s1.Owner, &*m);
  std::vector<uint16_t> indices = Contents(m->GetIndexBuffer());
  ASSERT_EQ(indices.size(), 18u);
  // The quad has 4 vertices and 6 indices, so the second part starts at index 6 and each of its
  // indices is raised by its BaseVertex of 4.
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(indices[6 + i], s1.Indices[i] + 4) << i;
  ASSERT_EQ(m->Adjacency.size(), 18u);
  EXPECT_EQ(m->Adjacency[2], 1);  // first part: its own numbering
  EXPECT_EQ(m->Adjacency[0], -1);
  // Neighbours are raised by FirstFace, which is 2 here. The tetrahedron is closed and has no -1
  // entries, so the sum holds for the whole part.
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(m->Adjacency[6 + i], s1.Adjacency[i] + 2) << i;
  EXPECT_EQ(m->DeclIndex, 0u);
  // Position 12, normal 12, texture coordinate 8, tangent 12 and binormal 12 bytes make 56.
  EXPECT_EQ(m->VertexStride, 56u);
  std::vector<uint8_t> v = Contents(m->GetVertexBuffer());
  ASSERT_EQ(v.size(), 8u * 56);
  // Vertex 2 of the quad: position, normal, texture coordinate; tangent and binormal zero.
  EXPECT_EQ(VecAt(v, 2 * 56), (DREV::Vector3{1, 0, 1}));
  EXPECT_EQ(VecAt(v, 2 * 56 + 12), (DREV::Vector3{0, 1, 0}));
  EXPECT_EQ(FloatAt(v, 2 * 56 + 24), 1.0f);
  EXPECT_EQ(FloatAt(v, 2 * 56 + 28), 1.0f);
  for (size_t o = 32; o < 56; o += 4) EXPECT_EQ(FloatAt(v, 2 * 56 + o), 0.0f);
  // Each part draws as its own subset of the geometry.
  Device().ClearCalls();
  EXPECT_TRUE(m->GetGeometry()->DrawSubset(Device(), 1));
  // Starts at index 6 and draws 12 indices, the four faces behind the two of the quad.
  EXPECT_EQ(Device().Calls().back(), "DrawIndexedPrimitive TriangleList 0 6 12");
  // There are only subsets 0 and 1. An unknown one is refused with false.
  EXPECT_FALSE(m->GetGeometry()->DrawSubset(Device(), 2));
}

TEST_F(ModelTest, SkinnedVerticesCarryFourWeightsAndIndexBytes) {
  drevtools::DmfSubMesh s = QuadPart();
  s.influencesPerVertex = 2;
  // Vertex v uses bone v + 3 and all use bone 7, so the highest index comes from the second
  // influences.
  for (uint8_t v = 0; v < 4; ++v) s.influences.push_back({0.75f, uint8_t(v + 3)}), s.influences.push_back({0.25f, 7});
  Held<DREV::Mesh> m(LoadMesh(SaveMesh("skin.dmf", drevtools::kDmfSkinned, {s})));
  EXPECT_EQ(m->DeclIndex, 1u);
  // Position, normal and texture coordinate take 32 bytes, four float weights 16 and four index
  // bytes 4, so weights start at 32 and indices at 48.
  EXPECT_EQ(m->VertexStride, 52u);
  EXPECT_EQ(m->MaxBoneIndex, 7);
  std::vector<uint8_t> v = Contents(m->GetVertexBuffer());
  ASSERT_EQ(v.size(), 4u * 52);
  const size_t at = 2 * 52;
  EXPECT_EQ(VecAt(v, at), (DREV::Vector3{1, 0, 1}));
  EXPECT_EQ(FloatAt(v, at + 32), 0.75f);
  EXPECT_EQ(FloatAt(v, at + 36), 0.25f);
  EXPECT_EQ(FloatAt(v, at + 40), 0.0f);
  EXPECT_EQ(FloatAt(v, at + 44), 0.0f);
  // Vertex 2 has the bones 2 + 3 = 5 and 7. Places that are not used get index 0 and weight 0.
  EXPECT_EQ((std::vector<uint8_t>(v.begin() + at + 48, v.begin() + at + 52)), (std::vector<uint8_t>{5, 7, 0, 0}));
  // A skinned mesh has no skeleton after loading. One is set by name with SetSkeleton.
  EXPECT_EQ(m->GetSkeleton(), nullptr);
}

TEST_F(ModelTest, SkeletonByNameMustCoverTheInfluences) {
  drevtools::DmfSubMesh s = QuadPart();
  s.influencesPerVertex = 1;
  // The highest bone named is 1, so a skeleton needs at least two bones.
  s.influences.assign(4, {1, 1});  // bone 1 everywhere
  Held<DREV::Mesh> m(LoadMesh(SaveMesh("skin.dmf", drevtools::kDmfSkinned, {s})));
  drevtools::DmfWriter two, one;
  two.Header();
  two.NamedSkeleton({{"A", 0xFFFFFFFFu}, {"B", 0}});
  one.Header();
  one.NamedSkeleton({{"A", 0xFFFFFFFFu}});
  Save("two.dmf", two);
  Save("one.dmf", one);
  DREV::AssetManager<DREV::Skeleton> skeletons;
  EXPECT_TRUE(m->SetSkeleton(skeletons, "two.dmf"));
  ASSERT_NE(m->GetSkeleton(), nullptr);
  EXPECT_EQ(m->GetSkeleton()->BoneCount, 2u);
  EXPECT_EQ(m->GetSkeleton()->GetRefCount(), 2);  // the manager's and the mesh's
  // A skeleton that is too small is refused, and the one set before is dropped and not kept.
  EXPECT_FALSE(m->SetSkeleton(skeletons, "one.dmf"));
  EXPECT_EQ(m->GetSkeleton(), nullptr);
  EXPECT_TRUE(Logged("skeleton one.dmf has 1 bones, the influences name bone 1"));
  EXPECT_EQ(skeletons.Find("two.dmf")->GetRefCount(), 1);  // the mesh let go of it
  skeletons.ReleaseAll();
  EXPECT_TRUE(reports.empty());
}

TEST_F(ModelTest, RigidPartsBecomeTheirOwnSkeleton) {
  // Ids in file order 2, 0, 1: the table is by id, the hierarchy by parent.
  drevtools::DmfWriter w;
  const float min[3] = {0, 0, 0}, max[3] = {1, 1, 1};
  w.Mesh(1, min, max, drevtools::kDmfRigidParts, {QuadPart(2, 0), QuadPart(0), QuadPart(1, 0)}, {{5, 0xFFFFFFFFu, 9}});
  Held<DREV::Mesh> m(LoadMesh(Save("parts.dmf", w)));
  ASSERT_NE(m->GetSkeleton(), nullptr);
  const DREV::Skeleton& s = *m->GetSkeleton();
  EXPECT_EQ(s.BoneCount, 3u);
  // The skeleton has no bones of its own: its table and roots point at the sub-meshes, which the
  // mesh owns, so those pointers are good only as long as the mesh lives.
  EXPECT_TRUE(s.Bones.empty());
  ASSERT_EQ(s.BoneTable.size(), 3u);
  for (int id = 0; id < 3; ++id) EXPECT_EQ(s.BoneTable[size_t(id)]->ID, id);
  // The part with id 0 is second in the file, hence SubMeshes[1]. It is the only one without a
  // parent.
  EXPECT_EQ(s.Roots, (std::vector<DREV::Bone*>{m->SubMeshes[1].get()}));
  // Children are listed by id, 1 then 2, although the file has 2 before 1.
  EXPECT_EQ(m->SubMeshes[1]->Children, (std::vector<DREV::Bone*>{s.BoneTable[1], s.BoneTable[2]}));
  ASSERT_EQ(m->ExtraNodes.size(), 1u);
  EXPECT_EQ(m->ExtraNodes[0].ID, 5);
  EXPECT_EQ(m->ExtraNodes[0].ParentIndex, -1);
  EXPECT_EQ(m->ExtraNodes[0].Flags, 9u);
}

TEST_F(ModelTest, FileNormalsAreKeptAndThreeDsNormalsComputed) {
  // A flat quad in the x-z plane; the dmf file claims normals along z.
  drevtools::DmfSubMesh s = QuadPart();
  // These normals are deliberately wrong for a quad that faces +y, so normals computed from the
  // faces could not be mistaken for them.
  for (auto& v : s.vertices) v.normal[0] = 0, v.normal[1] = 0, v.normal[2] = 1;
  Held<DREV::Mesh> dmf(LoadMesh(SaveMesh("flat.dmf", 0, {s})));
  using drevtools::ThreeDsWriter;
  const std::string tds =
      Save("flat.3ds", ThreeDsWriter::File({ThreeDsWriter::Object(
                           "Q", {ThreeDsWriter::Vertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}),
                                 ThreeDsWriter::Faces({0, 1, 2, 0, 2, 3})})}));
  Held<DREV::Mesh> three(new DREV::Mesh());
  ASSERT_TRUE(three->Load(tds));
  std::vector<uint8_t> a = Contents(dmf->GetVertexBuffer()), b = Contents(three->GetVertexBuffer());
  for (size_t v = 0; v < 4; ++v) {
    EXPECT_EQ(VecAt(a, v * 56 + 12), (DREV::Vector3{0, 0, 1})) << v;
    DREV::Vector3 n = VecAt(b, v * 56 + 12);
    EXPECT_NEAR(n.y, 1, 1e-5f) << v;  // the faces wind toward +y
  }
  EXPECT_FALSE(three->NormalsGiven);
  // Loading a 3ds file leaves the radius at zero, while a dmf file brings its own.
  EXPECT_EQ(three->Radius, 0.0f);
}

TEST_F(ModelTest, ExtensionAfterTheLastDotChoosesTheReader) {
  drevtools::DmfWriter dmf;
  const float min[3] = {0, 0, 0}, max[3] = {1, 1, 1};
  dmf.Mesh(1, min, max, 0, {QuadPart()});
  using drevtools::ThreeDsWriter;
  // One triangle against the two of the dmf quad, so the face count shows which content was read.
  const auto tds = ThreeDsWriter::File({ThreeDsWriter::Object(
      "Q", {ThreeDsWriter::Vertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}), ThreeDsWriter::Faces({0, 1, 2})})});
  struct Case {
    const char* name;
    bool dmfContent;
    // The extension is matched as "dmf" or "DMF" only: "Dmf", a name without a dot and a "dmf"
    // before the last dot all go to the other reader.
    bool readAsDmf;
  } cases[] = {{"Plane.dmf", true, true}, {"PLANE.DMF", true, true}, {"a.b.dmf", true, true},
               {"box.3ds", false, false}, {"box.Dmf", false, false}, {"box.dmf.3ds", false, false},
               {"noext", false, false}};
  for (const Case& c : cases) {
    const std::string path = c.dmfContent ? Save(c.name, dmf) : Save(c.name, tds);
    Held<DREV::Mesh> m(new DREV::Mesh());
    EXPECT_TRUE(m->Load(path)) << c.name;
    EXPECT_EQ(Logged("Loading Mesh " + path), c.readAsDmf) << c.name;
    EXPECT_EQ(m->NormalsGiven, c.readAsDmf) << c.name;
    EXPECT_EQ(m->TotalFaces, c.dmfContent ? 2u : 1u) << c.name;
  }
}

TEST_F(ModelTest, DrawingCountsTrianglesAndBindsTheMeshLayout) {
  drevtools::DmfSubMesh b = Tetrahedron();
  b.id = 1;
  Held<DREV::Mesh> m(LoadMesh(SaveMesh("two.dmf", 0, {QuadPart(), b})));
  plat::RecordingDevice& d = Device();
  // Bind sets the buffers and the layout. The draws below do not set them again, so it has to come
  // first.
  m->Bind(d);
  EXPECT_EQ(d.GetStreamSource(), m->GetVertexBuffer());
  EXPECT_EQ(d.StreamStride(), 56u);
  EXPECT_EQ(d.GetIndices(), m->GetIndexBuffer());
  ASSERT_NE(d.GetVertexDeclaration(), nullptr);
  EXPECT_EQ(*d.GetVertexDeclaration(), plat::VertexDecl(plat::StandardDeclElements(0)));
  d.ClearCalls();
  EXPECT_TRUE(m->DrawSubMesh(d, 1));
  EXPECT_FALSE(m->DrawSubMesh(d, 2));
  EXPECT_EQ(d.Calls(), (std::vector<std::string>{"DrawIndexedPrimitive TriangleList 0 6 12"}));
  // Only the four faces of part 1 are counted. The refused draw of part 2 adds no triangles and
  // issues no call.
  EXPECT_EQ(drev->Stats.TriangleCount, 4u);
  d.ClearCalls();
  m->DrawAll(d);
  EXPECT_EQ(d.Calls(), (std::vector<std::string>{"DrawIndexedPrimitive TriangleList 0 0 6",
                                                 "DrawIndexedPrimitive TriangleList 0 6 12"}));
}

TEST_F(ModelTest, FreedArraysKeepCountsAndTheDeviceGeometry) {
  Held<DREV::Mesh> m(LoadMesh(SaveMesh("q.dmf", 0, {QuadPart()})));
  DREV::SubMesh& s = *m->SubMeshes[0];
  // The counts have to survive because drawing still uses the part after its arrays are gone.
  s.FreeArrays();
  EXPECT_TRUE(s.Vertices.empty() && s.Indices.empty() && s.Adjacency.empty() && s.FaceNormals.empty() &&
              s.Influences.empty() && s.ShadowIndices.empty() && s.ShadowVertices.empty());
  EXPECT_EQ(s.FaceCount, 2u);
  EXPECT_EQ(s.VertexCount, 4u);
  m->Bind(Device());
  EXPECT_TRUE(m->DrawSubMesh(Device(), 0));
  // A shadow asked for afterwards has no geometry to come from: logged, nothing built.
  m->BuildShadowVolume();
  EXPECT_EQ(m->GetShadowGeometry(), nullptr);
  EXPECT_TRUE(Logged("no shadow volume: the geometry was already freed"));
}

TEST_F(ModelTest, FaceNormalFollowsTheWinding) {
  DREV::SubMesh s;
  s.Vertices.resize(4);
  s.Vertices[1].Position = {0, 0, 1};
  s.Vertices[2].Position = {1, 0, 1};
  s.Vertices[3].Position = {2, 0, 2};
  // With vertex 0 at the origin, the first face gives (0,0,1) x (1,0,1) = (0,1,0). The second has
  // two corners swapped and gets the opposite sign. In the third both edges are parallel, and a
  // zero normal is expected where dividing by its length would give NaN.
  s.Indices = {0, 1, 2, 0, 2, 1, 0, 2, 3};
  s.FaceCount = 3;
  s.VertexCount = 4;
  s.ComputeFaceNormals();
  ASSERT_EQ(s.FaceNormals.size(), 3u);
  EXPECT_EQ(s.FaceNormals[0], (DREV::Vector3{0, 1, 0}));
  EXPECT_EQ(s.FaceNormals[1], (DREV::Vector3{0, -1, 0}));
  EXPECT_EQ(s.FaceNormals[2], (DREV::Vector3{}));  // three points on a line
}

struct ShadowCase {
  const char* what;
  drevtools::DmfSubMesh part;
  // The expected faces are the part's own plus two for each shared edge, and the corners are three
  // for each face. The tetrahedron has 4 faces and 6 shared edges: 4 + 6 * 2 = 16 faces and 12
  // corners.
  uint32_t faces, corners;
};

TEST_F(ModelTest, ShadowVolumeQuadsJoinEverySharedEdge) {
  drevtools::DmfSubMesh open = QuadPart();
  // The two faces still touch along the diagonal, but no neighbour is recorded. Shared edges are
  // taken from the adjacency and not from equal positions, so no quad is expected.
  open.adjacency.assign(6, 0xFFFF);
  const ShadowCase cases[] = {
      {"open edges only", open, 2, 6},
      {"quad sharing its diagonal", QuadPart(), 2 + 2, 6},
      {"closed tetrahedron", Tetrahedron(), 4 * 4, 12},
  };
  for (const ShadowCase& c : cases) {
    Held<DREV::Mesh> m(LoadMesh(SaveMesh("s.dmf", 0, {c.part})));
    m->BuildShadowVolume();
    ASSERT_NE(m->GetShadowGeometry(), nullptr) << c.what;
    const DREV::SubMesh& s = *m->SubMeshes[0];
    EXPECT_EQ(s.ShadowFaceCount, c.faces) << c.what;
    EXPECT_EQ(s.ShadowVertexCount, c.corners) << c.what;
    EXPECT_EQ(m->ShadowDeclIndex, 2u);
    // Position and normal only, 12 bytes each.
    EXPECT_EQ(m->ShadowVertexStride, 24u);
    std::vector<uint8_t> v = Contents(m->GetShadowVertexBuffer());
    std::vector<uint16_t> idx = Contents(m->GetShadowIndexBuffer());
    ASSERT_EQ(v.size(), size_t(c.corners) * 24) << c.what;
    ASSERT_EQ(idx.size(), size_t(c.faces) * 3) << c.what;
    // Each face's own triangle is its three new corners in order; every other triangle is a
    // quad half, flat at rest, joining corners of two faces.
    std::vector<int> ownSeen(s.FaceCount, 0);
    std::vector<size_t> halves;
    for (size_t t = 0; t < c.faces; ++t) {
      const uint16_t* tri = &idx[t * 3];
      DREV::Vector3 p[3];
      for (int k = 0; k < 3; ++k) p[k] = VecAt(v, size_t(tri[k]) * 24);
      const float area = Length(DREV::Cross(p[1] - p[0], p[2] - p[0]));
      // Corners are stored three for each face in face order, so corner / 3 is the face. The
      // result is meaningful for a face's own triangle and is used only there.
      const uint16_t f = uint16_t(tri[0] / 3);
      if (tri[0] % 3 == 0 && tri[1] == tri[0] + 1 && tri[2] == tri[0] + 2) {
        ++ownSeen[f];
        EXPECT_GT(area, 0.1f) << c.what << " face " << f;
        // All corners of a face carry its flat normal and not the smoothed vertex normal, so a
        // face can be moved as a whole.
        EXPECT_EQ(VecAt(v, size_t(tri[0]) * 24 + 12), s.FaceNormals[f]) << c.what;
        EXPECT_EQ(p[0], s.Vertices[s.Indices[size_t(f) * 3]].Position) << c.what;
      } else {
        EXPECT_LT(area, 1e-6f) << c.what << " triangle " << t;
        // The corners must belong to more than one face, or the triangle could not open into a
        // side when the faces are moved apart.
        EXPECT_FALSE(tri[0] / 3 == tri[1] / 3 && tri[1] / 3 == tri[2] / 3) << c.what << " triangle " << t;
        halves.push_back(t);
      }
    }
    // The halves come in pairs (b, a, c), (d, c, a): a-b is an edge of one face, c-d the same
    // edge of its neighbour, run the other way.
    ASSERT_EQ(halves.size() % 2, 0u) << c.what;
    for (size_t h = 0; h < halves.size(); h += 2) {
      const uint16_t* t0 = &idx[halves[h] * 3];
      const uint16_t* t1 = &idx[halves[h + 1] * 3];
      EXPECT_EQ(halves[h + 1], halves[h] + 1) << c.what;
      // The two halves share the diagonal a-c and run along it in opposite directions, which gives
      // both the same winding.
      EXPECT_EQ(t1[1], t0[2]) << c.what;
      EXPECT_EQ(t1[2], t0[1]) << c.what;
      EXPECT_EQ(VecAt(v, size_t(t0[1]) * 24), VecAt(v, size_t(t1[0]) * 24)) << c.what;  // a and d
      EXPECT_EQ(VecAt(v, size_t(t0[0]) * 24), VecAt(v, size_t(t0[2]) * 24)) << c.what;  // b and c
      EXPECT_EQ(t0[0] / 3, t0[1] / 3) << c.what;
      // The first half takes b and a from one face and c from its neighbour.
      EXPECT_NE(t0[0] / 3, t0[2] / 3) << c.what;
    }
    // Each face keeps exactly one triangle of its own. Missing or doubled ones would not show in
    // the totals alone.
    EXPECT_EQ(ownSeen, std::vector<int>(s.FaceCount, 1)) << c.what;
    Device().ClearCalls();
    m->BindShadow(Device());
    EXPECT_EQ(Device().StreamStride(), 24u);
    EXPECT_TRUE(m->DrawShadowSubMesh(Device(), 0));
    EXPECT_EQ(Device().Calls().back(), "DrawIndexedPrimitive TriangleList 0 0 " + std::to_string(c.faces * 3));
  }
  // The counter adds up over the three cases, each of which draws its shadow once.
  EXPECT_EQ(drev->Stats.ShadowTriangleCount, 2u + 4u + 16u);
}

TEST_F(ModelTest, ShadowVolumeIsBuiltOnce) {
  Held<DREV::Mesh> m(LoadMesh(SaveMesh("t.dmf", 0, {Tetrahedron()})));
  m->BuildShadowVolume();
  DREV::GeometryMesh* first = m->GetShadowGeometry();
  ASSERT_NE(first, nullptr);
  // Forgets the calls of the first build, so a Lock counted below could only come from the second.
  Device().ClearCalls();
  m->BuildShadowVolume();
  EXPECT_EQ(m->GetShadowGeometry(), first);
  EXPECT_EQ(Device().CountCalls("Lock"), 0);
  EXPECT_EQ(m->SubMeshes[0]->ShadowFaceCount, 16u);
}

TEST_F(ModelTest, ShadowVolumeBeyondSixteenBitIndicesIsLoggedAndNotBuilt) {
  // 21846 faces need 65538 shadow corners; the mesh itself (one vertex) is fine.
  drevtools::DmfSubMesh s;
  s.vertices = {Vert(0, 0, 0)};
  // 21845 faces would need 65535 corners and still fit, so this is the smallest count that is too
  // large.
  s.indices.assign(21846 * 3, 0);
  s.adjacency.assign(21846 * 3, 0xFFFF);
  Held<DREV::Mesh> m(LoadMesh(SaveMesh("many.dmf", 0, {s})));
  ASSERT_NE(m->GetGeometry(), nullptr);
  m->BuildShadowVolume();
  EXPECT_EQ(m->GetShadowGeometry(), nullptr);
  EXPECT_EQ(m->SubMeshes[0]->ShadowFaceCount, 0u);
  EXPECT_TRUE(Logged("no shadow volume: 65538 shadow vertices (at most 65536)"));
  // Without a shadow geometry the draw returns false, so callers can ask for it without checking
  // first.
  EXPECT_FALSE(m->DrawShadowSubMesh(Device(), 0));
  EXPECT_TRUE(reports.empty());
}

TEST_F(ModelTest, SkinnedShadowVerticesCarryTheirSourceInfluences) {
  drevtools::DmfSubMesh s = Tetrahedron();
  s.influencesPerVertex = 1;
  // A lone weight of 0.5 shows that weights are copied as they are and not scaled to a sum of 1.
  for (uint8_t v = 0; v < 4; ++v) s.influences.push_back({0.5f, uint8_t(10 + v)});
  Held<DREV::Mesh> m(LoadMesh(SaveMesh("t.dmf", drevtools::kDmfSkinned, {s})));
  m->BuildShadowVolume();
  EXPECT_EQ(m->ShadowDeclIndex, 7u);
  // Position and normal take 24 bytes, four weights 16 and four index bytes 4, so the weights are
  // at 24 and the indices at 40.
  EXPECT_EQ(m->ShadowVertexStride, 44u);
  std::vector<uint8_t> v = Contents(m->GetShadowVertexBuffer());
  ASSERT_EQ(v.size(), 12u * 44);
  const DREV::SubMesh& sub = *m->SubMeshes[0];
  for (size_t c = 0; c < 12; ++c) {
    // Shadow corner c is made from index c of the part, so its source vertex is found without
    // searching.
    const uint16_t source = sub.Indices[c];
    EXPECT_EQ(VecAt(v, c * 44), sub.Vertices[source].Position) << c;
    EXPECT_EQ(FloatAt(v, c * 44 + 24), 0.5f) << c;
    EXPECT_EQ(FloatAt(v, c * 44 + 28), 0.0f) << c;
    EXPECT_EQ(v[c * 44 + 40], 10 + source) << c;
    EXPECT_EQ(v[c * 44 + 41], 0) << c;
  }
}

TEST_F(ModelTest, GeneratedModelsOfTheDataFolderLoad) {
  Held<DREV::Mesh> plane(new DREV::Mesh());
  ASSERT_TRUE(plane->Load(std::string(DREV_DATA_DIR) + "/Models/Plane.dmf"));
  ASSERT_EQ(plane->SubMeshes.size(), 1u);
  DREV::SubMesh& q = *plane->SubMeshes[0];
  EXPECT_EQ(q.FaceCount, 2u);
  q.ComputeFaceNormals();
  for (const DREV::Vector3& n : q.FaceNormals) EXPECT_EQ(n, (DREV::Vector3{0, 1, 0}));
  EXPECT_EQ(plane->BoxMin, (DREV::Vector3{-0.5f, 0, -0.5f}));
  EXPECT_EQ(plane->BoxMax, (DREV::Vector3{0.5f, 0, 0.5f}));

  Held<DREV::Mesh> box(new DREV::Mesh());
  ASSERT_TRUE(box->Load(std::string(DREV_DATA_DIR) + "/Models/SevenTex.3ds"));
  ASSERT_EQ(box->SubMeshes.size(), 1u);
  DREV::SubMesh& b = *box->SubMeshes[0];
  // Each of the six sides has 4 vertices of its own and 2 faces: 24 and 12.
  EXPECT_EQ(b.VertexCount, 24u);
  EXPECT_EQ(b.FaceCount, 12u);
  b.ComputeFaceNormals();
  std::vector<uint8_t> v = Contents(box->GetVertexBuffer());
  for (uint32_t f = 0; f < 12; ++f) {
    // Faces point outward; the computed corner normals lean the same way.
    const DREV::Vector3 centre = (b.Vertices[b.Indices[f * 3]].Position + b.Vertices[b.Indices[f * 3 + 1]].Position +
                                  b.Vertices[b.Indices[f * 3 + 2]].Position) *
                                 (1.0f / 3);
    // The box surrounds the origin, so a face points outward when its normal agrees with the
    // direction to its centre.
    EXPECT_GT(DREV::Dot(b.FaceNormals[f], centre), 0) << f;
    const DREV::Vector3 n = VecAt(v, size_t(b.Indices[f * 3]) * 56 + 12);
    EXPECT_NEAR(Length(n), 1, 1e-4f);
    // More than 0.5 between unit vectors means that they are less than 60 degrees apart.
    EXPECT_GT(DREV::Dot(n, b.FaceNormals[f]), 0.5f) << f;
  }
  EXPECT_TRUE(reports.empty());
}

}  // namespace

namespace {

// Without a device the buffers cannot be made: both geometries go to the assertion report and
// the mesh keeps its parts without device data.
TEST(MeshWithoutDevice, RefusedBuffersGoToTheAssertionReport) {
  // This test has no fixture because the fixture would create a device. An instance left by
  // another test would make the buffers succeed.
  ASSERT_EQ(DREV::GraphicsDrev::Instance(), nullptr);
  std::vector<std::string> reports;
  DREV::SetAssertHandler([&](const std::string& e, const std::string& where, const std::string& m) {
    reports.push_back(e + " " + where + ": " + m);
    return false;
  });
  TempDir dir;
  drevtools::DmfWriter w;
  const float min[3] = {0, 0, 0}, max[3] = {1, 1, 1};
  w.Mesh(1, min, max, 0, {Tetrahedron()});
  ASSERT_TRUE(w.Save(dir.File("t.dmf")));
  Held<DREV::Mesh> m(new DREV::Mesh());
  EXPECT_FALSE(m->Load(dir.File("t.dmf")));
  EXPECT_EQ(m->GetGeometry(), nullptr);
  // Unlike a malformed file, a refused buffer makes Load fail without emptying the mesh.
  EXPECT_EQ(m->SubMeshes.size(), 1u);
  // The parts still hold their arrays, so this gets as far as creating buffers and is refused
  // there too.
  m->BuildShadowVolume();
  EXPECT_EQ(m->GetShadowGeometry(), nullptr);
  // The whole list is compared, so the order, first the mesh and then its shadow, and the absence
  // of other reports are checked as well.
  EXPECT_EQ(reports,
            (std::vector<std::string>{"SUCCEEDED(HR) Mesh.cpp Line Number 291: Failed to Create Mesh Vertex Buffers",
                                      "SUCCEEDED(HR) Mesh.cpp Line Number 164: Failed to Create Mesh Vertex Buffers"}));
  // The handler refers to the local list, so it has to be removed before the function returns.
  DREV::SetAssertHandler(nullptr);
}

}  // namespace
