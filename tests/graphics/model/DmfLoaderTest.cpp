// The dmf loaders on files written by our own writer: meshes, skeletons, animation sets and
// distance maps side by side in one file, optional and unknown chunks, the loader's log lines
// and assertion reports, and malformed files, which are logged and leave their asset empty.
#include <gtest/gtest.h>

#include "../support/ModelFixture.h"
#include "graphics/model/Animation.h"

using namespace drevtest;
using drevtools::DmfWriter;

namespace {

// Each test writes a dmf file chunk by chunk, loads it through one of the loaders and compares the
// asset, the log and the assertion reports with what was written. Well-formed files come first and
// show how file fields map to asset fields. Malformed ones follow as tables of small functions
// that each fill a writer with a single defect. Two kinds of failure are kept apart: a missing
// file or required chunk gives an assertion report, while contents that contradict themselves give
// a "Bad model file" log line. In both, nothing read before the failure may stay in the asset.
const float kMin[3] = {-1, -2, -3}, kMax[3] = {1, 2, 3};

drevtools::DmfSubMesh Skinned2() {
  // Influences are one flat list, influencesPerVertex entries for each vertex in turn, so four
  // vertices need eight. The bones named are 0 and 1, which a skeleton of two bones covers.
  drevtools::DmfSubMesh s = QuadPart();
  s.influencesPerVertex = 2;
  // The comma keeps both pushes in the loop body, so a vertex's two entries stay next to each
  // other.
  for (int v = 0; v < 4; ++v) s.influences.push_back({0.75f, uint8_t(v % 2)}), s.influences.push_back({0.25f, 1});
  return s;
}

TEST_F(ModelTest, MeshReadsBoundsKindAndEverySubMeshField) {
  drevtools::DmfSubMesh a = QuadPart(0);
  a.word1 = 77;
  a.hasWord2 = true;
  a.word2 = 88;
  drevtools::DmfSubMesh b = Tetrahedron();
  b.id = 1;
  DmfWriter w;
  w.Mesh(4.5f, kMin, kMax, drevtools::kDmfStatic, {a, b});
  Held<DREV::Mesh> m(LoadMesh(Save("m.dmf", w)));
  EXPECT_TRUE(Logged("Loading Mesh " + Path("m.dmf")));
  EXPECT_EQ(m->FileName, Path("m.dmf"));
  EXPECT_EQ(m->Radius, 4.5f);
  EXPECT_EQ(m->BoxMin, (DREV::Vector3{-1, -2, -3}));
  EXPECT_EQ(m->BoxMax, (DREV::Vector3{1, 2, 3}));
  EXPECT_TRUE(m->NormalsGiven);
  EXPECT_FALSE(m->Skinned);
  EXPECT_FALSE(m->RigidParts);
  ASSERT_EQ(m->SubMeshes.size(), 2u);
  const DREV::SubMesh& s0 = *m->SubMeshes[0];
  EXPECT_EQ(s0.ID, 0);
  EXPECT_EQ(s0.ParentIndex, -1);
  EXPECT_EQ(s0.Word1, 77u);
  EXPECT_EQ(s0.Word2, 88u);
  EXPECT_EQ(s0.FaceCount, 2u);
  EXPECT_EQ(s0.VertexCount, 4u);
  EXPECT_EQ(s0.Indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
  // Entry 3f + e is the face across edge e of face f. The quad's faces 0 1 2 and 0 2 3 share the
  // diagonal 0-2: that is edge 2 of face 0, which names face 1, and edge 0 of face 1, which names
  // face 0. The outer edges have no neighbour and hold -1.
  EXPECT_EQ(s0.Adjacency, (std::vector<int32_t>{-1, -1, 1, 0, -1, -1}));
  EXPECT_EQ(s0.Vertices[2].Position, (DREV::Vector3{1, 0, 1}));
  EXPECT_EQ(s0.Vertices[2].U, 1.0f);
  EXPECT_EQ(s0.Vertices[1].V, 1.0f);
  EXPECT_EQ(s0.Vertices[2].Normal, (DREV::Vector3{0, 1, 0}));
  EXPECT_EQ(m->SubMeshes[1]->FaceCount, 4u);
  // Loading also builds the device geometry, so no separate build call is needed.
  EXPECT_NE(m->GetGeometry(), nullptr);
  EXPECT_TRUE(reports.empty());
}

TEST_F(ModelTest, UnknownChunkBeforeASubMeshIsSkippedBySize) {
  DmfWriter plain, extra;
  plain.Mesh(1, kMin, kMax, 0, {QuadPart()});
  // This file is put together from single chunks because Mesh writes them in one go and leaves no
  // place for a foreign one between the mesh info and the sub-mesh.
  extra.Header();
  extra.Bounds(1, kMin, kMax);
  extra.MeshInfo(1, 0);
  extra.Chunk(99, std::string(12, '\x03'));
  extra.SubMesh(QuadPart());
  Held<DREV::Mesh> a(LoadMesh(Save("plain.dmf", plain)));
  Held<DREV::Mesh> b(LoadMesh(Save("extra.dmf", extra)));
  ASSERT_EQ(b->SubMeshes.size(), 1u);
  // If the 12 foreign bytes were not passed exactly, the sub-mesh would be missed or misread, so
  // equal arrays show that the reader found its place again.
  EXPECT_EQ(b->SubMeshes[0]->Indices, a->SubMeshes[0]->Indices);
  EXPECT_EQ(b->SubMeshes[0]->Adjacency, a->SubMeshes[0]->Adjacency);
  EXPECT_EQ(b->TotalFaces, a->TotalFaces);
  EXPECT_TRUE(reports.empty());
}

TEST_F(ModelTest, FileEndingAfterTheLastVerticesHasNoInfluencesOrExtraWord) {
  Held<DREV::Mesh> m(LoadMesh(SaveMesh("short.dmf", 0, {QuadPart()})));
  ASSERT_EQ(m->SubMeshes.size(), 1u);
  // The optional chunks are looked for where the file has already ended. Their absence leaves the
  // defaults and is not an error.
  EXPECT_EQ(m->SubMeshes[0]->InfluencesPerVertex, 0u);
  EXPECT_TRUE(m->SubMeshes[0]->Influences.empty());
  EXPECT_EQ(m->SubMeshes[0]->Word2, 0u);
  EXPECT_NE(m->GetGeometry(), nullptr);
}

TEST_F(ModelTest, AdjacencyAllOnesIsNoNeighbourAndOneLessIsAFace) {
  // 65535 faces so that face 65534 exists; every face uses the one vertex.
  drevtools::DmfSubMesh s;
  s.vertices = {Vert(0, 0, 0)};
  s.indices.assign(65535 * 3, 0);
  s.adjacency.assign(65535 * 3, 0xFFFF);
  // 0xFFFE is 65534, the last of the 65535 faces. Read as a signed 16-bit number it would become
  // -2, and with fewer faces it would be out of range.
  s.adjacency[0] = 0xFFFE;
  Held<DREV::Mesh> m(LoadMesh(SaveMesh("wide.dmf", 0, {s})));
  ASSERT_EQ(m->SubMeshes.size(), 1u);
  EXPECT_EQ(m->SubMeshes[0]->Adjacency[0], 65534);
  EXPECT_EQ(m->SubMeshes[0]->Adjacency[1], -1);
}

TEST_F(ModelTest, OneSkinnedFileServesAsMeshSkeletonAndAnimations) {
  DmfWriter w;
  // Mesh writes the file header as well, so the skeleton and the animations are appended without
  // another one.
  w.Mesh(1, kMin, kMax, drevtools::kDmfSkinned, {Skinned2()});
  drevtools::DmfBone root, child;
  child.parent = 0;
  // Element 12 is row 3, column 0 of the 4x4 matrix, which is why it is read back as m[3][0].
  child.matrix[12] = 3;  // translation in the last row
  w.Skeleton({root, child});
  // Two paths, the first with two keys and the second with one. The keys changed below are all in
  // the first path.
  drevtools::DmfAnimation walk{"Walk", 2, {{{}, {}}, {{}}}};
  walk.paths[0][1].time = 1;
  walk.paths[0][1].position[0] = 5;
  // The file stores a rotation with w first: element 0 comes back as w and element 3 as z.
  walk.paths[0][1].rotation[0] = 0.5f;
  walk.paths[0][1].rotation[3] = 0.25f;
  walk.paths[0][1].scale[2] = 4;
  w.Animations({walk, drevtools::DmfAnimation{"Idle", 0.5f, {}}});
  const std::string file = Save("zorblin.dmf", w);

  Held<DREV::Mesh> mesh(LoadMesh(file));
  EXPECT_TRUE(mesh->Skinned);
  ASSERT_EQ(mesh->SubMeshes.size(), 1u);
  EXPECT_EQ(mesh->SubMeshes[0]->InfluencesPerVertex, 2u);
  EXPECT_EQ(mesh->SubMeshes[0]->Influences[1].Weight, 0.25f);

  DREV::Skeleton* skel = nullptr;
  ASSERT_TRUE(DREV::DMLoader::LoadSkeleton(skel, file));
  Held<DREV::Skeleton> s(skel);
  EXPECT_TRUE(Logged("Loading Skeleton " + file));
  ASSERT_EQ(s->BoneCount, 2u);
  ASSERT_NE(s->Bones[1].BindMatrix, nullptr);
  EXPECT_EQ(s->Bones[1].BindMatrix->m[3][0], 3.0f);
  EXPECT_EQ(s->Bones[1].ID, 1);
  // The table and the roots point into the Bones array itself, so that array must not be resized
  // once they are set.
  EXPECT_EQ(s->BoneTable[1], &s->Bones[1]);
  EXPECT_EQ(s->Roots, (std::vector<DREV::Bone*>{&s->Bones[0]}));

  DREV::AnimationSet* set = nullptr;
  ASSERT_TRUE(DREV::DMLoader::LoadAnimation(set, file));
  Held<DREV::AnimationSet> anims(set);
  EXPECT_TRUE(Logged("Loading Animation File " + file));
  ASSERT_EQ(anims->AnimationCount, 2u);
  const DREV::Animation& a = *anims->Animations[0];
  EXPECT_EQ(a.Name, "Walk");
  EXPECT_EQ(a.Length, 2.0f);
  EXPECT_EQ(a.Rate, 1.0f);
  ASSERT_EQ(a.PathCount, 2u);
  ASSERT_EQ(a.Paths[0].KeyCount, 2u);
  const DREV::AnimationKey& k = a.Paths[0].Keys[1];
  EXPECT_EQ(k.Time, 1.0f);
  EXPECT_EQ(k.Position.x, 5.0f);
  EXPECT_EQ(k.Rotation.w, 0.5f);
  EXPECT_EQ(k.Rotation.z, 0.25f);
  EXPECT_EQ(k.Scale.z, 4.0f);
  EXPECT_EQ(anims->Animations[1]->Name, "Idle");
  EXPECT_EQ(anims->Animations[1]->PathCount, 0u);
  EXPECT_TRUE(reports.empty());
}

TEST_F(ModelTest, NamedSkeletonGivesNamesAndParentsButNoBindMatrices) {
  DmfWriter w;
  w.Header();
  // A chunk of another kind comes first, so the skeleton has to be searched for and not just read
  // next.
  w.Chunk(42, "abcd");
  w.NamedSkeleton({{"Hips", 0xFFFFFFFFu}, {"Spine", 0}, {"Head", 1}});
  const std::string file = Save("named.dmf", w);
  DREV::Skeleton* skel = nullptr;
  ASSERT_TRUE(DREV::DMLoader::LoadSkeleton(skel, file));
  Held<DREV::Skeleton> s(skel);
  ASSERT_EQ(s->BoneCount, 3u);
  EXPECT_EQ(s->Bones[2].Name, "Head");
  EXPECT_EQ(s->Bones[2].ParentIndex, 1);
  EXPECT_EQ(s->Bones[2].Flags, 0u);
  // This kind of skeleton carries only names and parents, so code that uses BindMatrix has to be
  // ready for null.
  for (const DREV::Bone& b : s->Bones) EXPECT_EQ(b.BindMatrix, nullptr);
  EXPECT_EQ(s->Bones[1].Children, (std::vector<DREV::Bone*>{&s->Bones[2]}));
}

TEST_F(ModelTest, SkeletonAssetLoadsRelativeToTheWorkingFolder) {
  DmfWriter w;
  w.Header();
  w.NamedSkeleton({{"Root", 0xFFFFFFFFu}});
  Save("rel.dmf", w);
  auto* s = new DREV::Skeleton();
  // The checks up to the Release are EXPECTs, so a failed one does not leave the test before the
  // reference is given back.
  EXPECT_TRUE(s->Load("rel.dmf"));
  EXPECT_TRUE(Logged("Loading Skeleton " + DREV::GetWorkingFolder() + "rel.dmf"));
  EXPECT_EQ(s->BoneCount, 1u);
  s->Release();
}

TEST_F(ModelTest, DistanceMapPointsAndTheirAbsence) {
  DmfWriter with, without;
  with.Header();
  with.Points({{1, 2, 3}, {4, 5, 6}});
  without.Header();
  // A file without points loads successfully and leaves an empty list. Only a points chunk that
  // contradicts itself makes Load fail.
  without.Chunk(99, "");
  auto* a = new DREV::DistanceMap();
  auto* b = new DREV::DistanceMap();
  EXPECT_TRUE(a->Load(Save("with.dmf", with)));
  EXPECT_TRUE(Logged("Loading Distance Map Mesh File File " + Path("with.dmf")));
  EXPECT_TRUE(b->Load(Save("without.dmf", without)));
  ASSERT_EQ(a->Points.size(), 2u);
  EXPECT_EQ(a->Points[1], (DREV::Vector3{4, 5, 6}));
  // Two points of three 4-byte floats: 2 * 12 = 24.
  EXPECT_EQ(a->GetByteSize(), 24u);
  EXPECT_TRUE(b->Points.empty());
  EXPECT_EQ(b->GetByteSize(), 0u);
  a->Release();
  b->Release();
}

// The assertion reports of the loaders, each with its asset left empty.
TEST_F(ModelTest, MissingFilesAndChunksGoToTheAssertionReport) {
  DmfWriter noSkeleton, wrongOrder;
  noSkeleton.Header();
  // Gives the searches for a skeleton and for animations a chunk to pass before they reach the end
  // of the file.
  noSkeleton.Chunk(99, "xyz");
  wrongOrder.Header();
  wrongOrder.MeshInfo(1, 0);  // bounds must come first
  Save("noskel.dmf", noSkeleton);
  Save("order.dmf", wrongOrder);

  struct Case {
    const char* what;
    // Loads the asset and returns whether it was left empty. It runs in the loop below, after the
    // reports are cleared.
    std::function<bool()> load;
    std::string report;
  } cases[] = {
      {"missing mesh",
       [&] {
         Held<DREV::Mesh> m(LoadMesh(Path("none.dmf")));
         return Empty(*m);
       },
       "file.is_open(): Could not Find Model File " + Path("none.dmf")},
      {"chunk out of order",
       [&] {
         Held<DREV::Mesh> m(LoadMesh(Path("order.dmf")));
         return Empty(*m);
       },
       "c.Mark == chunktype: Not Valid Chunk Type"},
      {"no skeleton",
       [&] {
         // CreateSkeleton returns an object even when the file has no skeleton, and
         // CreateAnimationSet does the same for animations, so both results can be looked into
         // directly.
         Held<DREV::Skeleton> s(DREV::DMLoader::CreateSkeleton(Path("noskel.dmf")));
         return s->BoneCount == 0 && s->Bones.empty();
       },
       "Bone.Mark!=0: Could not find skeleton"},
      {"no animations",
       [&] {
         Held<DREV::AnimationSet> s(DREV::DMLoader::CreateAnimationSet(Path("noskel.dmf")));
         return s->AnimationCount == 0;
       },
       "Animations.Mark!=0: could not find animation"},
  };
  for (const Case& c : cases) {
    reports.clear();
    EXPECT_TRUE(c.load()) << c.what;
    ASSERT_FALSE(reports.empty()) << c.what;
    // Only the first report is compared, so a failure may cause further ones after it.
    EXPECT_EQ(reports.front(), c.report) << c.what;
  }
}

// A file whose counts or indices do not agree with its bytes or its tables.
struct BadMesh {
  const char* what;
  // Fills an empty writer with the whole file. The skeleton and animation tables further down use
  // the same struct.
  std::function<void(DmfWriter&)> write;
};

drevtools::DmfSubMesh With(std::function<void(drevtools::DmfSubMesh&)> change) {
  // Starts from a valid quad, so the field that is changed is the only thing wrong with the part.
  drevtools::DmfSubMesh s = QuadPart();
  change(s);
  return s;
}

void Write(DmfWriter& w, uint32_t kind, const std::vector<drevtools::DmfSubMesh>& subs) {
  w.Mesh(1, kMin, kMax, kind, subs);
}

TEST_F(ModelTest, MalformedMeshesAreLoggedAndLeaveTheMeshEmpty) {
  // The quad has 4 vertices and 2 faces, so index 4 and neighbour 2 are the first values out of
  // range. They would pass a check that is off by one.
  const BadMesh cases[] = {
      {"index past the vertices", [](DmfWriter& w) { Write(w, 0, {With([](auto& s) { s.indices[4] = 4; })}); }},
      {"neighbour past the faces", [](DmfWriter& w) { Write(w, 0, {With([](auto& s) { s.adjacency[0] = 2; })}); }},
      {"fewer indices than faces",
       [](DmfWriter& w) {
         drevtools::DmfSubMesh s = QuadPart();
         DmfWriter tmp;
         w.Header();
         w.Bounds(1, kMin, kMax);
         w.MeshInfo(1, 0);
         // The info chunk claims 3 faces, which need 9 indices, while the quad's chunks that
         // follow hold 6.
         w.Chunk(3, DmfWriter::U32(0) + DmfWriter::U32(~0u) + DmfWriter::U32(0) + DmfWriter::U32(3));
         tmp.SubMesh(s);
         // Drops the quad's own info chunk, 8 bytes of header and 16 of data, so that the one
         // written above takes its place.
         w.Raw(tmp.Bytes().substr(8 + 16));  // chunks 4, 5, 6 of the two-face part
       }},
      {"five influences a vertex",
       [](DmfWriter& w) {
         Write(w, 2, {With([](auto& s) {
                 s.influencesPerVertex = 5;
                 // 4 vertices * 5 = 20 entries, so the list agrees with its count and only the
                 // number per vertex is too high. A skinned vertex has room for four.
                 s.influences.assign(20, {0.2f, 0});
               })});
       }},
      {"influences short of the vertices",
       [](DmfWriter& w) {
         Write(w, 2, {With([](auto& s) {
                 s.influencesPerVertex = 2;
                 // 4 vertices * 2 need 8 entries, one more than are given.
                 s.influences.assign(7, {0.5f, 0});
               })});
       }},
      {"index count past its chunk",
       [](DmfWriter& w) {
         w.Header();
         w.Bounds(1, kMin, kMax);
         w.MeshInfo(1, 0);
         w.Chunk(3, DmfWriter::U32(0) + DmfWriter::U32(~0u) + DmfWriter::U32(0) + DmfWriter::U32(2));
         // The count asks for 2 GiB of 16-bit indices from a chunk that holds one. A loader that
         // sized its array before looking at the chunk's length would try to allocate that.
         w.Chunk(4, DmfWriter::U32(0x40000000) + DmfWriter::U16(0));
         w.Chunk(99, std::string(64, '\0'));  // room for the sub-mesh the info promises
       }},
      {"vertex chunk running past the file",
       [](DmfWriter& w) {
         DmfWriter whole;
         Write(whole, 0, {QuadPart()});
         // The vertices are the last chunk of this file, so the cut leaves a header that promises
         // 40 bytes more than there are.
         w.Raw(whole.Bytes().substr(0, whole.Bytes().size() - 40));
       }},
      {"sub-mesh count beyond the file",
       [](DmfWriter& w) {
         w.Header();
         w.Bounds(1, kMin, kMax);
         w.MeshInfo(0x10000000, 0);
         w.SubMesh(QuadPart());
       }},
      {"second sub-mesh missing",
       [](DmfWriter& w) {
         w.Header();
         w.Bounds(1, kMin, kMax);
         // The first sub-mesh is complete and already read when the second is not found, and it
         // has to be thrown away too.
         w.MeshInfo(2, 0);
         w.SubMesh(QuadPart());
       }},
      {"rigid ids repeated",
       [](DmfWriter& w) {
         // Rigid part ids are places in a table with one entry for each part, so two parts must
         // have the ids 0 and 1. A repeated id would leave a place unfilled, and id 2 or parent 5
         // in the next cases points outside the table.
         Write(w, 1, {QuadPart(0), QuadPart(0)});
       }},
      {"rigid id past the parts",
       [](DmfWriter& w) {
         Write(w, 1, {QuadPart(0), QuadPart(2, 0)});
       }},
      {"rigid parent past the parts",
       [](DmfWriter& w) {
         Write(w, 1, {QuadPart(0), QuadPart(1, 5)});
       }},
      {"more vertices than 16-bit indices reach",
       [](DmfWriter& w) {
         drevtools::DmfSubMesh big = QuadPart();
         // Each part alone fits 16-bit indices, but all parts share one vertex buffer, and 40000 +
         // 40000 = 80000 is more than the 65536 vertices such indices can reach.
         big.vertices.resize(40000, Vert(0, 0, 0));
         drevtools::DmfSubMesh second = big;
         second.id = 1;
         Write(w, 0, {big, second});
       }},
  };
  for (const BadMesh& c : cases) {
    DmfWriter w;
    c.write(w);
    const std::string file = Save("bad.dmf", w);
    Held<DREV::Mesh> m(LoadMesh(file));
    EXPECT_TRUE(Empty(*m)) << c.what;
    EXPECT_TRUE(Logged("Bad model file " + file)) << c.what;
    // A failed load leaves the caller's reference as the only one.
    EXPECT_EQ(m->GetRefCount(), 1) << c.what;
  }
}

TEST_F(ModelTest, MalformedSkeletonsAndAnimationsAreLoggedAndLeftEmpty) {
  const BadMesh skeletons[] = {
      {"bound parent past the bones",
       [](DmfWriter& w) {
         drevtools::DmfBone b;
         // Two bones have the indices 0 and 1, so 2 is the first parent out of range.
         b.parent = 2;
         w.Header();
         w.Skeleton({drevtools::DmfBone{}, b});
       }},
      {"named parent past the bones",
       [](DmfWriter& w) {
         w.Header();
         w.NamedSkeleton({{"A", 0xFFFFFFFFu}, {"B", 7}});
       }},
      {"bone count past its chunk",
       [](DmfWriter& w) {
         w.Header();
         // The chunk ends right after its count, with no bytes for even one bone.
         w.Chunk(9, DmfWriter::U32(1000));
       }},
      {"name without its end",
       [](DmfWriter& w) {
         w.Header();
         // Appending the literal does not add its closing zero, so the name has to stop at the end
         // of the chunk.
         w.Chunk(16, DmfWriter::U32(1) + "HipsHips");
       }},
  };
  for (const BadMesh& c : skeletons) {
    DmfWriter w;
    c.write(w);
    Held<DREV::Skeleton> s(DREV::DMLoader::CreateSkeleton(Save("bad.dmf", w)));
    EXPECT_EQ(s->BoneCount, 0u) << c.what;
    // Roots and BoneTable hold pointers to bones, so they have to be emptied together with Bones.
    EXPECT_TRUE(s->Bones.empty() && s->Roots.empty() && s->BoneTable.empty()) << c.what;
    EXPECT_TRUE(Logged("Bad model file " + Path("bad.dmf"))) << c.what;
  }
  const BadMesh animations[] = {
      {"key count past its chunk",
       [](DmfWriter& w) {
         w.Header();
         w.Chunk(7, DmfWriter::U32(1));
         // One path claims 5 keys. A key is time, position, rotation and scale, 1 + 3 + 4 + 3
         // floats or 44 bytes, so the zeros below are enough for one key out of the 220 bytes
         // needed.
         w.Chunk(8, DmfWriter::Str("Walk") + DmfWriter::F32(1) + DmfWriter::U32(0) + DmfWriter::U32(1) +
                        DmfWriter::U32(5) + std::string(44, '\0'));
       }},
      {"animation count past the file",
       [](DmfWriter& w) {
         w.Header();
         w.Animations({drevtools::DmfAnimation{"A", 1, {}}});
         std::string b = w.Bytes();
         // The file header chunk takes 8 + 8 bytes and the header of chunk 7 another 8, so byte 24
         // is the first of the count. Changing it makes the file claim far more animations than
         // the one it holds.
         b[8 + 8 + 8] = char(0x7F);  // the count of chunk 7
         // A new writer is needed because the changed bytes are already a whole file, and Raw
         // would append them to the old one.
         w = DmfWriter();
         w.Raw(b);
       }},
      {"second animation missing",
       [](DmfWriter& w) {
         w.Header();
         w.Chunk(7, DmfWriter::U32(2));
         // This animation is valid and is read before the search for the second one fails, yet the
         // set must end up empty.
         w.Chunk(8, DmfWriter::Str("A") + DmfWriter::F32(1) + DmfWriter::U32(0) + DmfWriter::U32(0));
         w.Chunk(99, std::string(30, '\0'));
       }},
  };
  for (const BadMesh& c : animations) {
    DmfWriter w;
    c.write(w);
    Held<DREV::AnimationSet> s(DREV::DMLoader::CreateAnimationSet(Save("bad.dmf", w)));
    EXPECT_EQ(s->AnimationCount, 0u) << c.what;
    EXPECT_TRUE(s->Animations.empty()) << c.what;
    EXPECT_TRUE(Logged("Bad model file " + Path("bad.dmf"))) << c.what;
  }
}

TEST_F(ModelTest, DistanceMapCountPastItsChunkLeavesNoPoints) {
  DmfWriter w;
  w.Header();
  // Three points need 36 bytes and 24 follow. The two that would fit are not kept either.
  w.Chunk(160, DmfWriter::U32(3) + std::string(24, '\0'));
  auto* d = new DREV::DistanceMap();
  EXPECT_FALSE(d->Load(Save("bad.dmf", w)));
  EXPECT_TRUE(d->Points.empty());
  EXPECT_TRUE(Logged("Bad model file " + Path("bad.dmf")));
  d->Release();
}

}  // namespace
