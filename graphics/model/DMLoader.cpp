/*
 * Turns the chunks of a model file into a mesh, a skeleton, a set of animations or a list of
 * points. Each public Load function opens a FileParse, hands it to the matching Read function and,
 * if that fails, reports it and empties the target so that no half-read data stays. The Read
 * functions share a pattern: Expect or FindChunk enters a chunk, counts are checked before memory
 * is sized by them, the fields are read, and Finish tests them together and moves on to the next
 * chunk.
 */
#include "graphics/model/DMLoader.h"

#include "DREV/base/Assert.h"
#include "DREV/console/Console.h"
#include "graphics/model/Animation.h"
#include "graphics/model/AnimationSet.h"
#include "graphics/model/ChunkReader.h"
#include "graphics/model/DistanceMap.h"
#include "graphics/model/Mesh.h"
#include "graphics/model/Skeleton.h"

namespace DREV {

namespace {

// Chunk identifiers.
enum : uint32_t {
  kFileHeader = 1,
  kMeshInfo = 2,
  kSubMeshHeader = 3,
  kIndices = 4,
  kAdjacency = 5,
  kVertices = 6,
  kAnimationList = 7,
  kAnimation = 8,
  kBoundSkeleton = 9,
  kInfluences = 10,
  kBounds = 11,
  kNodes = 13,
  kNamedSkeleton = 16,
  kPoints = 160,
  kExtraWord = 170,
};

constexpr uint32_t kRigidParts = 1;
constexpr uint32_t kSkinned = 2;
constexpr uint16_t kNoNeighbour = 0xFFFF;
// Bytes of the records the counts multiply.
constexpr uint64_t kVertexBytes = 32;
constexpr uint64_t kInfluenceBytes = 8;
constexpr uint64_t kNodeBytes = 12;
// The parent word and a 4 by 4 matrix of floats: 4 + 64 bytes.
constexpr uint64_t kBoundBoneBytes = 68;
constexpr uint64_t kPointBytes = 12;
// The least a sub-mesh takes: headers of chunks 3 to 6, chunk 3's fields and three counts.
constexpr uint64_t kLeastSubMeshBytes = 4 * ChunkHeader::kBytes + 16 + 3 * 4;
// The least an animation chunk takes: header, empty name, length, rate and path count.
constexpr uint64_t kLeastAnimationBytes = ChunkHeader::kBytes + 1 + 12;
// Where the assertion report places a file without a skeleton or animation list.
constexpr int kNoSkeletonLine = 173;
constexpr int kNoAnimationLine = 68;

// The reader of one file with the reason it was refused.
class FileParse {
 public:
  explicit FileParse(const std::string& name) : mName(name) {}
  bool Open() { return mReader.Open(mName); }
  ChunkReader& Reader() { return mReader; }

  bool Bad(const std::string& why) {
    // The first reason is kept. Callers often call Bad again on the way out with a more general
    // one, as the influence chunk does after a failed Expect.
    if (mWhy.empty()) mWhy = why;
    return false;
  }
  // A chunk that must come next, wholly inside the file.
  bool Expect(uint32_t mark, ChunkHeader& h) {
    h = mReader.ReadChunk(mark);
    if (h.Mark == 0) return Bad("chunk " + std::to_string(mark) + " expected");
    return Inside(h);
  }
  bool Inside(const ChunkHeader& h) {
    // The reader cuts its limit to the file but leaves End as the header states it, so this
    // comparison is what finds a chunk that was cut off.
    if (h.End > mReader.FileSize()) return Bad("chunk " + std::to_string(h.Mark) + " runs past the end of the file");
    return true;
  }
  // The chunk's fields were all there; goes on after the chunk.
  bool Finish(const ChunkHeader& h) {
    // Most field reads are not checked one by one; a failed reader stays failed, so this test
    // covers them. It has to come before Seek, which clears the failure.
    if (mReader.Failed()) return Bad("chunk " + std::to_string(h.Mark) + " is shorter than its fields");
    // Going to End rather than staying put also passes over bytes the chunk holds beyond the
    // fields read.
    mReader.Seek(h.End);
    return true;
  }
  // A count of records of a size that must fit in what is left of the chunk.
  bool Count(uint32_t& n, uint64_t recordBytes, const char* what) {
    if (!mReader.ReadU32(n)) return Bad(std::string("no ") + what + " count");
    // Multiplied in 64 bits: 134217728 vertices of 32 bytes make 4294967296, which would be 0 in
    // 32 bits and pass. Callers resize only after this test, so a false count cannot ask for more
    // records than the chunk could hold.
    if (uint64_t(n) * recordBytes > mReader.Remaining())
      return Bad(std::to_string(n) + " " + what + " do not fit their chunk");
    return true;
  }
  bool Words(int n) {
    for (int i = 0; i < n; ++i) mReader.Skip(4);
    return !mReader.Failed();
  }
  bool Vector(Vector3& v) { return mReader.ReadF32(v.x) && mReader.ReadF32(v.y) && mReader.ReadF32(v.z); }
  void Report() const { Console::Instance().Log("Bad model file " + mName + ": " + mWhy, LOG_ERROR); }

 private:
  std::string mName;
  ChunkReader mReader;
  std::string mWhy;
};

bool ReadSubMesh(FileParse& p, Mesh& mesh, uint32_t index, uint32_t count) {
  ChunkReader& r = p.Reader();
  // A search, not Expect: chunks of other kinds may stand before a sub-mesh and are passed over.
  // The chunks for indices, adjacency and vertices must then follow directly, in that order.
  ChunkHeader h = r.FindChunk(kSubMeshHeader);
  if (h.Mark == 0) return p.Bad("sub-mesh " + std::to_string(index) + " of " + std::to_string(count) + " missing");
  if (!p.Inside(h)) return false;
  SubMesh& sub = *mesh.AddSubMesh();
  uint32_t id = 0, parent = 0;
  r.ReadU32(id);
  r.ReadU32(parent);
  r.ReadU32(sub.Word1);
  r.ReadU32(sub.FaceCount);
  sub.ID = int32_t(id);
  sub.ParentIndex = int32_t(parent);
  if (!p.Finish(h)) return false;

  uint32_t n = 0;
  if (!p.Expect(kIndices, h) || !p.Count(n, 2, "indices")) return false;
  sub.Indices.resize(n);
  for (uint16_t& i : sub.Indices) r.ReadU16(i);
  sub.IndexCount = n;
  if (!p.Finish(h)) return false;

  if (!p.Expect(kAdjacency, h) || !p.Count(n, 2, "adjacency entries")) return false;
  sub.Adjacency.resize(n);
  for (int32_t& a : sub.Adjacency) {
    uint16_t v = 0;
    r.ReadU16(v);
    // Entries are 16 bits in the file and 32 in memory, so 0xFFFF can become -1 while 0xFFFE stays
    // the valid number 65534.
    a = v == kNoNeighbour ? -1 : int32_t(v);
  }
  sub.IndexCount = n;
  if (!p.Finish(h)) return false;

  if (!p.Expect(kVertices, h) || !p.Count(n, kVertexBytes, "vertices")) return false;
  sub.VertexCount = n;
  sub.Vertices.resize(n);
  for (MeshVertex& v : sub.Vertices) {
    p.Vector(v.Position);
    r.ReadF32(v.U);
    r.ReadF32(v.V);
    p.Vector(v.Normal);
  }
  if (!p.Finish(h)) return false;

  // An optional chunk is only peeked at, so when it is absent the reader still stands at the
  // header of whatever comes next.
  if (r.PeekMark() == kInfluences) {
    uint32_t m = 0;
    if (!p.Expect(kInfluences, h) || !p.Words(1) || !r.ReadU32(m)) return p.Bad("influence chunk too short");
    // Bounding m first also keeps the product below within 64 bits; two full 32-bit counts times 8
    // would need 67.
    if (m > SubMesh::kMaxInfluences) return p.Bad(std::to_string(m) + " influences a vertex (at most 4)");
    if (uint64_t(sub.VertexCount) * m * kInfluenceBytes > r.Remaining())
      return p.Bad("the influences do not fit their chunk");
    sub.InfluencesPerVertex = m;
    sub.Influences.resize(size_t(sub.VertexCount) * m);
    for (BoneInfluence& inf : sub.Influences) {
      r.ReadF32(inf.Weight);
      r.ReadU8(inf.BoneIndex);
      // Weight and bone index take 5 bytes; these 3 fill the record up to the 8 that the size test
      // counted.
      r.Skip(3);
    }
    if (!p.Finish(h)) return false;
  }
  if (r.PeekMark() == kExtraWord) {
    if (!p.Expect(kExtraWord, h)) return false;
    r.ReadU32(sub.Word2);
    if (!p.Finish(h)) return false;
  }
  std::string why;
  if (!sub.CheckGeometry(&why)) return p.Bad(why);
  return true;
}

bool ReadMesh(FileParse& p, Mesh& mesh) {
  ChunkReader& r = p.Reader();
  ChunkHeader h;
  if (!p.Expect(kFileHeader, h) || !p.Words(2) || !p.Finish(h)) return false;
  if (!p.Expect(kBounds, h)) return false;
  r.ReadF32(mesh.Radius);
  p.Vector(mesh.BoxMin);
  p.Vector(mesh.BoxMax);
  if (!p.Finish(h)) return false;
  uint32_t count = 0, kind = 0;
  if (!p.Expect(kMeshInfo, h)) return false;
  r.ReadU32(count);
  r.ReadU32(kind);
  if (!p.Finish(h)) return false;
  mesh.RigidParts = kind == kRigidParts;
  mesh.Skinned = kind == kSkinned;
  mesh.NormalsGiven = true;
  // Refused before any sub-mesh is made. Each needs at least 32 + 16 + 12 = 60 bytes, so a count
  // of 100 needs 6000 bytes after this point.
  if (uint64_t(count) * kLeastSubMeshBytes > r.FileSize() - r.Tell())
    return p.Bad(std::to_string(count) + " sub-meshes do not fit the file");
  uint64_t vertices = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (!ReadSubMesh(p, mesh, i, count)) return false;
    vertices += mesh.SubMeshes.back()->VertexCount;
    // The limit is for the whole mesh and is tested after each sub-mesh: with 40000 vertices and
    // then 30000, the second one is refused.
    if (vertices > Mesh::kMaxVertices) return p.Bad(std::to_string(vertices) + " vertices (at most 65536)");
  }
  if (mesh.RigidParts && r.PeekMark() == kNodes) {
    uint32_t n = 0;
    if (!p.Expect(kNodes, h) || !p.Count(n, kNodeBytes, "nodes")) return false;
    mesh.ExtraNodes.resize(n);
    for (Bone& b : mesh.ExtraNodes) {
      uint32_t id = 0, parent = 0;
      r.ReadU32(id);
      r.ReadU32(parent);
      r.ReadU32(b.Flags);
      b.ID = int32_t(id);
      b.ParentIndex = int32_t(parent);
    }
    if (!p.Finish(h)) return false;
  }
  std::string why;
  if (mesh.RigidParts && !mesh.Skinned && !mesh.CheckPartIds(&why)) return p.Bad(why);
  return true;
}

// The parents of a loaded skeleton lie in its table.
bool CheckParents(FileParse& p, const Skeleton& s) {
  for (size_t i = 0; i < s.Bones.size(); ++i) {
    int32_t parent = s.Bones[i].ParentIndex;
    if (parent != -1 && (parent < 0 || size_t(parent) >= s.Bones.size()))
      return p.Bad("bone " + std::to_string(i) + " has parent " + std::to_string(parent) + " of " +
                   std::to_string(s.Bones.size()) + " bones");
  }
  return true;
}

// 0: a bad file; 1: read; 2: neither skeleton chunk present.
int ReadSkeleton(FileParse& p, Skeleton& s) {
  ChunkReader& r = p.Reader();
  ChunkHeader h;
  if (!p.Expect(kFileHeader, h) || !p.Words(2) || !p.Finish(h)) return 0;
  // Kept because the search for the bound skeleton runs on through the file when it finds none;
  // the named one is then looked for from here again.
  const uint64_t after = r.Tell();
  uint32_t b = 0;
  h = r.FindChunk(kBoundSkeleton);
  if (h.Mark != 0) {
    if (!p.Inside(h) || !p.Count(b, kBoundBoneBytes, "bones")) return 0;
    s.Bones.resize(b);
    for (uint32_t i = 0; i < b; ++i) {
      Bone& bone = s.Bones[i];
      uint32_t parent = 0;
      r.ReadU32(parent);
      // A stored 0xFFFFFFFF becomes -1, the one value outside the table that CheckParents accepts.
      bone.ParentIndex = int32_t(parent);
      bone.ID = int32_t(i);
      bone.BindMatrix = std::make_unique<Matrix4>();
      for (auto& row : bone.BindMatrix->m)
        for (float& f : row) r.ReadF32(f);
    }
  } else {
    r.Seek(after);
    h = r.FindChunk(kNamedSkeleton);
    if (h.Mark == 0) return 2;
    // A named bone takes at least its name's zero byte and its parent word.
    if (!p.Inside(h) || !p.Count(b, 5, "bones")) return 0;
    s.Bones.resize(b);
    for (uint32_t i = 0; i < b; ++i) {
      Bone& bone = s.Bones[i];
      uint32_t parent = 0;
      // Leaving the loop is enough: the reader has failed by now, and Finish below turns that into
      // the refusal.
      if (!r.ReadString(bone.Name) || !r.ReadU32(parent)) break;
      bone.ParentIndex = int32_t(parent);
      bone.ID = int32_t(i);
    }
  }
  if (!p.Finish(h) || !CheckParents(p, s)) return 0;
  s.BoneCount = b;
  // CheckParents has passed, so each ParentIndex is now -1 or a place in Bones.
  s.FillBoneTable();
  s.LinkBones();
  return 1;
}

// Whether the animations were read whole; missing is set when the file has no animation list.
bool ReadAnimations(FileParse& p, AnimationSet& set, bool& missing) {
  ChunkReader& r = p.Reader();
  ChunkHeader h;
  if (!p.Expect(kFileHeader, h) || !p.Words(2) || !p.Finish(h)) return false;
  h = r.FindChunk(kAnimationList);
  // Stays false when the file header itself is bad, so LoadAnimation logs that case and keeps its
  // assertion report for a sound header with no list after it.
  missing = h.Mark == 0;
  if (missing) return false;
  uint32_t count = 0;
  if (!p.Inside(h) || !r.ReadU32(count) || !p.Finish(h)) return p.Bad("animation list too short");
  if (uint64_t(count) * kLeastAnimationBytes > r.FileSize() - r.Tell())
    return p.Bad(std::to_string(count) + " animations do not fit the file");
  for (uint32_t i = 0; i < count; ++i) {
    // The set holds the animation before its fields are read, so on a failure the Clear in
    // LoadAnimation releases the unfinished one with the rest.
    Animation& a = *set.AddAnimation();
    if (!p.Expect(kAnimation, h) || !r.ReadString(a.Name) || !r.ReadF32(a.Length) || !p.Words(1))
      return p.Bad("animation " + std::to_string(i) + " too short");
    // Words(1) above skipped the word after the length, so the rate is 1 whatever the file holds
    // there.
    a.Rate = 1.0f;
    // A path takes at least its own 4-byte key count, so that is the smallest record to test with;
    // the keys are tested path by path below.
    if (!p.Count(a.PathCount, 4, "paths")) return false;
    a.Paths.resize(a.PathCount);
    for (AnimationPath& path : a.Paths) {
      if (!p.Count(path.KeyCount, AnimationKey::kFileBytes, "keys")) return false;
      path.Keys.resize(path.KeyCount);
      for (AnimationKey& k : path.Keys) {
        r.ReadF32(k.Time);
        p.Vector(k.Position);
        r.ReadF32(k.Rotation.w);
        r.ReadF32(k.Rotation.x);
        r.ReadF32(k.Rotation.y);
        r.ReadF32(k.Rotation.z);
        p.Vector(k.Scale);
      }
    }
    if (!p.Finish(h)) return false;
  }
  return true;
}

bool ReadDistanceMap(FileParse& p, DistanceMap& map) {
  ChunkReader& r = p.Reader();
  ChunkHeader h;
  if (!p.Expect(kFileHeader, h) || !p.Words(2) || !p.Finish(h)) return false;
  h = r.FindChunk(kPoints);
  // A file without a point chunk counts as read and leaves map.Points as it was.
  if (h.Mark == 0) return true;
  uint32_t n = 0;
  if (!p.Inside(h) || !p.Count(n, kPointBytes, "points")) return false;
  map.Points.resize(n);
  for (Vector3& v : map.Points) p.Vector(v);
  return p.Finish(h);
}

}  // namespace

bool DMLoader::LoadMesh(Mesh*& mesh, const std::string& fileName) {
  // A mesh made here goes to the caller through the reference parameter even when the load fails;
  // nothing below releases it.
  if (!mesh) mesh = new Mesh();
  FileParse p(fileName);
  if (!p.Open()) return false;
  mesh->FileName = fileName;
  Console::Instance().Log("Loading Mesh " + fileName, LOG_LOADING);
  if (!ReadMesh(p, *mesh)) {
    p.Report();
    mesh->Clear();
    // Set again after Clear, so that a mesh that failed to load still carries the name of its
    // file.
    mesh->FileName = fileName;
    return false;
  }
  // Gives back the file's bytes before Build, so they are not held in memory beside what it makes.
  p.Reader().Close();
  return mesh->Build();
}

bool DMLoader::LoadSkeleton(Skeleton*& skeleton, const std::string& fileName) {
  if (!skeleton) skeleton = new Skeleton();
  FileParse p(fileName);
  if (!p.Open()) return false;
  Console::Instance().Log("Loading Skeleton " + fileName, LOG_LOADING);
  int read = ReadSkeleton(p, *skeleton);
  if (read == 1) return true;
  if (read == 2 && ReportAssert("Bone.Mark!=0", "DMLoader.cpp", kNoSkeletonLine, "Could not find skeleton"))
    DebugBreak();
  // Result 2 leaves no reason in the parse, so only 0 is logged here; the skeleton is emptied for
  // both.
  if (read == 0) p.Report();
  skeleton->Clear();
  return false;
}

bool DMLoader::LoadAnimation(AnimationSet*& set, const std::string& fileName) {
  if (!set) set = new AnimationSet();
  FileParse p(fileName);
  if (!p.Open()) return false;
  Console::Instance().Log("Loading Animation File " + fileName, LOG_LOADING);
  bool missing = false;
  if (ReadAnimations(p, *set, missing)) return true;
  if (missing && ReportAssert("Animations.Mark!=0", "DMLoader.cpp", kNoAnimationLine, "could not find animation"))
    DebugBreak();
  if (!missing) p.Report();
  set->Clear();
  return false;
}

bool DMLoader::LoadDistanceMap(DistanceMap& map, const std::string& fileName) {
  FileParse p(fileName);
  if (!p.Open()) return false;
  Console::Instance().Log("Loading Distance Map Mesh File File " + fileName, LOG_LOADING);
  if (ReadDistanceMap(p, map)) return true;
  p.Report();
  map.Points.clear();
  return false;
}

Skeleton* DMLoader::CreateSkeleton(const std::string& fileName) {
  Skeleton* s = nullptr;
  // The result is dropped on purpose of the return value: LoadSkeleton makes the object before it
  // opens the file, so a bad file gives an empty skeleton, not null.
  LoadSkeleton(s, fileName);
  return s;
}

AnimationSet* DMLoader::CreateAnimationSet(const std::string& fileName) {
  AnimationSet* s = nullptr;
  // As with skeletons, a bad file gives an empty set. AnimationObj::Load hands this function to
  // the asset manager and then simply finds no animations to add.
  LoadAnimation(s, fileName);
  return s;
}

}  // namespace DREV
