/*
 * Reads a 3DS model into a mesh by walking its tree of chunks, each with a 2-byte id and a 4-byte
 * length. The whole file is loaded into memory, then the parser descends from the main chunk
 * through editor and object chunks, and each triangle chunk fills a new sub-mesh. A single read
 * position moves through the bytes, with reads held to the end of the enclosing chunk. The
 * finished parts are checked before the mesh is built.
 */
#include "graphics/model/ThreeDSReader.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "DREV/base/Files.h"
#include "DREV/console/Console.h"
#include "graphics/model/Mesh.h"
#include "platform/sys/PathResolver.h"

namespace DREV {

namespace {

enum : uint16_t {
  kVersion = 0x0002,
  kEditor = 0x3D3D,
  kMeshVersion = 0x3D3E,
  kMaterial = 0xAFFF,
  kObject = 0x4000,
  kKeyFramer = 0xB000,
  kTriangles = 0x4100,
  kVertexList = 0x4110,
  kFaceList = 0x4120,
  kFaceMaterial = 0x4130,
  kCoords = 0x4140,
  kSmoothing = 0x4150,
  kLocalAxes = 0x4160,
};

constexpr uint32_t kHeaderBytes = 6;
constexpr uint32_t kAxesBytes = 48;

struct Chunk {
  uint16_t id = 0;
  uint32_t length = 0;
  uint64_t start = 0;  // first byte of the header
  // The 64-bit start keeps this sum from wrapping, even for the largest 32-bit length.
  uint64_t End() const { return start + length; }
};

class Parse {
 public:
  Parse(std::vector<uint8_t> data, std::ofstream& trace, Mesh& mesh)
      : mData(std::move(data)), mTrace(trace), mMesh(mesh) {}

  bool Run() {
    Chunk main;
    if (!Header(main, mData.size())) return Bad("no main chunk");
    Trace("Main Chunk");
    return Scan(main, &Parse::MainChild);
  }
  const std::string& Why() const { return mWhy; }

 private:
  using Handler = bool (Parse::*)(const Chunk&);

  bool Bad(const std::string& why) {
    // Only the first reason is kept, because a failure passes back through the enclosing scans,
    // whose general messages would otherwise replace the specific one.
    if (mWhy.empty()) mWhy = why;
    return false;
  }
  void Trace(const std::string& line) { mTrace << line << "\n"; }

  // A header at the current position whose chunk ends by limit.
  bool Header(Chunk& c, uint64_t limit) {
    c.start = mPos;
    uint16_t id = 0;
    uint32_t length = 0;
    if (!U16(id, limit) || !U32(length, limit)) return false;
    c.id = id;
    c.length = length;
    // The length counts the header itself: a chunk at 100 with length 20 ends at 120 and holds 14
    // bytes of content.
    if (length < kHeaderBytes || c.End() > limit) {
      char text[96];
      std::snprintf(text, sizeof text, "chunk 0x%04X of %u bytes %s", unsigned(id), unsigned(length),
                    length < kHeaderBytes ? "is shorter than its header" : "overruns its parent");
      return Bad(text);
    }
    return true;
  }
  // Each child of c in turn, then on past c.
  bool Scan(const Chunk& c, Handler handle) {
    // Children are expected at the current position, so a handler must read its chunk's own data,
    // such as a name or face records, before scanning.
    while (mPos < c.End()) {
      Chunk child;
      if (!Header(child, c.End())) return Bad("chunk header cut short");
      if (!(this->*handle)(child)) return false;
      if (mPos > child.End()) return Bad("chunk read past its end");
      // Skips whatever the handler left unread, so handlers can simply return true for ids they
      // don't use.
      mPos = child.End();
    }
    return true;
  }
  bool Read(void* out, size_t bytes, uint64_t limit) {
    // Testing the position first keeps the unsigned subtraction from wrapping to a huge value.
    if (mPos > limit || limit - mPos < bytes) return false;
    std::memcpy(out, mData.data() + mPos, bytes);
    mPos += bytes;
    return true;
  }
  bool U16(uint16_t& v, uint64_t limit) {
    uint8_t b[2];
    if (!Read(b, 2, limit)) return false;
    // The low byte comes first whatever the machine's byte order: 0x34, 0x12 gives 0x1234.
    v = uint16_t(b[0] | b[1] << 8);
    return true;
  }
  bool U32(uint32_t& v, uint64_t limit) {
    uint8_t b[4];
    if (!Read(b, 4, limit)) return false;
    v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
  }
  bool F32(float& v, uint64_t limit) {
    uint32_t bits;
    if (!U32(bits, limit)) return false;
    std::memcpy(&v, &bits, sizeof v);
    return true;
  }
  bool Name(std::string& s, uint64_t limit) {
    s.clear();
    for (;;) {
      uint8_t b;
      // A name with no zero byte before the limit fails instead of running into the next chunk.
      if (!Read(&b, 1, limit)) return false;
      if (b == 0) return true;
      s.push_back(char(b));
    }
  }
  // A u16 count of records of a size that must fit the rest of the chunk.
  bool Count(uint16_t& n, uint64_t recordBytes, const Chunk& c, const char* what) {
    if (!U16(n, c.End())) return Bad(std::string("no ") + what + " count");
    // Checked before the callers resize anything: 1000 vertices of 12 bytes need 12000 bytes left
    // in the chunk.
    if (uint64_t(n) * recordBytes > c.End() - mPos) return Bad(std::to_string(n) + " " + what + " overrun their chunk");
    return true;
  }

  bool MainChild(const Chunk& c) {
    if (c.id == kVersion) {
      Trace("Version");
    } else if (c.id == kEditor) {
      Trace("Editor Info");
      return Scan(c, &Parse::EditorChild);
    }
    return true;
  }
  bool EditorChild(const Chunk& c) {
    switch (c.id) {
      case kMeshVersion: Trace("Mesh Version"); break;
      case kKeyFramer: Trace("Key Framer"); break;
      case kObject: {
        Trace("Object Chunk");
        std::string name;
        if (!Name(name, c.End())) return Bad("object name not ended");
        return Scan(c, &Parse::ObjectChild);
      }
      default: break;
    }
    return true;
  }
  bool ObjectChild(const Chunk& c) {
    if (c.id != kTriangles) return true;
    Trace("Mesh");
    // Set before the scan, because MeshChild writes through mSub without testing it.
    mSub = mMesh.AddSubMesh();
    return Scan(c, &Parse::MeshChild);
  }
  bool MeshChild(const Chunk& c) {
    SubMesh& sub = *mSub;
    const uint64_t end = c.End();
    switch (c.id) {
      case kVertexList: {
        Trace("Mesh Vertices");
        uint16_t n = 0;
        if (!Count(n, 12, c, "vertices")) return false;
        sub.Vertices.resize(n);
        sub.VertexCount = n;
        for (MeshVertex& v : sub.Vertices) {
          // The results can be ignored, since Count has made sure that n records fit in the chunk.
          F32(v.Position.x, end);
          F32(v.Position.y, end);
          F32(v.Position.z, end);
        }
        return true;
      }
      case kFaceList: {
        Trace("Mesh Faces");
        uint16_t f = 0;
        if (!Count(f, 8, c, "faces")) return false;
        sub.Indices.resize(size_t(f) * 3);
        for (uint16_t i = 0; i < f; ++i) {
          uint16_t flags = 0;
          U16(sub.Indices[size_t(i) * 3], end);
          U16(sub.Indices[size_t(i) * 3 + 1], end);
          U16(sub.Indices[size_t(i) * 3 + 2], end);
          // The flags are not used, but must be read to reach the next 8-byte record.
          U16(flags, end);
        }
        sub.FaceCount = f;
        sub.IndexCount = uint32_t(f) * 3;
        Trace(std::to_string(f) + " Num Faces ");
        // After the face records come child chunks, such as face materials.
        return Scan(c, &Parse::FaceListChild);
      }
      case kCoords: {
        Trace("Mesh Coords");
        uint16_t n = 0;
        if (!Count(n, 8, c, "texture coordinates")) return false;
        // Coordinates go into existing vertices, so the vertex list has to come earlier in the
        // chunk; before it, any count above 0 is refused.
        if (n > sub.Vertices.size())
          return Bad(std::to_string(n) + " texture coordinates for " + std::to_string(sub.Vertices.size()) +
                     " vertices");
        for (uint16_t i = 0; i < n; ++i) {
          F32(sub.Vertices[i].U, end);
          F32(sub.Vertices[i].V, end);
        }
        return true;
      }
      case kLocalAxes: {
        Trace("Coord System");
        float axes[12];
        // The axes are read only to confirm that they are complete; the values are dropped.
        for (float& a : axes)
          if (!F32(a, end)) return Bad("coordinate system cut short");
        static_assert(sizeof axes == kAxesBytes);
        return true;
      }
      case kSmoothing:
      default: return true;
    }
  }
  bool FaceListChild(const Chunk& c) {
    if (c.id != kFaceMaterial) return true;
    Trace("Face Materials");
    std::string material;
    uint16_t count = 0;
    // The name and count are only checked for presence; Scan then skips the rest of the chunk.
    if (!Name(material, c.End()) || !U16(count, c.End())) return Bad("face material cut short");
    return true;
  }

  std::vector<uint8_t> mData;
  std::ofstream& mTrace;
  Mesh& mMesh;
  SubMesh* mSub = nullptr;
  uint64_t mPos = 0;
  std::string mWhy;
};

}  // namespace

bool ThreeDSReader::Load(Mesh*& mesh, const std::string& fileName) {
  // A mesh made here is handed back through the reference even when the load fails.
  if (!mesh) mesh = new Mesh();
  std::string bytes;
  if (!plat::ReadDataFile(fileName, &bytes)) {
    Console::Instance().Log("Could not Find Model File " + fileName, LOG_ERROR);
    return false;
  }
  std::vector<uint8_t> data(bytes.begin(), bytes.end());
  mesh->FileName = fileName;
  // Truncated on each load, so the trace lists only the chunks of the latest file.
  std::ofstream trace(plat::NativeSeparators(GetWorkingFolder() + "output.txt"), std::ios::trunc);
  Parse parse(std::move(data), trace, *mesh);
  bool ok = parse.Run();
  std::string why = parse.Why();
  uint64_t vertices = 0;
  for (const auto& sub : mesh->SubMeshes) {
    // After a failed parse no part is checked, which keeps the parser's own reason.
    if (!ok) break;
    ok = sub->CheckGeometry(&why);
    vertices += sub->VertexCount;
  }
  // A part's count is 16-bit, so only the sum can pass the limit: two parts of 40000 make 80000
  // and are refused.
  if (ok && vertices > Mesh::kMaxVertices) {
    ok = false;
    why = std::to_string(vertices) + " vertices (at most 65536)";
  }
  if (!ok) {
    Console::Instance().Log("Bad model file " + fileName + ": " + why, LOG_ERROR);
    mesh->Clear();
    // Set again after Clear, so the emptied mesh still carries its file name.
    mesh->FileName = fileName;
    return false;
  }
  // No normals or bone influences are taken from the file, and the flags say so before Build runs.
  mesh->NormalsGiven = false;
  mesh->Skinned = mesh->RigidParts = false;
  return mesh->Build();
}

}  // namespace DREV
