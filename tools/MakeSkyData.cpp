// Writes the data of the sky, beams and particles the graphics code loads by fixed name: the
// dome mesh, the star cube map and the clouds, the beam strips, the particle
// textures and a point cloud for emitters that place particles on points. All drawn from
// value noise and simple shapes with a fixed seed; no outside assets.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/ImageFile.h"
#include "tools/DmfWriter.h"

namespace {

using drevtools::DmfSubMesh;
using drevtools::DmfVertex;
constexpr float kPi = 3.14159265f;

// A small deterministic generator so the files are the same on every build.
uint32_t gSeed = 12345;
// Each call moves gSeed on, so the order and number of calls decide every later value. Dropping
// the low 8 bits leaves 24, which a float holds exactly, so the result can be 0 but stays below 1.
float Rand01() {
  gSeed = gSeed * 1664525u + 1013904223u;
  return float(gSeed >> 8) / float(1u << 24);
}

// Keeps no state: the same lattice point gives the same value in any order of painting, unlike
// Rand01. The unsigned arithmetic wraps by definition, and the 16 bits kept give 0 to 1 with both
// ends possible.
float Hash(int x, int y) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Tileable value noise with a few octaves, 0..1.
float Noise(float x, float y, int period) {
  float sum = 0, weight = 0, amp = 1;
  for (int o = 0; o < 5; ++o) {
    // Each octave doubles the lattice cells across the unit square: period 4 gives 4, 8, 16, 32
    // and 64.
    const int p = period << o;
    const float fx = x * float(p), fy = y * float(p);
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const float tx = fx - float(ix), ty = fy - float(iy);
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    // The double remainder brings negative indices into 0..p-1 (with p = 4, -1 becomes 3) and
    // wraps index p to 0, which makes opposite edges meet. The offsets by o give each octave its
    // own part of the hash.
    auto at = [&](int a, int b) { return Hash(((a % p) + p) % p + o * 131, ((b % p) + p) % p + o * 71); };
    const float v = (at(ix, iy) * (1 - sx) + at(ix + 1, iy) * sx) * (1 - sy) +
                    (at(ix, iy + 1) * (1 - sx) + at(ix + 1, iy + 1) * sx) * sy;
    sum += v * amp;
    weight += amp;
    amp *= 0.5f;
  }
  // The five weights add up to 1.9375; dividing by them keeps the sum within 0..1.
  return sum / weight;
}

// The clamp comes before the cast, since a value past 255 would wrap to a dark byte. 0.5 becomes
// 127.5 and rounds to 128.
uint8_t Byte(float v) { return uint8_t(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); }

using Painter = std::function<std::array<float, 4>(float u, float v)>;

plat::Image Paint(unsigned w, unsigned h, const Painter& paint) {
  plat::Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize(size_t(w) * h * 4);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      // Painters are sampled at pixel centres, so u and v stay strictly between 0 and 1: 64 pixels
      // across run from 0.0078 to 0.9922.
      const auto c = paint((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h));
      uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
      for (int i = 0; i < 4; ++i) p[i] = Byte(c[size_t(i)]);
    }
  return img;
}

// Lowest byte first, whatever the byte order of the machine running the tool.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// An uncompressed A8R8G8B8 DDS of one image or of six cube faces (+X, -X, +Y, -Y, +Z, -Z).
bool WriteDds(const std::string& path, const std::vector<plat::Image>& faces) {
  // The list must not be empty, and the header takes its size from the first image, so all six
  // cube faces must share it.
  const plat::Image& first = faces.front();
  const bool cube = faces.size() == 6;
  std::vector<uint8_t> f;
  // The fields have fixed places, so none may be dropped or moved: 32 words, 128 bytes, stand
  // before the first pixel.
  Put32(f, 0x20534444);
  Put32(f, 124);
  Put32(f, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);
  Put32(f, first.height);
  Put32(f, first.width);
  Put32(f, first.width * 4);
  Put32(f, 0);
  Put32(f, 0);
  for (int i = 0; i < 11; ++i) Put32(f, 0);
  Put32(f, 32);
  Put32(f, 0x40 | 0x1);
  Put32(f, 0);
  Put32(f, 32);
  Put32(f, 0x00FF0000);
  Put32(f, 0x0000FF00);
  Put32(f, 0x000000FF);
  Put32(f, 0xFF000000);
  Put32(f, cube ? (0x1000 | 0x8) : 0x1000);
  Put32(f, cube ? (0x200 | 0xFC00) : 0);
  for (int i = 0; i < 3; ++i) Put32(f, 0);
  for (const plat::Image& img : faces)
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
      // Red and blue change places here: the masks above put blue in the lowest byte, while the
      // image holds red first.
      f.push_back(img.rgba[i + 2]);
      f.push_back(img.rgba[i + 1]);
      f.push_back(img.rgba[i]);
      f.push_back(img.rgba[i + 3]);
    }
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool ok = std::fwrite(f.data(), 1, f.size(), out) == f.size();
  // The file is closed even after a short write, and the close counts too, because buffered bytes
  // may fail to reach the disk until then.
  return std::fclose(out) == 0 && ok;
}

// A UV sphere of radius r; the dome is the same seen from inside (the sky draws without culling).
bool WriteSphere(const std::string& path, float r, int rings, int sectors) {
  // A grid of (rings + 1) x (sectors + 1) vertices; 16 by 32 gives 561. The last column repeats
  // the first one's place with u = 1, so the texture doesn't run backwards across the seam.
  // Indices are 16 bits, which limits the grid to 65536 vertices.
  DmfSubMesh s;
  for (int i = 0; i <= rings; ++i) {
    const float phi = kPi * float(i) / float(rings);
    for (int j = 0; j <= sectors; ++j) {
      const float theta = 2 * kPi * float(j) / float(sectors);
      DmfVertex v;
      const float n[3] = {std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
      for (int k = 0; k < 3; ++k) {
        v.position[k] = n[k] * r;
        v.normal[k] = n[k];
      }
      v.uv[0] = float(j) / float(sectors);
      v.uv[1] = float(i) / float(rings);
      s.vertices.push_back(v);
    }
  }
  const int row = sectors + 1;
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < sectors; ++j) {
      // a and b are neighbours on one ring, c and d lie below them on the next. With 32 sectors, i
      // = 1 and j = 2 give 35, 36, 68 and 69. At each pole one triangle of the pair shrinks to
      // nothing.
      const uint16_t a = uint16_t(i * row + j), b = uint16_t(a + 1), c = uint16_t(a + row), d = uint16_t(c + 1);
      for (uint16_t idx : {a, b, c, b, d, c}) s.indices.push_back(idx);
    }
  // One entry per index, each marking an edge without a neighbour, as on the outer edges of the
  // plane in MakeModels.
  s.adjacency.assign(s.indices.size(), 0xFFFF);
  const float min[3] = {-r, -r, -r}, max[3] = {r, r, r};
  drevtools::DmfWriter w;
  w.Mesh(r, min, max, drevtools::kDmfStatic, {s});
  return w.Save(path);
}

// Points on a sphere of radius 1, for emitters that place particles on a distance map.
bool WritePointCloud(const std::string& path, int count) {
  std::vector<std::array<float, 3>> pts;
  for (int i = 0; i < count; ++i) {
    // Even steps in height give each point an equal share of the sphere's area. The half step
    // keeps points off the poles: 64 points run from 0.984 to -0.984. Each point turns about 137.5
    // degrees from the last, which keeps them from lining up in columns.
    const float y = 1 - 2 * (float(i) + 0.5f) / float(count);
    const float r = std::sqrt(1 - y * y), a = float(i) * 2.3999632f;
    pts.push_back({r * std::cos(a), y, r * std::sin(a)});
  }
  drevtools::DmfWriter w;
  w.Header();
  w.Points(pts);
  return w.Save(path);
}

std::vector<plat::Image> StarFaces(unsigned size) {
  std::vector<plat::Image> faces;
  for (int f = 0; f < 6; ++f) {
    plat::Image img = Paint(size, size, [&](float u, float v) {
      // The shift by face number gives each face a different stretch of the same noise.
      const float n = Noise(u + float(f) * 0.37f, v, 4);
      const float haze = 0.02f + 0.05f * n * n;
      return std::array<float, 4>{haze, haze, haze * 1.6f, 1};
    });
    for (int k = 0; k < 220; ++k) {
      // Stars overwrite the haze and may land on each other, the later one winning. The remainder
      // keeps the index inside the image should the product round up to size.
      const unsigned x = unsigned(Rand01() * float(size)) % size, y = unsigned(Rand01() * float(size)) % size;
      const float b = 0.5f + 0.5f * Rand01();
      uint8_t* p = &img.rgba[(size_t(y) * size + x) * 4];
      p[0] = Byte(b);
      p[1] = Byte(b);
      p[2] = Byte(b * 0.9f + 0.1f);
    }
    faces.push_back(img);
  }
  return faces;
}

// A soft round spot: value 1 at the centre falling to 0 at the rim.
float Spot(float u, float v, float power) {
  const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2;
  // The early return also keeps pow from a negative base in the corners, where d reaches about
  // 1.4. A higher power tightens the spot: halfway out, power 1 gives 0.5 and power 3 gives 0.125.
  return d >= 1 ? 0.0f : std::pow(1 - d, power);
}

// A strip across v, bright at its middle line, with u running along the beam.
Painter Strip(std::array<float, 3> colour, float core) {
  // Captured by value, because the painter outlives this call's parameters.
  return [=](float, float v) {
    const float d = std::fabs(v - 0.5f) * 2;
    const float a = std::pow(std::fmax(0.0f, 1 - d), 1.5f);
    // Inside the core the colour turns white; outside it stays constant and just the alpha fades.
    // With 32 rows, a core of 0.15 whitens the middle four.
    const float hot = d < core ? 1.0f : 0.0f;
    return std::array<float, 4>{colour[0] + (1 - colour[0]) * hot, colour[1] + (1 - colour[1]) * hot,
                                colour[2] + (1 - colour[2]) * hot, a};
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: MakeSkyData <data folder>\n");
    return 2;
  }
  const std::string data = argv[1];
  // No folders are made here, and fopen in WriteDds makes none, so Textures must exist beforehand.
  const std::string tex = data + "/Textures", models = data + "/Models";
  using plat::ImageFileFormat;
  auto png = [&](const std::string& path, const plat::Image& img) {
    return plat::SaveImageFile(path, ImageFileFormat::Png, img);
  };
  // The first failure skips all later painting and writing through the && chain; files already
  // written stay.
  bool ok =
      WriteSphere(models + "/skydome.dmf", 1.0f, 16, 32) && WritePointCloud(models + "/Effects/SpherePoints.dmf", 64);
  ok = ok && WriteDds(tex + "/stars.dds", StarFaces(128));
  ok = ok && WriteDds(tex + "/cloudsbump.dds", {Paint(256, 256, [](float u, float v) {
                        const float n = Noise(u, v, 4);
                        // Noise up to 0.45 is clear sky, 0.7 gives alpha 0.55, and from about
                        // 0.905 the cloud is opaque.
                        const float c = std::fmax(0.0f, (n - 0.45f) * 2.2f);
                        return std::array<float, 4>{0.85f + 0.15f * n, 0.85f + 0.15f * n, 0.9f + 0.1f * n, c};
                      })});
  // This second call carries on from the gSeed the first left, so the haze matches face 0 of
  // stars.dds but the stars differ.
  ok = ok && plat::SaveImageFile(tex + "/stars.bmp", ImageFileFormat::Bmp, StarFaces(128)[0]);
  ok = ok && WriteDds(tex + "/BlueGlow.dds", {Paint(64, 32, Strip({0.3f, 0.55f, 1.0f}, 0.15f))});
  ok = ok && WriteDds(tex + "/LaserBlast.dds", {Paint(64, 32, Strip({0.2f, 1.0f, 0.3f}, 0.25f))});
  ok = ok && WriteDds(tex + "/RedBeam.dds", {Paint(64, 32, Strip({1.0f, 0.15f, 0.1f}, 0.2f))});
  ok = ok && WriteDds(tex + "/spike.dds", {Paint(64, 32, [](float u, float v) {
                        // Narrowing to a point at the far end of the segment.
                        const float half = 0.5f * (1 - u) + 0.02f;
                        // The 0.02 in half keeps the tip visible: in the last column the middle
                        // rows lie 0.0156 off centre, within the 0.024 half width but outside the
                        // 0.004 it would be without it.
                        const float d = std::fabs(v - 0.5f) / half;
                        return std::array<float, 4>{0.7f, 0.85f, 1, d >= 1 ? 0.0f : 1 - d};
                      })});
  const std::string p = tex + "/Particles";
  ok = ok && png(p + "/Spark.png", Paint(32, 32, [](float u, float v) {
                   const float s = Spot(u, v, 3);
                   return std::array<float, 4>{1, 0.9f, 0.5f + 0.5f * s, s};
                 }));
  ok = ok && png(p + "/Star.png", Paint(32, 32, [](float u, float v) {
                   const float x = std::fabs(u - 0.5f), y = std::fabs(v - 0.5f);
                   // The first factor keeps two arms along the axes, gone 1/8 away from them; the
                   // second fades the arms towards the image edge.
                   const float a = std::fmax(0.0f, 1 - 8 * std::fmin(x, y)) * std::fmax(0.0f, 1 - 2 * std::fmax(x, y));
                   return std::array<float, 4>{1, 1, 0.8f, std::fmax(a, Spot(u, v, 4))};
                 }));
  ok = ok && png(p + "/Smoke.png", Paint(64, 64, [](float u, float v) {
                   const float n = Noise(u, v, 3);
                   return std::array<float, 4>{0.5f + 0.2f * n, 0.5f + 0.2f * n, 0.5f + 0.2f * n,
                                               Spot(u, v, 1.2f) * (0.4f + 0.6f * n)};
                 }));
  ok = ok && png(p + "/Fire.png", Paint(64, 64, [](float u, float v) {
                   const float s = Spot(u, v, 1.5f), n = Noise(u, v, 4);
                   return std::array<float, 4>{1, 0.35f + 0.5f * s, 0.1f * s, s * (0.5f + 0.5f * n)};
                 }));
  ok = ok && png(p + "/Dust.png", Paint(32, 32, [](float u, float v) {
                   const float n = Noise(u, v, 4);
                   return std::array<float, 4>{1, 1, 1, Spot(u, v, 1) * (0.3f + 0.7f * n)};
                 }));
  ok = ok && png(p + "/Glow.png", Paint(64, 64, [](float u, float v) {
                   const float s = Spot(u, v, 2);
                   return std::array<float, 4>{1, 1, 1, s};
                 }));
  ok = ok && png(p + "/Mist.png", Paint(64, 64, [](float u, float v) {
                   const float n = Noise(u, v, 2);
                   // Noise scales the alpha with no floor, unlike the smoke's 0.4, so mist can
                   // thin out to nothing inside the spot.
                   return std::array<float, 4>{0.6f, 1, 0.5f, Spot(u, v, 0.8f) * n};
                 }));
  if (!ok) {
    std::fprintf(stderr, "MakeSkyData: could not write the sky and particle data under %s\n", data.c_str());
    return 1;
  }
  return 0;
}
