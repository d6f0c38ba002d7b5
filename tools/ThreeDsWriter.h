#pragma once
// Writes 3D Studio (3DS) files for our generators and tests: nested chunks of a u16 id and a u32
// length counting the header, the payload and the sub-chunks. Header-only so that tools and
// tests share it; raw chunks make deliberately broken files for the reader's tests.
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace drevtools {

struct ThreeDsChunk {
  uint16_t id = 0;
  std::string payload;
  std::vector<ThreeDsChunk> children;
  // When not 0, the length written in place of the true one.
  uint32_t forcedLength = 0;

  std::string Bytes() const {
    std::string body = payload;
    for (const ThreeDsChunk& c : children) body += c.Bytes();
    uint32_t length = forcedLength ? forcedLength : uint32_t(6 + body.size());
    std::string s;
    s += char(id & 0xFF);
    s += char(id >> 8);
    for (int i = 0; i < 4; ++i) s += char((length >> (8 * i)) & 0xFF);
    return s + body;
  }
};

class ThreeDsWriter {
 public:
  static std::string U16(uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
  static std::string F32(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[size_t(i)] = char((bits >> (8 * i)) & 0xFF);
    return s;
  }
  static std::string Str(const std::string& s) { return s + std::string(1, '\0'); }

  static ThreeDsChunk Vertices(const std::vector<std::array<float, 3>>& positions) {
    ThreeDsChunk c{0x4110, U16(uint16_t(positions.size())), {}};
    for (const auto& p : positions)
      for (float f : p) c.payload += F32(f);
    return c;
  }
  // Three indices a face; every face gets flags 0. Sub-chunks (face materials) may follow.
  static ThreeDsChunk Faces(const std::vector<uint16_t>& indices, std::vector<ThreeDsChunk> children = {}) {
    ThreeDsChunk c{0x4120, U16(uint16_t(indices.size() / 3)), std::move(children)};
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
      c.payload += U16(indices[i]) + U16(indices[i + 1]) + U16(indices[i + 2]) + U16(0);
    return c;
  }
  static ThreeDsChunk Coords(const std::vector<std::array<float, 2>>& uvs) {
    ThreeDsChunk c{0x4140, U16(uint16_t(uvs.size())), {}};
    for (const auto& uv : uvs) c.payload += F32(uv[0]) + F32(uv[1]);
    return c;
  }
  // A named object holding one triangle mesh of these chunks.
  static ThreeDsChunk Object(const std::string& name, std::vector<ThreeDsChunk> meshChunks) {
    ThreeDsChunk mesh{0x4100, "", std::move(meshChunks)};
    return ThreeDsChunk{0x4000, Str(name), {mesh}};
  }
  // The main chunk: a version chunk (3) and the editor block holding a mesh version and the
  // objects.
  static ThreeDsChunk File(std::vector<ThreeDsChunk> objects) {
    ThreeDsChunk editor{0x3D3D, "", {}};
    editor.children.push_back({0x3D3E, std::string("\x03\0\0\0", 4), {}});
    for (ThreeDsChunk& o : objects) editor.children.push_back(std::move(o));
    ThreeDsChunk main{0x4D4D, "", {}};
    main.children.push_back({0x0002, std::string("\x03\0\0\0", 4), {}});
    main.children.push_back(std::move(editor));
    return main;
  }
  static bool Save(const std::string& path, const ThreeDsChunk& main) {
    std::string bytes = main.Bytes();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
  }
};

}  // namespace drevtools
