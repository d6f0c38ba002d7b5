/*
 * Deforms the height map's ground in three ways: permanent brush edits, craters that ripple and
 * fade over time, and textured decals that lie on the surface. Bind must come first, because it
 * copies the map's heights into mRest, the ground without craters. Deform changes the live and
 * rest heights together, while Update rebuilds the live heights as rest plus the offsets of the
 * running craters. Update marks the patches it wrote in mTouched, then uses those marks to
 * recompute normals, refresh terrain patches and lift decals. OnLost and OnReset drop and rebuild
 * the graphics resources around a device reset.
 */
#include "graphics/terrain/TerraDeform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DREV/base/Assert.h"
#include "DREV/console/Console.h"
#include "graphics/render/RenderContext.h"
#include "graphics/render/Texture.h"
#include "graphics/terrain/HeightMap.h"
#include "graphics/terrain/Terrain.h"
#include "platform/gfx/GfxDevice.h"

namespace DREV {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kCells = TerrainLevels::kPatchCells;
// 16-bit indices reach this many decal vertices.
constexpr uint32_t kMaxDecalVertices = 65536;

void LogError(const std::string& text) { Console::Instance().Log(text, LOG_ERROR); }

// Clamps while the value is still a float, since converting an out-of-range float to int is
// undefined. NaN and both infinities give lo.
int ClampInt(float v, int lo, int hi) {
  if (!std::isfinite(v)) return lo;
  return int(std::clamp(v, float(lo), float(hi)));
}

}  // namespace

// The position in this list is the texture index that AddDecal accepts.
const char* const TerraDeform::kDecalTextureFiles[kDecalTextures] = {"Textures/Blast0.dds", "Textures/Blast2.dds",
                                                                     "Textures/Cracked.dds"};

TerraDeform::TerraDeform() = default;

TerraDeform::~TerraDeform() {
  for (TerrainDecal& d : mDecals) FreeDecal(d);
  ReleaseTextures();
}

// Nulling each pointer makes a second call harmless, which matters because LoadTextures, OnLost
// and the destructor all come through here.
void TerraDeform::ReleaseTextures() {
  for (Texture*& t : mTextures) {
    if (t) t->Release();
    t = nullptr;
  }
}

// Releases the old set first, so repeated calls from Bind and OnReset do not leak references.
// Without a device the pointers stay null until a later call.
void TerraDeform::LoadTextures() {
  ReleaseTextures();
  RenderContext* g = RenderContext::Current();
  if (!g || !g->GetDevice()) return;
  // The deformer's own textures, not shared through the texture manager.
  for (int i = 0; i < kDecalTextures; ++i) mTextures[size_t(i)] = Texture::Create(kDecalTextureFiles[i]);
}

// Whatever heights the map holds now become the rest heights, so the map must already be built and
// generated. A null map leaves mRest empty, which the other methods test before touching the
// ground.
void TerraDeform::Bind(HeightMap* map) {
  mMap = map;
  mWidth = map ? map->Width() : 0;
  mDepth = map ? map->Depth() : 0;
  mRest.assign(size_t(mWidth) * size_t(mDepth), 0.0f);
  if (map)
    for (size_t i = 0; i < mRest.size(); ++i) mRest[i] = map->Vertices()[i].y;
  for (CraterSlot& c : mCraters) c = CraterSlot{};
  // The patch count is read only here, so the terrain has to be set on the map before Bind. With a
  // count of 0, Update takes its path without patches.
  mPatchCount = (map && map->GetTerrain()) ? map->GetTerrain()->PatchCount() : 0;
  mTouched.assign(size_t(mPatchCount) * size_t(mPatchCount), 0);
  LoadTextures();
  for (TerrainDecal& d : mDecals) FreeDecal(d);
}

// Puts the square around the crater back to rest height. Offsets of other craters overlapping it
// are lost too, but the next Update writes them again for those still active.
void TerraDeform::RestoreCrater(const CraterSlot& slot) {
  if (!mMap || mRest.empty()) return;
  const float recip = mMap->InverseTileScale();
  const int c0 = ClampInt(std::trunc(recip * (slot.x - slot.radius)), 0, mWidth - 1);
  // The extra cell covers the partly reached far edge. With an inverse scale of 0.5, x 10 and
  // radius 5, the columns run from trunc(2.5) = 2 to trunc(7.5) + 1 = 8.
  const int c1 = ClampInt(std::trunc(recip * (slot.x + slot.radius)) + 1, 0, mWidth - 1);
  const int r0 = ClampInt(std::trunc(recip * (slot.z - slot.radius)), 0, mDepth - 1);
  const int r1 = ClampInt(std::trunc(recip * (slot.z + slot.radius)) + 1, 0, mDepth - 1);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) mMap->Vertex(c, r).y = RestHeight(c, r);
  // A normal depends on neighbouring heights, so the ring of vertices just outside the square is
  // recomputed as well. ComputeNormals clamps the range to the grid.
  mMap->ComputeNormals(c0 - 1, r0 - 1, c1 + 1, r1 + 1);
}

void TerraDeform::Reset() {
  for (CraterSlot& c : mCraters) {
    // Restoring needs the slot's position and radius, so it has to happen before the slot is
    // cleared.
    if (c.active) RestoreCrater(c);
    c = CraterSlot{};
  }
  for (TerrainDecal& d : mDecals) {
    FreeDecal(d);
    d.age = d.lifetime = 0;
  }
}

// Applies one brush, chosen by kind, around (x, z); ri and ro are its inner and outer radius in
// world units. Kinds without a case leave the heights unchanged.
void TerraDeform::Deform(int kind, float x, float y, float z, float ri, float ro, float amount) {
  if (!mMap || mRest.empty()) return;
  const float ts = mMap->TileScale, recip = mMap->InverseTileScale();
  // Written as a negated test so that NaN coordinates are rejected too.
  if (!(x > 0 && x < float(mWidth) * ts && z > 0 && z < float(mDepth) * ts)) return;
  // The ranges are half-open: r1 and c1 end the loops and are not edited themselves. With an
  // inverse scale of 1, x 10 and ro 3, c0 is trunc(7.5) = 7 and c1 is ceil(13.5) = 14, so columns
  // 7 to 13 change.
  const int r0 = ClampInt(std::trunc(recip * (z - ro) + 0.5f), 0, mDepth - 1);
  const int r1 = ClampInt(std::ceil(recip * (z + ro) + 0.5f), 0, mDepth - 1);
  const int c0 = ClampInt(std::trunc(recip * (x - ro) + 0.5f), 0, mWidth - 1);
  const int c1 = ClampInt(std::ceil(recip * (x + ro) + 0.5f), 0, mWidth - 1);
  if (r1 <= r0 || c1 <= c0) return;
  float mean = 0;
  if (kind == 2) {
    // Averages the rest heights, so a crater running at the moment does not pull the mean up or
    // down.
    for (int r = r0; r < r1; ++r)
      for (int c = c0; c < c1; ++c) mean += RestHeight(c, r);
    mean /= float((r1 - r0) * (c1 - c0));
  }
  // The vertex nearest the brush centre. Kinds 6 and 7 measure from it in whole cells, while kinds
  // 0 to 2 measure from the exact x and z.
  const int cr = int(z * recip + 0.5f), cc = int(x * recip + 0.5f);
  for (int r = r0; r < r1; ++r) {
    for (int c = c0; c < c1; ++c) {
      TerrainVertex& v = mMap->Vertex(c, r);
      const float d2 = (x - v.x) * (x - v.x) + (z - v.z) * (z - v.z);
      float h = v.y;
      switch (kind) {
        case 0:
          // Adds the height of a dome of radius ri: the full ri at the centre, falling to 0 at
          // distance ri.
          if (ri * ri - d2 > 0) h += std::sqrt(ri * ri - d2);
          break;
        case 1:
          // Carves out the lower half of a sphere centred at height y. The min means ground
          // already below the sphere is not raised.
          if (ri * ri - d2 > 0) h = std::min(h, y - std::sqrt(ri * ri - d2));
          break;
        case 2:
          if (d2 < ro * ro) {
            const float d = std::sqrt(d2);
            if (d <= ri || ro <= ri) {
              h = mean;
            } else {
              const float t = (d - ri) / (ro - ri);
              h = mean * t + h * (1 - t);
            }
          }
          break;
        case 4: h += 10.0f; break;
        case 6: {
          const int a = std::abs(r - cr), b = std::abs(c - cc);
          float N = 0;
          // The larger of the two offsets is compared with ri, so the fully levelled core is a
          // square, not a circle. There N stays 0 and the height becomes exactly amount.
          if (ts * float(std::max(a, b)) > ri) {
            const float span = recip * (ro - ri);
            const float e = recip * ri;
            N = span != 0 ? recip * ((float(a) - e) * (float(a) - e) + (float(b) - e) * (float(b) - e)) / (span * span)
                          : 1.0f;
          }
          // The blend weight stays a blend: beyond the brush the ground is left as it was.
          N = std::clamp(N, 0.0f, 1.0f);
          h = amount * (1 - N) + N * h;
          break;
        }
        case 7: {
          const float dr = float(r - cr) * ts, dc = float(c - cc) * ts;
          const float q2 = dr * dr + dc * dc;
          if (q2 > ro * ro) break;
          // Inside ri a bowl is cut that can only lower the ground. At the centre u is 1, so with
          // amount 3 and ri 4 the height is at most 3 - 2 = 1.
          if (q2 < ri * ri) {
            const float u = (ri * ri - q2) / (ri * ri);
            h = std::min(h, (amount - ri / 2) * u * u);
          } else if (ro > ri) {
            // s falls from 1 at ri to 0 at ro. The weight w is 0 at both ends and peaks at s = 2/3
            // with 16/27, about 0.59, so the rim rises towards amount and meets the old ground
            // smoothly at ro.
            const float s = 1 - (q2 - ri * ri) / (ro * ro - ri * ri);
            const float w = 4 * s * s * (1 - s);
            h = amount * w + (1 - w) * h;
          }
          break;
        }
        default: break;
      }
      // The same change goes into the rest height, because Update rebuilds crater patches from
      // mRest and would otherwise wipe out the edit. Adding the difference, not copying h, keeps a
      // running crater's offset out of the rest height.
      const float change = h - v.y;
      v.y = h;
      mRest[size_t(r) * size_t(mWidth) + size_t(c)] += change;
    }
  }
  mMap->ComputeNormals(c0 - 1, r0 - 1, c1, r1);
  if (Terrain* t = mMap->GetTerrain()) {
    t->RefreshPatchesNear({x, y, z}, ro);
    t->PaintInfoLayer({x, y, z}, ri, ro, -1);
  }
}

// Only records the crater; the ground first moves in the next Update. The height y is not stored
// and serves just to refresh the patches of a crater that is pushed out.
bool TerraDeform::AddCrater(float x, float y, float z, float radius, float amplitude, float duration) {
  // The negated comparisons also catch NaN. Update divides by the duration and by the square of
  // the start radius, so neither may be zero.
  if (!(radius > 0) || !(duration > 0) || !std::isfinite(radius) || !std::isfinite(duration) ||
      !std::isfinite(amplitude) || !std::isfinite(x) || !std::isfinite(z)) {
    LogError("TerraDeform: a crater needs a positive radius and duration (radius " + std::to_string(radius) +
             ", duration " + std::to_string(duration) + ")");
    return false;
  }
  int slot = -1;
  for (int i = 0; i < kCraters && slot < 0; ++i)
    if (!mCraters[size_t(i)].active) slot = i;
  // All slots are busy, so the crater with the least time left gives way. Its ground is put back
  // first, since once the slot is overwritten nothing remembers where it was.
  if (slot < 0) {
    float least = 0;
    for (int i = 0; i < kCraters; ++i) {
      const float left = mCraters[size_t(i)].duration - mCraters[size_t(i)].elapsed;
      if (slot < 0 || left < least) {
        slot = i;
        least = left;
      }
    }
    CraterSlot& old = mCraters[size_t(slot)];
    RestoreCrater(old);
    if (mMap && mMap->GetTerrain()) mMap->GetTerrain()->RefreshPatchesNear({old.x, y, old.z}, old.radius);
  }
  CraterSlot& c = mCraters[size_t(slot)];
  // The crater starts at half its radius and grows to the full radius over its duration.
  c = CraterSlot{x, amplitude, z, 1, radius / 2, radius, 0, duration};
  return true;
}

// Also run on a slot about to be reused, so the old buffers are gone before new ones are made. Age
// and lifetime are left as they are.
void TerraDeform::FreeDecal(TerrainDecal& d) {
  d.vertexBuffer.reset();
  d.indexBuffer.reset();
  d.vertices.clear();
  d.texture = TerrainDecal::kFree;
  d.vertexCount = d.triangleCount = 0;
}

// Copies the grid vertices under the decal into its own mesh. It returns true even when the
// buffers could not be made; the decal then keeps its vertices, and OnReset tries again.
bool TerraDeform::AddDecal(float x, float y, float z, float radius, int textureIndex, float lifetime) {
  if (textureIndex < 0 || textureIndex >= kDecalTextures) {
    LogError("TerraDeform: decal texture " + std::to_string(textureIndex) + " does not exist (0 to " +
             std::to_string(kDecalTextures - 1) + ")");
    return false;
  }
  if (!mMap || mRest.empty() || !(radius > 0) || !std::isfinite(radius) || !std::isfinite(x) || !std::isfinite(z))
    return false;
  if (!std::isfinite(lifetime)) {
    LogError("TerraDeform: a decal needs a finite lifetime");
    return false;
  }
  const float recip = mMap->InverseTileScale();
  const int c0 = ClampInt(std::trunc(recip * (x - radius)), 0, mWidth - 1);
  const int c1 = ClampInt(std::floor(recip * (x + radius)) + 1, 0, mWidth - 1);
  const int r0 = ClampInt(std::trunc(recip * (z - radius)), 0, mDepth - 1);
  const int r1 = ClampInt(std::floor(recip * (z + radius)) + 1, 0, mDepth - 1);
  if (c1 <= c0 || r1 <= r0) return false;
  // Both ends are inclusive here, hence the + 1. A patch of 256 x 256 vertices gives 65536, which
  // is just allowed because its highest index is 65535.
  const uint32_t count = uint32_t(r1 - r0 + 1) * uint32_t(c1 - c0 + 1);
  if (count > kMaxDecalVertices) {
    LogError("TerraDeform: a decal of radius " + std::to_string(radius) + " covers too many vertices");
    return false;
  }
  int slot = -1;
  for (int i = 0; i < kDecals && slot < 0; ++i)
    if (!mDecals[size_t(i)].InUse()) slot = i;
  // As with craters, the decal closest to its end is replaced when no slot is free.
  if (slot < 0) {
    float least = 0;
    for (int i = 0; i < kDecals; ++i) {
      const float left = mDecals[size_t(i)].lifetime - mDecals[size_t(i)].age;
      if (slot < 0 || left < least) {
        slot = i;
        least = left;
      }
    }
  }
  TerrainDecal& d = mDecals[size_t(slot)];
  FreeDecal(d);
  d.x = x;
  d.y = y;
  d.z = z;
  d.radius = radius;
  d.texture = textureIndex;
  d.age = 0;
  d.lifetime = lifetime;
  d.c0 = c0;
  d.c1 = c1;
  d.r0 = r0;
  d.r1 = r1;
  d.vertexCount = count;
  d.triangleCount = 2u * uint32_t(r1 - r0) * uint32_t(c1 - c0);
  const float ts = mMap->TileScale;
  d.vertices.reserve(count);
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      TerrainVertex v = mMap->Vertex(c, r);
      // Maps the square from x - radius to x + radius onto 0 to 1. With tile scale 1, x 50 and
      // radius 10, column 40 gets 0 and column 60 gets 1, while the extra column 61 gets 1.05.
      v.u = (float(c) * ts - (x - radius)) / (2 * radius);
      v.v = (float(r) * ts - (z - radius)) / (2 * radius);
      d.vertices.push_back(v);
    }
  }
  FillDecalBuffers(d);
  return true;
}

// Builds both buffers from d.vertices and the stored cell range, without reading the map, so it
// serves new decals and those rebuilt after a device reset.
bool TerraDeform::FillDecalBuffers(TerrainDecal& d) {
  RenderContext* g = RenderContext::Current();
  plat::GfxDevice* device = g ? g->GetDevice() : nullptr;
  if (!device) return false;
  // Dynamic because CopyDecalHeights rewrites the vertices whenever the ground below moves; the
  // indices are written once.
  d.vertexBuffer = device->CreateVertexBuffer(d.vertexCount * sizeof(TerrainVertex),
                                              plat::USAGE_DYNAMIC | plat::USAGE_WRITEONLY, plat::GfxPool::Default);
  if (!d.vertexBuffer) {
    if (ReportAssert("SUCCEEDED(hr)", "TerraDeform", 659, "Failed to create a terrain decal vertex buffer."))
      DebugBreak();
    return false;
  }
  void* vp = d.vertexBuffer->Lock(0, 0, plat::LOCK_NONE);
  if (!vp) {
    if (ReportAssert("SUCCEEDED(hr)", "TerraDeform", 662, "Could not lock a terrain decal vertex buffer."))
      DebugBreak();
    d.vertexBuffer.reset();
    return false;
  }
  std::memcpy(vp, d.vertices.data(), d.vertices.size() * sizeof(TerrainVertex));
  d.vertexBuffer->Unlock();
  // Each triangle takes three 16-bit indices, which is 6 bytes.
  d.indexBuffer = device->CreateIndexBuffer(d.triangleCount * 6, plat::USAGE_WRITEONLY, plat::GfxFormat::Index16,
                                            plat::GfxPool::Managed);
  if (!d.indexBuffer) {
    if (ReportAssert("SUCCEEDED(hr)", "TerraDeform", 682, "Failed to create a terrain decal index buffer."))
      DebugBreak();
    return false;
  }
  auto* ip = static_cast<uint16_t*>(d.indexBuffer->Lock(0, 0, plat::LOCK_NONE));
  if (!ip) {
    if (ReportAssert("SUCCEEDED(hr)", "TerraDeform", 685, "Could not lock a terrain decal index buffer.")) DebugBreak();
    d.indexBuffer.reset();
    return false;
  }
  const int n = d.c1 - d.c0 + 1;
  for (int r = 0; r < d.r1 - d.r0; ++r) {
    for (int c = 0; c < d.c1 - d.c0; ++c) {
      const int v = r * n + c;
      // Two triangles share the diagonal from v + 1 to v + n. With n = 3 the first cell gives 1,
      // 0, 3 and 1, 3, 4.
      const int tri[6] = {v + 1, v, v + n, v + 1, v + n, v + n + 1};
      for (int i : tri) *ip++ = uint16_t(i);
    }
  }
  d.indexBuffer->Unlock();
  return true;
}

// Takes over only heights and normals, leaving the decal's texture coordinates alone. The copy in
// d.vertices is updated even without a buffer, so a later FillDecalBuffers starts from the current
// ground.
void TerraDeform::CopyDecalHeights(TerrainDecal& d) {
  size_t i = 0;
  for (int r = d.r0; r <= d.r1; ++r)
    for (int c = d.c0; c <= d.c1; ++c, ++i) {
      const TerrainVertex& src = mMap->Vertex(c, r);
      d.vertices[i].y = src.y;
      d.vertices[i].nx = src.nx;
      d.vertices[i].ny = src.ny;
      d.vertices[i].nz = src.nz;
    }
  if (!d.vertexBuffer) return;
  void* p = d.vertexBuffer->Lock(0, 0, plat::LOCK_NONE);
  if (!p) {
    if (ReportAssert("SUCCEEDED(hr)", "TerraDeform", 264, "couldn't lock decal vertex buffer in update")) DebugBreak();
    return;
  }
  std::memcpy(p, d.vertices.data(), d.vertices.size() * sizeof(TerrainVertex));
  d.vertexBuffer->Unlock();
}

// The order matters: all craters write their heights first, then normals are computed from the
// sums, and only then do decals copy both.
void TerraDeform::Update(float dt) {
  if (!mMap || mRest.empty()) return;
  const float recip = mMap->InverseTileScale();
  const int P = mPatchCount;
  for (CraterSlot& slot : mCraters) {
    if (!slot.active) continue;
    // Capped at 1, where the factor 1 - t makes the offset 0, so a crater's last step leaves the
    // ground at rest height.
    const float t = std::min((slot.elapsed + dt) / slot.duration, 1.0f);
    const float s = recip * slot.startRadius;
    const float g = (recip * slot.radius - s) * t;
    const float R = s + g;
    const float cx = recip * slot.x, cz = recip * slot.z;
    // One cell more than the radius, so the vertices on the square's far edge are rewritten too.
    const float reach = std::trunc(recip * slot.radius) + 1;
    // Stops at the second-last column because the loops below go on to c1 + 1.
    const int c0 = ClampInt(std::trunc(cx) - reach, 0, mWidth - 2),
              c1 = ClampInt(std::trunc(cx) + reach, 0, mWidth - 2);
    const int r0 = ClampInt(std::trunc(cz) - reach, 0, mDepth - 2),
              r1 = ClampInt(std::trunc(cz) + reach, 0, mDepth - 2);
    // A cosine ripple that fades with time and towards the current radius R, all in cells. With
    // start radius 4, full radius 8, t 0.5 and amplitude 2, g is 2 and R is 6: the centre sinks by
    // 1, a vertex 4 cells out rises by about 0.56, and at 6 cells the offset is 0.
    auto offset = [&](int c, int r) {
      const float d2 = (float(c) - cx) * (float(c) - cx) + (float(r) - cz) * (float(r) - cz);
      if (d2 > R * R || R <= 0) return 0.0f;
      return -(1 - t) * slot.amplitude * std::cos((d2 / (s * s) - g) * kPi) * (R * R - d2) / (R * R);
    };
    if (P > 0) {
      for (int pc = c0 / kCells; pc <= std::min(c1 / kCells, P - 1); ++pc) {
        for (int pr = r0 / kCells; pr <= std::min(r1 / kCells, P - 1); ++pr) {
          int32_t& touched = mTouched[size_t(pc) * size_t(P) + size_t(pr)];
          for (int m = 0; m < kCells; ++m) {
            for (int k = 0; k < kCells; ++k) {
              const int c = pc * kCells + k, r = pr * kCells + m;
              // The first crater to reach a patch in this pass rewrites the whole patch from the
              // rest heights, which removes the previous pass's offsets. Later craters add to that
              // within their own square, so overlapping craters sum up.
              if (!touched) {
                mMap->Vertex(c, r).y = RestHeight(c, r) + offset(c, r);
              } else if (c >= c0 && c <= c1 + 1 && r >= r0 && r <= r1 + 1) {
                mMap->Vertex(c, r).y += offset(c, r);
              }
            }
          }
          touched = 1;
        }
      }
    } else {
      // No terrain: the heights still follow the crater, square by square.
      for (int r = r0; r <= r1 + 1; ++r)
        for (int c = c0; c <= c1 + 1; ++c) mMap->Vertex(c, r).y = RestHeight(c, r) + offset(c, r);
      mMap->ComputeNormals(c0 - 1, r0 - 1, c1 + 2, r1 + 2);
    }
    slot.elapsed += dt;
    if (slot.elapsed >= slot.duration) slot.active = 0;
    if (Terrain* terrain = mMap->GetTerrain())
      terrain->PaintInfoLayer({slot.x, slot.amplitude, slot.z}, slot.startRadius, slot.radius, -1);
  }
  Terrain* terrain = mMap->GetTerrain();
  for (int pc = 0; pc < P; ++pc) {
    for (int pr = 0; pr < P; ++pr) {
      if (!mTouched[size_t(pc) * size_t(P) + size_t(pr)]) continue;
      // Done once per patch after all craters, so the normals see the final heights. The range
      // includes the edge vertices shared with the next patch.
      mMap->ComputeNormals(pc * kCells, pr * kCells, pc * kCells + kCells, pr * kCells + kCells);
      if (terrain) terrain->RefreshPatch(pc, pr);
    }
  }
  for (TerrainDecal& d : mDecals) {
    if (!d.InUse()) continue;
    d.age += dt;
    // A decal with a lifetime of 0 or less passes AddDecal's check but disappears here in the
    // first Update with a dt that is not negative.
    if (d.age >= d.lifetime) {
      FreeDecal(d);
      continue;
    }
    // Looks for at least one touched patch under the decal, so decals on unmoved ground cost no
    // buffer upload.
    bool under = false;
    for (int pc = d.c0 / kCells; P > 0 && pc <= std::min(d.c1 / kCells, P - 1) && !under; ++pc)
      for (int pr = d.r0 / kCells; pr <= std::min(d.r1 / kCells, P - 1) && !under; ++pr)
        under = mTouched[size_t(pc) * size_t(P) + size_t(pr)] != 0;
    if (under) CopyDecalHeights(d);
  }
  // The marks hold for one pass only. If they stayed set, the next Update would add its offsets to
  // the old ones instead of starting from the rest heights.
  std::fill(mTouched.begin(), mTouched.end(), 0);
}

// Drops the graphics resources but keeps each decal's slot, age and vertices, which is all OnReset
// needs to bring it back.
void TerraDeform::OnLost() {
  ReleaseTextures();
  for (TerrainDecal& d : mDecals) {
    d.vertexBuffer.reset();
    d.indexBuffer.reset();
  }
}

void TerraDeform::OnReset() {
  LoadTextures();
  for (TerrainDecal& d : mDecals)
    if (d.InUse()) FillDecalBuffers(d);
}

}  // namespace DREV
