/*
 * Holds the ground as a grid of vertices and answers height, normal, collision and ray queries on
 * it. Load checks the configuration, fills the grid from an image, optionally replaces the heights
 * with generated ones, and computes the normals last, since they depend on the heights. Queries
 * turn world positions into grid positions with the inverse tile size and give a neutral answer or
 * nothing while no grid is built. Normals are stored in the vertices, so code that changes heights
 * must recompute them. Deformations, craters and decals are passed on to the attached terrain.
 */
#include "graphics/terrain/HeightMap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "DREV/base/Files.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/console/Console.h"
#include "DREV/math/ValueNoise.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"
#include "graphics/terrain/TerraDeform.h"
#include "graphics/terrain/Terrain.h"
#include "platform/gfx/ImageFile.h"

namespace DREV {

// The map attached most recently; a plain pointer that owns nothing and is null when there is no
// ground.
HeightMap* HeightMap::Active = nullptr;

namespace {

constexpr float kInv255 = 0.003921569f;
constexpr float kPi = 3.14159265358979f;

void LogError(const std::string& text) { Console::Instance().Log(text, LOG_ERROR); }

// Distance along the ray inside [lo, hi] on one axis; false when the slab is missed.
bool ClipSlab(float o, float d, float lo, float hi, float& tNear, float& tFar) {
  // A ray parallel to the slab would divide by zero. It either stays inside for its whole length,
  // leaving the interval as it is, or misses.
  if (d == 0.0f) return o >= lo && o <= hi;
  float t0 = (lo - o) / d, t1 = (hi - o) / d;
  // A ray running in the negative direction meets hi first: o = 10, d = -2 and the slab 0 to 4
  // give 5 and 3, swapped to enter at 3 and leave at 5.
  if (t0 > t1) std::swap(t0, t1);
  tNear = std::max(tNear, t0);
  tFar = std::min(tFar, t1);
  // The interval is narrowed in place, so calling this once per axis leaves the overlap of the
  // slabs; an empty overlap means the ray passes by.
  return tNear <= tFar;
}

}  // namespace

void MapGenerationSettings::Serialize(Stream& s) {
  SerializeLeaf(s, "flatRadius", flatRadius);
  SerializeLeaf(s, "edgeWidth", edgeWidth);
  SerializeLeaf(s, "maxHeight", maxHeight);
  SerializeLeaf(s, "edgeHeight", edgeHeight);
  SerializeLeaf(s, "NoisePersistance", NoisePersistance);
  SerializeLeaf(s, "NoiseFrequency", NoiseFrequency);
  SerializeField(s, "TowerPos", TowerPos);
}

HeightMap::HeightMap() = default;

HeightMap::~HeightMap() {
  if (mTerrain) mTerrain->ForgetHeightMap(this);
  // Only the map that is the ground lets it go: an old level deleted after the next one attached
  // its own must not take the new ground with it.
  if (Active == this) Active = nullptr;
}

void HeightMap::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeTextLeaf(s, "file", 1, "Map", Map);
  SerializeLeaf(s, "MapWidthSize", MapWidthSize);
  SerializeLeaf(s, "MapDepthSize", MapDepthSize);
  SerializeLeaf(s, "TileScale", TileScale);
  SerializeLeaf(s, "HeightScale", HeightScale, ValueRange{0, 10000});
  SerializeLeaf(s, "AutoBuildTerrain", AutoBuildTerrain);
  SerializeLeaf(s, "BaseHeight", BaseHeight);
}

// The map becomes the ground before it loads, so it is Active even when its configuration is
// refused; its height queries then answer 0.
void HeightMap::OnAttach() {
  Active = this;
  Load();
}

bool HeightMap::CheckConfiguration() const {
  // Two vertices per side are the least that make a cell, and the texture scale divides by the
  // width minus 1.
  if (MapWidthSize < 2 || MapDepthSize < 2 || MapWidthSize > kMaxMapSize || MapDepthSize > kMaxMapSize) {
    LogError("HeightMap " + Map + ": a map of " + std::to_string(MapWidthSize) + " x " + std::to_string(MapDepthSize) +
             " vertices is not between 2 and " + std::to_string(kMaxMapSize) + " on each side");
    return false;
  }
  // The reciprocal is tested as well because a tiny scale can be positive and finite while its
  // inverse is not: 1 / 1e-39 exceeds the float range.
  if (!std::isfinite(TileScale) || TileScale <= 0.0f || !std::isfinite(1.0f / TileScale)) {
    LogError("HeightMap " + Map + ": TileScale " + std::to_string(TileScale) + " must be a positive number");
    return false;
  }
  if (!std::isfinite(HeightScale) || !std::isfinite(BaseHeight)) {
    LogError("HeightMap " + Map + ": HeightScale and BaseHeight must be numbers");
    return false;
  }
  return true;
}

void HeightMap::Load() {
  // The old grid is dropped before the check, so a refused configuration leaves no vertices from
  // an earlier load.
  mVertices.clear();
  mBuiltWidth = mBuiltDepth = 0;
  if (!CheckConfiguration()) return;
  plat::DecodedImage decoded;
  std::string error;
  // Stays null when no image can be used; BuildFromImage then still makes the full grid, with
  // heights of 0.
  const plat::Image* image = nullptr;
  if (Map.empty()) {
    LogError("HeightMap: no height image named; the ground is flat");
  } else if (!plat::LoadImageFile(Map, &decoded, &error) || decoded.faces.empty()) {
    LogError("HeightMap: cannot read height image " + Map + ": " + error + "; the ground is flat");
  } else {
    image = &decoded.faces[0];
  }
  BuildFromImage(image);
  // The result is not needed: when generation fails, the heights from the image stay and the
  // normals are computed from those.
  if (AutoBuildTerrain) GenerateTerrain();
  ComputeAllNormals();
}

// The configuration is checked here again because this can be called without Load. Normals are not
// computed here, and BaseHeight is not added to the heights.
void HeightMap::BuildFromImage(const plat::Image* image) {
  mVertices.clear();
  mBuiltWidth = mBuiltDepth = 0;
  if (!CheckConfiguration()) return;
  const int W = MapWidthSize, D = MapDepthSize;
  mInvTileScale = 1.0f / TileScale;
  mBuiltWidth = W;
  mBuiltDepth = D;
  mVertices.assign(size_t(W) * size_t(D), TerrainVertex{});
  const float uvScale = 1.0f / float(W - 1);
  for (int r = 0; r < D; ++r) {
    // Grid rows run opposite to image rows: with a depth of 4, row 0 reads image row 3.
    const unsigned imageRow = unsigned(D - 1 - r);
    for (int c = 0; c < W; ++c) {
      // Pixels beyond the image read as black, as the scratch surface's were.
      uint8_t byte = 0;
      // The third byte of each four-byte pixel, its blue, carries the height. With a HeightScale
      // of 100, a byte of 128 gives about 50.2 and 255 gives 100.
      if (image && unsigned(c) < image->width && imageRow < image->height)
        byte = image->rgba[(size_t(imageRow) * image->width + unsigned(c)) * 4 + 2];
      TerrainVertex& v = Vertex(c, r);
      v.x = float(c) * TileScale;
      v.y = float(byte) * kInv255 * HeightScale;
      v.z = float(r) * TileScale;
      // u follows the row and v the column. Both are divided by the width minus 1, so texels stay
      // square on a map that is not, and u passes 1 when the depth exceeds the width.
      v.u = float(r) * uvScale;
      v.v = float(c) * uvScale;
    }
  }
}

// Reads and checks the settings completely before the other overload touches a vertex, so a
// missing or malformed file leaves the ground unchanged.
bool HeightMap::GenerateTerrain(const std::string& settingsFile) {
  if (!IsBuilt()) return false;
  if (!FileExists(settingsFile)) {
    LogError("HeightMap: cannot read map generation settings " + settingsFile + "; the heights are kept");
    return false;
  }
  MapGenerationSettings settings;
  XMLLoader loader(settingsFile);
  bool read = false;
  if (loader.IsValid() &&
      loader.StartElement("serializable", nullptr, false, MapGenerationSettings::kRecordSize, &settings)) {
    settings.Serialize(loader);
    loader.EndElement("serializable", false);
    read = true;
  }
  loader.Close();
  if (!read) {
    LogError("HeightMap: map generation settings " + settingsFile + " do not parse; the heights are kept");
    return false;
  }
  // One sum stands for the three parts of TowerPos, since a NaN or infinite part makes the sum
  // non-finite too. edgeWidth is missing because it is an integer.
  const std::pair<const char*, float> numbers[] = {
      {"flatRadius", settings.flatRadius},
      {"maxHeight", settings.maxHeight},
      {"edgeHeight", settings.edgeHeight},
      {"NoisePersistance", settings.NoisePersistance},
      {"NoiseFrequency", settings.NoiseFrequency},
      {"TowerPos", settings.TowerPos.x + settings.TowerPos.y + settings.TowerPos.z}};
  for (const auto& [field, value] : numbers) {
    if (!std::isfinite(value)) {
      LogError("HeightMap: map generation settings " + settingsFile + ": " + field +
               " is not a finite number; the heights are kept");
      return false;
    }
  }
  return GenerateTerrain(settings);
}

// Fills the interior from noise, then derives the border from it. It either completes or restores
// the old heights and BaseHeight. Normals are left alone, so a caller other than Load has to
// recompute them.
bool HeightMap::GenerateTerrain(const MapGenerationSettings& s) {
  if (!IsBuilt()) return false;
  // Heights that are not numbers erase the ground: such a generation is undone.
  std::vector<float> before(mVertices.size());
  for (size_t i = 0; i < mVertices.size(); ++i) before[i] = mVertices[i].y;
  const float baseBefore = BaseHeight;
  const int W = mBuiltWidth, D = mBuiltDepth;
  BaseHeight = s.TowerPos.y;
  float total = ValueNoise::PersistenceTotal(s.NoisePersistance);
  // A persistence whose octave weights cancel would divide by zero: take the sum unscaled.
  if (!std::isfinite(total) || std::fabs(total) < 1e-6f) total = 1.0f;
  // Dividing by the weight total keeps the range of the noise independent of the persistence.
  // After the 0.5 added below, a sum of 0 becomes 0.5 and a sum equal to the total becomes 1.85.
  const float k = 1.35f / total;
  // A negative edge makes no ramp, as 0 does; taken as 0 so the ramp arithmetic cannot overflow.
  const int edge = std::max(s.edgeWidth, 0);
  const float flat2 = s.flatRadius * s.flatRadius;
  // The outermost rows and columns are left out; they are derived from their inner neighbours
  // afterwards.
  for (int r = 1; r <= D - 2; ++r) {
    for (int c = 1; c <= W - 2; ++c) {
      float n = ValueNoise::FractalSum2D(s.NoisePersistance, s.NoiseFrequency, float(W), float(c), float(r)) * k + 0.5f;
      // Counts up towards each border and is 0 in between. With D = 100 and edge = 10, row 1 gives
      // 9, rows 10 to 89 give 0, row 90 gives 1 and row 98 gives 9.
      int rowRamp = r <= edge ? edge - r : (r < D - edge ? 0 : r - D + edge + 1);
      int colRamp = c <= edge ? edge - c : (c < W - edge ? 0 : c - W + edge + 1);
      // The larger ramp wins, so a corner is not raised twice.
      int ramp = std::max(rowRamp, colRamp);
      float h;
      if (ramp != 0 && edge != 0) {
        // The cosine lifts the ground smoothly from 0 at the inside of the ramp to the full
        // edgeHeight when ramp equals edge; halfway, at 5 of 10, it adds half of edgeHeight. The
        // noise scales the sum.
        h = n * (s.edgeHeight * (1.0f - std::cos(kPi * float(ramp) / float(edge))) / 2.0f + s.maxHeight);
      } else {
        int dr = D / 2 - r, dc = W / 2 - c;
        // Squared distance from the grid's centre, in cells. Inside the flat radius the noise
        // fades with it: for a radius of 10, a vertex 5 cells out keeps 25/100 of its height, and
        // the centre lies at BaseHeight.
        float d2 = float(dr * dr + dc * dc);
        // No flat area when its radius is 0 (the centre would be 0 / 0).
        float factor = (flat2 > 0.0f && d2 <= flat2) ? d2 / flat2 : 1.0f;
        h = n * factor * s.maxHeight;
      }
      Vertex(c, r).y = h + BaseHeight;
    }
  }
  for (int c = 1; c <= W - 2; ++c) {
    Vertex(c, 0).y = 0.95f * Vertex(c, 1).y;
    Vertex(c, D - 1).y = 0.95f * Vertex(c, D - 2).y;
  }
  for (int r = 1; r <= D - 2; ++r) {
    Vertex(0, r).y = 0.95f * Vertex(1, r).y;
    Vertex(W - 1, r).y = 0.95f * Vertex(W - 2, r).y;
  }
  // Corners come last because they read border vertices set by the loops above. An interior height
  // of 100 gives 95 on the border and 90.25 in the corner.
  Vertex(0, 0).y = 0.95f * Vertex(1, 0).y;
  Vertex(0, D - 1).y = 0.95f * Vertex(1, D - 1).y;
  Vertex(W - 1, 0).y = 0.95f * Vertex(W - 1, 1).y;
  Vertex(W - 1, D - 1).y = 0.95f * Vertex(W - 2, D - 1).y;
  for (const TerrainVertex& v : mVertices) {
    if (std::isfinite(v.y)) continue;
    LogError("HeightMap: map generation gives heights that are not finite numbers; the heights are kept");
    for (size_t i = 0; i < mVertices.size(); ++i) mVertices[i].y = before[i];
    BaseHeight = baseBefore;
    return false;
  }
  return true;
}

float HeightMap::InterpolateCell(float x, float z, bool triangles) const {
  if (!IsBuilt()) return 0.0f;
  const int W = mBuiltWidth, D = mBuiltDepth;
  // The whole grid is sampled, its last strip of cells included.
  if (!(x >= 0.0f) || !(z >= 0.0f) || x * mInvTileScale > float(W - 1) || z * mInvTileScale > float(D - 1)) return 0.0f;
  const float fx = x * mInvTileScale, fz = z * mInvTileScale;
  // A point exactly on the far edge has no cell beyond it and uses the last one: with W = 5, fx =
  // 4 gives cell 3 and dx = 1. The range test above also keeps the conversion to int within
  // bounds.
  const int c = std::clamp(int(fx), 0, W - 2), r = std::clamp(int(fz), 0, D - 2);
  const float dx = fx - float(c), dz = fz - float(r);
  const float h00 = Vertex(c, r).y, h10 = Vertex(c + 1, r).y, h01 = Vertex(c, r + 1).y, h11 = Vertex(c + 1, r + 1).y;
  // Bilinear blend of the four corners, smooth across the cell.
  if (!triangles) return (1 - dz) * ((1 - dx) * h00 + dx * h10) + dz * ((1 - dx) * h01 + dx * h11);
  // The cell is split along the diagonal from h10 to h01, as in CellTriangles, and the point is
  // weighted within its half. With h11 = 4 and the other corners 0, the centre gives 0 here and 1
  // with the bilinear blend.
  if (dx + dz < 1.0f) return (1 - dx - dz) * h00 + dx * h10 + dz * h01;
  return (1 - dx) * h01 + (1 - dz) * h10 + (dx + dz - 1) * h11;
}

float HeightMap::GetHeight(float x, float z) const { return InterpolateCell(x, z, true); }

float HeightMap::SampleHeight(float x, float z) const { return InterpolateCell(x, z, false); }

// Unlike the height queries, a position off the grid takes the normal at the nearest edge. The
// blend is not renormalised, so its length can be below 1 and a caller needing a unit vector has
// to divide.
Vector3 HeightMap::SampleNormal(float x, float z) const {
  if (!IsBuilt()) return {0, 1, 0};
  const int W = mBuiltWidth, D = mBuiltDepth;
  const float fx = x * mInvTileScale, fz = z * mInvTileScale;
  // The float is limited before the conversion because converting one that does not fit an int is
  // undefined.
  const int c = std::clamp(int(std::isfinite(fx) ? std::clamp(fx, -1.0f, float(W)) : 0.0f), 0, W - 2);
  const int r = std::clamp(int(std::isfinite(fz) ? std::clamp(fz, -1.0f, float(D)) : 0.0f), 0, D - 2);
  const float dx = std::clamp(fx - float(c), 0.0f, 1.0f), dz = std::clamp(fz - float(r), 0.0f, 1.0f);
  const Vector3 n00 = Vertex(c, r).Normal(), n10 = Vertex(c + 1, r).Normal();
  const Vector3 n01 = Vertex(c, r + 1).Normal(), n11 = Vertex(c + 1, r + 1).Normal();
  return (n00 * (1 - dx) + n10 * dx) * (1 - dz) + (n01 * (1 - dx) + n11 * dx) * dz;
}

void HeightMap::ComputeNormal(int c, int r) {
  if (!IsBuilt() || c < 0 || r < 0 || c >= mBuiltWidth || r >= mBuiltDepth) return;
  const int W = mBuiltWidth, D = mBuiltDepth;
  // The six neighbours that share a triangle with the vertex, in order around it. The diagonals
  // (-1, -1) and (1, 1) are absent because cells are split the other way; the order makes the
  // cross products point up.
  static constexpr int kOffsets[6][2] = {{0, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 0}, {1, -1}};
  const Vector3 q = Vertex(c, r).Position();
  Vector3 p[6];
  // At the border a neighbour outside the grid falls back onto one inside. The collapsed triangles
  // then have no area and add nothing: at vertex (0, 0) just one of the six remains.
  for (int k = 0; k < 6; ++k)
    p[k] = Vertex(std::clamp(c + kOffsets[k][0], 0, W - 1), std::clamp(r + kOffsets[k][1], 0, D - 1)).Position();
  Vector3 sum;
  // Each triangle's normal is made unit length before it is added, so a steep, large triangle
  // weighs no more than a small one.
  for (int k = 0; k < 6; ++k) sum += Cross(p[k] - q, p[(k + 1) % 6] - q).NormalizedOrZero();
  Vector3 n = sum.NormalizedOrZero();
  TerrainVertex& v = Vertex(c, r);
  v.nx = n.x;
  v.ny = n.y;
  v.nz = n.z;
}

void HeightMap::ComputeAllNormals() { ComputeNormals(0, 0, mBuiltWidth - 1, mBuiltDepth - 1); }

// Both ends are inclusive and clipped to the grid. A normal depends on neighbours one step away,
// so after a height change the rectangle should reach one vertex beyond the changed ones.
void HeightMap::ComputeNormals(int c0, int r0, int c1, int r1) {
  if (!IsBuilt()) return;
  c0 = std::max(c0, 0);
  r0 = std::max(r0, 0);
  c1 = std::min(c1, mBuiltWidth - 1);
  r1 = std::min(r1, mBuiltDepth - 1);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) ComputeNormal(c, r);
}

// Adds to planes without clearing it: one plane per grid vertex in the square around the centre.
// The centre's height plays no part in the choice.
void HeightMap::GetCollisionPlanes(const Vector3& centre, std::vector<Plane>& planes, float radius) const {
  if (!IsBuilt()) return;
  const int W = mBuiltWidth, D = mBuiltDepth;
  auto bound = [](float v, int hi) {
    return std::clamp(int(std::isfinite(v) ? std::clamp(v, -1.0f, float(hi + 1)) : 0.0f), 0, hi);
  };
  // The upper index is not visited: with tiles of 4, a centre at 10 and a radius of 2 give 2 and
  // 3, so column 2 alone is taken.
  const int c0 = bound(std::floor((centre.x - radius) * mInvTileScale), W - 2);
  const int c1 = bound(std::ceil((centre.x + radius) * mInvTileScale), W - 2);
  const int r0 = bound(std::floor((centre.z - radius) * mInvTileScale), D - 2);
  const int r1 = bound(std::ceil((centre.z + radius) * mInvTileScale), D - 2);
  for (int r = r0; r < r1; ++r) {
    for (int c = c0; c < c1; ++c) {
      const float x = float(c) * TileScale, z = float(r) * TileScale;
      const Vector3 p{x, SampleHeight(x, z), z};
      const Vector3 n = SampleNormal(x, z);
      const float len = n.Length();
      // Opposing normals can cancel to a zero vector, which has no direction and would divide by
      // zero below.
      if (len <= 0.0f) continue;
      // The last value places the plane through p, so the dot product of a point with the normal,
      // plus this value, is its height above the plane, negative below the ground.
      planes.push_back(Plane{n.x / len, n.y / len, n.z / len, -Dot(n, p) / len});
    }
  }
}

void HeightMap::CellTriangles(int c, int r, std::vector<TerrainTriangle>& out) const {
  if (!IsBuilt() || c < 0 || r < 0 || c > mBuiltWidth - 2 || r > mBuiltDepth - 2) return;
  auto tri = [&](Vector3 a, Vector3 b, Vector3 d) {
    // The edges are crossed in this order so that the normals point upwards for the corner orders
    // used below.
    out.push_back(TerrainTriangle{a, b, d, Cross(d - a, b - a).NormalizedOrZero()});
  };
  const Vector3 p00 = Vertex(c, r).Position(), p10 = Vertex(c + 1, r).Position();
  const Vector3 p01 = Vertex(c, r + 1).Position(), p11 = Vertex(c + 1, r + 1).Position();
  tri(p00, p10, p01);
  tri(p01, p10, p11);
}

// Picks cells by the same index rule as GetCollisionPlanes but adds two exact triangles for each,
// so out grows with repeated calls.
void HeightMap::TrianglesNear(const Vector3& centre, float radius, std::vector<TerrainTriangle>& out) const {
  if (!IsBuilt()) return;
  const int W = mBuiltWidth, D = mBuiltDepth;
  auto bound = [](float v, int hi) {
    return std::clamp(int(std::isfinite(v) ? std::clamp(v, -1.0f, float(hi + 1)) : 0.0f), 0, hi);
  };
  const int c0 = bound(std::floor((centre.x - radius) * mInvTileScale), W - 2);
  const int c1 = bound(std::ceil((centre.x + radius) * mInvTileScale), W - 2);
  const int r0 = bound(std::floor((centre.z - radius) * mInvTileScale), D - 2);
  const int r1 = bound(std::ceil((centre.z + radius) * mInvTileScale), D - 2);
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) CellTriangles(c, r, out);
}

// Finds the first ground point on a ray that goes down; a level or rising ray is refused at once.
// The direction need not be unit length, since distances are counted in multiples of d, and hit is
// written on success only.
bool HeightMap::IntersectRay(Vector3 o, Vector3 d, Vector3& hit) const {
  if (!(d.y < -0.001f) || !IsBuilt()) return false;
  for (float v : {o.x, o.y, o.z, d.x, d.z})
    if (!std::isfinite(v)) return false;
  const int W = mBuiltWidth, D = mBuiltDepth;
  const float ts = TileScale;
  // The part of the ray over the grid, in ray parameters (the same in world and grid units).
  float tNear = 0.0f, tFar = std::numeric_limits<float>::max();
  if (!ClipSlab(o.x, d.x, 0.0f, float(W - 1) * ts, tNear, tFar)) return false;
  if (!ClipSlab(o.z, d.z, 0.0f, float(D - 1) * ts, tNear, tFar)) return false;
  // Walk the cells from where the ray enters the grid, nearest first; the first cell whose
  // triangles it crosses holds the first crossing.
  const float gx = (o.x + tNear * d.x) * mInvTileScale, gz = (o.z + tNear * d.z) * mInvTileScale;
  // A ray that enters exactly on the far edge would start one cell outside the grid, hence the
  // limit.
  int c = int(std::clamp(std::floor(gx), 0.0f, float(W - 2))), r = int(std::clamp(std::floor(gz), 0.0f, float(D - 2)));
  const int stepC = d.x > 0 ? 1 : (d.x < 0 ? -1 : 0), stepR = d.z > 0 ? 1 : (d.z < 0 ? -1 : 0);
  const float inf = std::numeric_limits<float>::infinity();
  // Ray parameter needed to cross one cell on each axis; infinite on an axis the ray does not move
  // along, so that axis is not chosen for a step.
  const float dtC = stepC ? ts / std::fabs(d.x) : inf, dtR = stepR ? ts / std::fabs(d.z) : inf;
  // Parameter at which the ray leaves the current cell on this axis. With tiles of 2, o.x = 1, d.x
  // = 0.5 and column 0, it is 2 and then grows by 4 per column.
  float nextC = stepC ? ((float(stepC > 0 ? c + 1 : c) * ts) - o.x) / d.x : inf;
  float nextR = stepR ? ((float(stepR > 0 ? r + 1 : r) * ts) - o.z) / d.z : inf;
  // A tolerance of a ten-thousandth of a tile keeps a ray along a shared edge from slipping
  // between two triangles through rounding.
  const float slack = 1e-4f * ts;
  for (;;) {
    const Vector3 q00 = Vertex(c, r).Position(), q10 = Vertex(c + 1, r).Position();
    const Vector3 q01 = Vertex(c, r + 1).Position(), q11 = Vertex(c + 1, r + 1).Position();
    float best = inf;
    const Vector3 n = Cross(q10 - q00, q01 - q00);
    const float nd = Dot(n, d);
    // A ray almost parallel to the triangle's plane would divide by nearly zero; it is left to the
    // other triangle or the next cell.
    if (std::fabs(nd) >= 1e-12f) {
      const float t = (Dot(n, q00) - Dot(n, o)) / nd;
      const Vector3 p = o + d * t;
      const float lx = p.x - q00.x, lz = p.z - q00.z;
      // The ground has one height per position, so being inside the triangle can be decided from x
      // and z alone: both offsets at least 0 and their sum at most one tile.
      if (t >= 0.0f && lx >= -slack && lz >= -slack && lx + lz <= ts + slack) best = t;
    }
    // The second triangle is measured backwards from the opposite corner, which lets the same test
    // serve for it.
    const Vector3 m = Cross(q10 - q11, q01 - q11);
    const float md = Dot(m, d);
    if (std::fabs(md) >= 1e-12f) {
      const float t = (Dot(m, q11) - Dot(m, o)) / md;
      const Vector3 p = o + d * t;
      const float lx = q11.x - p.x, lz = q11.z - p.z;
      if (t >= 0.0f && t < best && lx >= -slack && lz >= -slack && lx + lz <= ts + slack) best = t;
    }
    if (best != inf) {
      hit = o + d * best;
      return true;
    }
    if (nextC < nextR) {
      if (nextC > tFar) return false;
      c += stepC;
      nextC += dtC;
    } else {
      // A vertical ray has no next boundary on either axis and ends here after its single cell.
      if (nextR > tFar || nextR == inf) return false;
      r += stepR;
      nextR += dtR;
    }
    if (c < 0 || c > W - 2 || r < 0 || r > D - 2) return false;
  }
}

bool HeightMap::ExportBitmap(const std::string& fileName) const {
  plat::Image img;
  // The picture has the largest map size whatever the grid measures; the part the grid does not
  // cover stays opaque black.
  img.width = img.height = unsigned(kMaxMapSize);
  img.rgba.assign(size_t(kMaxMapSize) * kMaxMapSize * 4, 0);
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  const float scale = HeightScale != 0.0f ? 255.0f / HeightScale : 0.0f;
  for (int r = 0; r < mBuiltDepth; ++r) {
    for (int c = 0; c < mBuiltWidth; ++c) {
      // Not an exact inverse of BuildFromImage, because 20 is taken off: with a HeightScale of
      // 100, a height of 50 becomes 127 and is written as 107. The result is limited before the
      // conversion since it can be negative or above 255.
      float g = std::trunc(scale * Vertex(c, r).y) - 20.0f;
      const uint8_t grey = uint8_t(std::isfinite(g) ? std::clamp(g, 0.0f, 255.0f) : 0.0f);
      // Rows are flipped as in BuildFromImage, so grid row 0 lands on the lowest image row the
      // grid uses.
      uint8_t* px = &img.rgba[(size_t(mBuiltDepth - 1 - r) * unsigned(kMaxMapSize) + unsigned(c)) * 4];
      px[0] = px[1] = px[2] = grey;
    }
  }
  if (!plat::SaveImageFile(fileName, plat::ImageFileFormat::Bmp, img)) {
    LogError("HeightMap: cannot write " + fileName);
    return false;
  }
  return true;
}

// Without a terrain, or with one that has no deformer, the request is dropped without a message;
// AddCrater and AddDecal do the same.
void HeightMap::DeformTerrain(int kind, float x, float y, float z, float innerRadius, float outerRadius, float amount) {
  if (mTerrain && mTerrain->GetDeformer())
    mTerrain->GetDeformer()->Deform(kind, x, y, z, innerRadius, outerRadius, amount);
}

// The amount is the current BaseHeight, which a successful GenerateTerrain sets to the y of
// TowerPos.
void HeightMap::FlattenAt(Vector3 p) { DeformTerrain(6, p.x, p.y, p.z, 3.0f, 12.0f, BaseHeight); }

void HeightMap::AddCrater(Vector3 p, const CraterValues& v) {
  if (mTerrain && mTerrain->GetDeformer())
    mTerrain->GetDeformer()->AddCrater(p.x, p.y, p.z, v.radius, v.amplitude, v.duration);
}

void HeightMap::AddDecal(Vector3 p, const DecalValues& v) {
  if (mTerrain && mTerrain->GetDeformer())
    mTerrain->GetDeformer()->AddDecal(p.x, p.y, p.z, v.radius, v.texture, v.lifetime);
}

void HeightMap::RefreshTerrain() {
  if (mTerrain) mTerrain->RefreshAllPatches();
}

HeightMapFactory& HeightMapFactory::Instance() {
  static HeightMapFactory f;
  return f;
}

void HeightMapFactory::RegisterFunctions(Archetype& a) {
  // Callers by name get the height on the triangles, not the bilinear SampleHeight.
  a.AddFunction("GetHeight", BindComponentMethod(COMP_HEIGHTMAP, &HeightMap::GetHeight));
}

}  // namespace DREV
