// The 3DS reader on files written by our own writer: objects in file order, skipped chunks,
// the chunk trace in the working folder, a missing file, and malformed files, which are
// logged and leave the mesh empty.
#include <gtest/gtest.h>

#include "../support/ModelFixture.h"
#include "graphics/model/ThreeDSReader.h"

using namespace drevtest;
using drevtools::ThreeDsChunk;
using drevtools::ThreeDsWriter;

namespace {

// Builds one object with a single face, told apart by its x: Triangle("B", 5) has its vertices at
// x = 5, 5 and 6. The three coordinates differ, so a mix-up of vertices or of U and V shows.
ThreeDsChunk Triangle(const std::string& name, float x) {
  return ThreeDsWriter::Object(
      name, {ThreeDsWriter::Vertices({{x, 0, 0}, {x, 0, 1}, {x + 1, 0, 1}}), ThreeDsWriter::Faces({0, 1, 2}),
             ThreeDsWriter::Coords({{0, 0}, {0, 1}, {1, 1}})});
}

DREV::Mesh* Load3ds(const std::string& path) {
  // Starts as null, and Load puts the mesh into it. The tests dereference the result even for
  // missing and malformed files, so Load has to hand back a mesh on failure as well, only an empty
  // one.
  DREV::Mesh* m = nullptr;
  DREV::ThreeDSReader::Load(m, path);
  return m;
}

TEST_F(ModelTest, TwoObjectsGiveTwoSubMeshesInFileOrder) {
  Held<DREV::Mesh> m(Load3ds(Save("two.3ds", ThreeDsWriter::File({Triangle("A", 0), Triangle("B", 5)}))));
  ASSERT_EQ(m->SubMeshes.size(), 2u);
  EXPECT_EQ(m->SubMeshes[0]->Vertices[0].Position.x, 0.0f);
  EXPECT_EQ(m->SubMeshes[1]->Vertices[0].Position.x, 5.0f);
  // The third coordinate pair is (1, 1) and the second (0, 1), so these two lines also show that V
  // is taken as written and not turned over.
  EXPECT_EQ(m->SubMeshes[1]->Vertices[2].U, 1.0f);
  EXPECT_EQ(m->SubMeshes[1]->Vertices[1].V, 1.0f);
  EXPECT_EQ(m->SubMeshes[1]->FaceCount, 1u);
  EXPECT_EQ(m->SubMeshes[1]->IndexCount, 3u);
  EXPECT_TRUE(m->SubMeshes[1]->Adjacency.empty());
  // The sub-meshes lie one behind the other: A's three vertices take places 0 to 2, so B begins at
  // 3.
  EXPECT_EQ(m->SubMeshes[1]->BaseVertex, 3u);
  EXPECT_FALSE(m->NormalsGiven);
  EXPECT_FALSE(m->Skinned);
  // The reader computes no bounds. Radius and box stay zero although the vertices reach x = 6.
  EXPECT_EQ(m->Radius, 0.0f);
  EXPECT_EQ(m->BoxMax, DREV::Vector3{});
  EXPECT_NE(m->GetGeometry(), nullptr);
  EXPECT_TRUE(reports.empty());
}

TEST_F(ModelTest, SkippedChunksAndTheTraceOfTheChunksMet) {
  ThreeDsChunk faces = ThreeDsWriter::Faces({0, 1, 2});
  // Nested in the faces chunk and not beside it, so the reader has to go on into the children
  // after the face data.
  faces.children.push_back({0x4130, ThreeDsWriter::Str("Red") + ThreeDsWriter::U16(1) + ThreeDsWriter::U16(0), {}});
  ThreeDsChunk object = ThreeDsWriter::Object(
      "Thing", {ThreeDsWriter::Vertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}),
                ThreeDsChunk{0x4999, std::string(10, '\x7f'), {}},  // unknown, inside the mesh
                faces, ThreeDsChunk{0x4150, std::string(4, '\0'), {}}, ThreeDsChunk{0x4160, std::string(48, '\0'), {}},
                ThreeDsWriter::Coords({{0.5f, 0.25f}})});
  ThreeDsChunk main = ThreeDsWriter::File({object});
  // children[1] is the editor chunk that holds the objects. The first chunk added here leaves no
  // line in the trace, yet it must be passed over by its length for the key framer behind it to be
  // found.
  main.children[1].children.push_back({0xAFFF, std::string(20, '\0'), {}});
  main.children[1].children.push_back({0xB000, std::string(8, '\0'), {}});
  Held<DREV::Mesh> m(Load3ds(Save("trace.3ds", main)));
  ASSERT_EQ(m->SubMeshes.size(), 1u);
  EXPECT_EQ(m->SubMeshes[0]->FaceCount, 1u);
  EXPECT_EQ(m->SubMeshes[0]->Vertices[0].U, 0.5f);
  EXPECT_EQ(m->SubMeshes[0]->Vertices[0].V, 0.25f);
  // One coordinate pair for three vertices is accepted: vertex 0 takes it and the others stay at
  // zero. The opposite case, more pairs than vertices, is among the malformed files below.
  EXPECT_EQ(m->SubMeshes[0]->Vertices[1].U, 0.0f);
  EXPECT_EQ(ReadFile(DREV::GetWorkingFolder() + "output.txt"),
            "Main Chunk\nVersion\nEditor Info\nMesh Version\nObject Chunk\nMesh\nMesh Vertices\nMesh Faces\n"
            "1 Num Faces \nFace Materials\nCoord System\nMesh Coords\nKey Framer\n");
  // Made anew on every load.
  Held<DREV::Mesh> again(Load3ds(Save("one.3ds", ThreeDsWriter::File({}))));
  EXPECT_EQ(ReadFile(DREV::GetWorkingFolder() + "output.txt"), "Main Chunk\nVersion\nEditor Info\nMesh Version\n");
  // A file of no geometry is logged, not taken for a device that refused its buffers.
  EXPECT_EQ(again->GetGeometry(), nullptr);
  EXPECT_TRUE(Logged("Mesh " + Path("one.3ds") + ": no faces to draw"));
  EXPECT_TRUE(reports.empty());
}

TEST_F(ModelTest, TwelveFacesAreTracedWithTheirCount) {
  std::vector<uint16_t> idx;
  // All twelve faces use the same three vertices, which keeps the file small while the face count
  // has two digits.
  for (int f = 0; f < 12; ++f) idx.insert(idx.end(), {0, 1, 2});
  Held<DREV::Mesh> m(Load3ds(Save("twelve.3ds", ThreeDsWriter::File({ThreeDsWriter::Object(
                                                    "T", {ThreeDsWriter::Vertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}),
                                                          ThreeDsWriter::Faces(idx)})}))));
  EXPECT_EQ(m->TotalFaces, 12u);
  // The leading line break ties the number to the start of its line, so a trace of "112 Num Faces"
  // would not pass.
  EXPECT_NE(ReadFile(DREV::GetWorkingFolder() + "output.txt").find("\n12 Num Faces \n"), std::string::npos);
}

TEST_F(ModelTest, MissingThreeDsFileIsLoggedAndLeavesTheMeshUnbuilt) {
  Held<DREV::Mesh> m(Load3ds(Path("gone.3ds")));
  EXPECT_TRUE(Empty(*m));
  EXPECT_TRUE(Logged("Could not Find Model File " + Path("gone.3ds")));
  EXPECT_TRUE(reports.empty());
}

// Wraps the chunks into a file with one object. In the tree this gives, the object is
// children[1].children[1], the path used below to falsify its length.
ThreeDsChunk MeshOf(std::vector<ThreeDsChunk> chunks) {
  return ThreeDsWriter::File({ThreeDsWriter::Object("X", std::move(chunks))});
}

TEST_F(ModelTest, MalformedThreeDsFilesAreLoggedAndLeaveTheMeshEmpty) {
  const auto verts = ThreeDsWriter::Vertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}});
  struct Case {
    const char* what;
    std::string bytes;
  };
  ThreeDsChunk shortChild = MeshOf({verts, ThreeDsWriter::Faces({0, 1, 2})});
  shortChild.children[1].children[1].forcedLength = 3;  // the object chunk: shorter than a header
  ThreeDsChunk overrun = MeshOf({verts, ThreeDsWriter::Faces({0, 1, 2})});
  overrun.children[1].children[1].forcedLength = 5000;  // the object chunk
  // Claims 500 vertices, but the 12 bytes that follow hold only one of three floats.
  ThreeDsChunk manyVerts = MeshOf({ThreeDsChunk{0x4110, ThreeDsWriter::U16(500) + std::string(12, '\0'), {}}});
  // Claims 9 faces with 8 bytes behind the count, room for one record of four 16-bit values.
  ThreeDsChunk manyFaces = MeshOf({verts, ThreeDsChunk{0x4120, ThreeDsWriter::U16(9) + std::string(8, '\0'), {}}});
  // Kept as bytes so that the tail can be cut off: the chunk lengths in it then reach 7 bytes past
  // the end of the file.
  const std::string whole = MeshOf({verts, ThreeDsWriter::Faces({0, 1, 2})}).Bytes();
  const Case cases[] = {
      {"index past the vertices", MeshOf({verts, ThreeDsWriter::Faces({0, 1, 3})}).Bytes()},
      {"coordinates before any vertices", MeshOf({ThreeDsWriter::Coords({{0, 0}}), verts}).Bytes()},
      {"more coordinates than vertices",
       MeshOf({verts, ThreeDsWriter::Faces({0, 1, 2}), ThreeDsWriter::Coords({{0, 0}, {0, 0}, {0, 0}, {0, 0}})})
           .Bytes()},
      {"chunk shorter than its header", shortChild.Bytes()},
      {"chunk longer than its parent", overrun.Bytes()},
      {"vertex count past its chunk", manyVerts.Bytes()},
      {"face count past its chunk", manyFaces.Bytes()},
      {"file cut in the middle", whole.substr(0, whole.size() - 7)},
      {"empty file", ""},
  };
  for (const Case& c : cases) {
    const std::string path = Path("bad.3ds");
    WriteFile(path, c.bytes);
    Held<DREV::Mesh> m(Load3ds(path));
    // Several files turn bad only after good vertices were read, such as index 3 against vertices
    // 0 to 2. Nothing of that part may remain in the mesh.
    EXPECT_TRUE(Empty(*m)) << c.what;
    EXPECT_TRUE(Logged("Bad model file " + path)) << c.what;
  }
  EXPECT_TRUE(reports.empty());
}

}  // namespace
