/*
 * Keeps a level's grid of tiles as one row-major array and converts between world positions and
 * tile indices through WorldOffset and WorldTileScale. Attaching builds the tiles, makes this map
 * the current one and then loads the level data, so whatever asks for the current map during
 * loading already finds this one. Lookups go through GetTile, which answers null outside the grid,
 * and the occupancy tests read null as not free. A registry of existing maps lets holders of a map
 * pointer test it before they use it.
 */
#include "game/tiles/TileMap.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "DREV/base/Files.h"
#include "DREV/base/Log.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/stream/Serialization.h"
#include "game/tiles/TileComp.h"

namespace DREV {

namespace {
TileMap* gCurrent = nullptr;
std::set<const TileMap*>& LiveMaps() {
  // Built on first use, so it exists by the time the first map registers, whatever the order of
  // static initialisation.
  static std::set<const TileMap*> maps;
  return maps;
}
}  // namespace

TileMapFactory& TileMapFactory::Instance() {
  static TileMapFactory f;
  return f;
}

void TileMapFactory::RegisterFunctions(Archetype& a) {
  a.AddFunction("SaveLevelFile", BindComponentMethod(COMP_TILEMAP, &TileMap::SaveLevelFile));
  a.AddFunction("LoadLevelFile", BindComponentMethod(COMP_TILEMAP, &TileMap::LoadLevelFile));
  a.AddFunction("LoadLevelData", BindComponentMethod(COMP_TILEMAP, &TileMap::LoadLevelData));
}

TileMap::TileMap() { LiveMaps().insert(this); }

TileMap::~TileMap() {
  LiveMaps().erase(this);
  // A map attached later may have taken over as current; destroying an older one must not clear
  // it.
  if (gCurrent == this) gCurrent = nullptr;
}

TileMap* TileMap::Current() { return gCurrent; }
// Looks up the address without dereferencing it, so a pointer to a map already destroyed may be
// passed.
bool TileMap::IsLive(const TileMap* map) { return map && LiveMaps().count(map) != 0; }

void TileMap::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "widthSize", width);
  SerializeLeaf(s, "depthSize", depth);
  SerializeField(s, "WorldOffset", WorldOffset);
  SerializeField(s, "WorldTileScale", WorldTileScale);
  SerializeTextLeaf(s, "file", 1, "MainLevelFile", MainLevelFile);
}

bool TileMap::MakeTiles() {
  mTiles.clear();
  // Checked before the sizes are multiplied: the largest accepted map is 4096 x 4096, or
  // 16,777,216 tiles.
  if (width == 0 || depth == 0 || width > kMaxTileSide || depth > kMaxTileSide) {
    Log("TileMap: a map of " + std::to_string(width) + " x " + std::to_string(depth) +
            " tiles is refused; the map has no tiles",
        LOG_ERROR);
    width = depth = 0;
    return false;
  }
  // Written as a negated comparison so that NaN is caught as well as zero and negatives;
  // WorldToTile divides by these scales.
  if (!(WorldTileScale.x > 0) || !(WorldTileScale.z > 0)) {
    Log("TileMap: the tile scale must be positive; using 1", LOG_ERROR);
    if (!(WorldTileScale.x > 0)) WorldTileScale.x = 1;
    if (!(WorldTileScale.z > 0)) WorldTileScale.z = 1;
  }
  mTiles.assign(size_t(width) * depth, Tile());
  return true;
}

void TileMap::OnAttach() {
  MakeTiles();
  gCurrent = this;
  LoadLevelData();
}

bool TileMap::IsInside(int x, int z) const {
  // The sizes have defaults before MakeTiles has run, so the empty test is what keeps a map
  // without tiles from being indexed.
  return x >= 0 && z >= 0 && uint32_t(x) < width && uint32_t(z) < depth && !mTiles.empty();
}

Tile* TileMap::GetTile(int x, int z) { return IsInside(x, z) ? &mTiles[size_t(x) + size_t(z) * width] : nullptr; }

const Tile* TileMap::GetTile(int x, int z) const {
  return IsInside(x, z) ? &mTiles[size_t(x) + size_t(z) * width] : nullptr;
}

TileCoord TileMap::ClampTile(int x, int z) const {
  // The upper bound is the side itself, one past the last tile: on a map 10 wide, x = 12 gives 10,
  // for which GetTile answers null.
  return {std::clamp(x, 0, int(width)), std::clamp(z, 0, int(depth))};
}

bool TileMap::IsOnMap(const Vector3& p) const {
  return WorldOffset.x <= p.x && p.x < WorldOffset.x + WorldTileScale.x * float(width) && WorldOffset.z <= p.z &&
         p.z < WorldOffset.z + WorldTileScale.z * float(depth);
}

// A floor flag picks the tile containing the point; without it the nearest tile border is taken.
// With offset 50 and scale 1, x = 53.7 gives 3 floored and 4 rounded. The result can equal the
// side, as in ClampTile.
TileCoord TileMap::WorldToTile(const Vector3& p, bool floorX, bool floorZ) const {
  float u = (p.x - WorldOffset.x) / WorldTileScale.x;
  float v = (p.z - WorldOffset.z) / WorldTileScale.z;
  if (!floorX) u += 0.5f;
  if (!floorZ) v += 0.5f;
  // Clamp before truncating so far-off or non-finite points cannot overflow the int.
  auto toTile = [](float f, uint32_t side) {
    if (!(f > 0)) return 0;
    if (f >= float(side)) return int(side);
    return int(f);
  };
  return {toTile(u, width), toTile(v, depth)};
}

Vector3 TileMap::TileToWorld(int x, int z, bool oddX, bool oddZ) const {
  if (!IsInside(x, z)) return {0, 0, 0};
  return {WorldOffset.x + WorldTileScale.x * (float(x) + (oddX ? 0.5f : 0.0f)), WorldOffset.y + WorldTileScale.y / 2,
          WorldOffset.z + WorldTileScale.z * (float(z) + (oddZ ? 0.5f : 0.0f))};
}

TileComp* TileMap::GetOccupantAt(const Vector3& p) const {
  // WorldToTile clamps, so without this test a point before the map's low edge would report the
  // occupant of tile 0.
  if (!IsOnMap(p)) return nullptr;
  auto [x, z] = WorldToTile(p, true, true);
  const Tile* t = GetTile(x, z);
  return t ? t->occupant : nullptr;
}

bool TileMap::IsTileFree(int x, int z) const {
  const Tile* t = GetTile(x, z);
  return t && !t->occupant;
}

bool TileMap::IsAreaFree(int x, int z, int w, int d) const {
  if (w <= 0 || d <= 0) return false;
  // An even size reaches one tile further to the low side: w = 2 at x = 5 covers 4 and 5, while w
  // = 3 covers 4 to 6.
  for (int i = x - w / 2; i <= x + (w - 1) / 2; ++i) {
    for (int j = z - d / 2; j <= z + (d - 1) / 2; ++j) {
      const Tile* t = GetTile(i, j);
      if (!t || t->occupant || !t->buildable) return false;
    }
  }
  return true;
}

void TileMap::SetTile(int x, int z, float height, TileComp* occupant) {
  if (Tile* t = GetTile(x, z)) {
    t->height = int(height);
    t->occupant = occupant;
  }
}

void TileMap::SetTileHeight(int x, int z, float height) {
  if (Tile* t = GetTile(x, z)) t->height = int(height);
}

// Walks in tile units, one whole tile along the longer axis per step and the slope along the
// other. From (0.5, 0.6) to (2.5, 1.6) the slope is 0.5 and the tiles are (0,0), (0,1), (1,1),
// (2,1).
void TileMap::GetTilesOnSegment(const Vector3& a, const Vector3& b, std::vector<TileCoord>& out) const {
  const float ax = (a.x - WorldOffset.x) / WorldTileScale.x, az = (a.z - WorldOffset.z) / WorldTileScale.z;
  const float bx = (b.x - WorldOffset.x) / WorldTileScale.x, bz = (b.z - WorldOffset.z) / WorldTileScale.z;
  if (!std::isfinite(ax) || !std::isfinite(az) || !std::isfinite(bx) || !std::isfinite(bz)) return;
  const TileCoord end{int(bx), int(bz)};
  TileCoord cur{int(ax), int(az)};
  out.push_back(cur);
  // Also covers a segment of no length, so len is above zero in the divisions below.
  if (cur == end) return;
  float dx = bx - ax, dz = bz - az;
  const float len = std::sqrt(dx * dx + dz * dz);
  dx /= len;
  dz /= len;
  const bool majorX = std::fabs(dx) >= std::fabs(dz);
  float major = majorX ? ax : az, minor = majorX ? az : ax;
  const float majorStep = (majorX ? dx : dz) >= 0 ? 1.0f : -1.0f;
  const float minorStep = majorX ? dz / std::fabs(dx) : dx / std::fabs(dz);
  const float majorEnd = majorX ? bx : bz, minorEnd = majorX ? bz : bx;
  auto tileOf = [&](float mj, float mn) { return majorX ? TileCoord{int(mj), int(mn)} : TileCoord{int(mn), int(mj)}; };
  // A segment crosses at most one tile per unit along each axis; the bound stops runaway walks.
  const int limit = int(std::fabs(bx - ax) + std::fabs(bz - az)) * 2 + 4;
  for (int step = 0; step < limit; ++step) {
    const int before = int(minor);
    minor += minorStep;
    // The minor crossing is emitted before the major step, so neighbours in the list share an edge
    // instead of meeting at a corner.
    if (int(minor) != before) {
      out.push_back(tileOf(major, minor));
      if (out.back() == end) return;
    }
    major += majorStep;
    out.push_back(tileOf(major, minor));
    if (out.back() == end) return;
    const bool pastMajor = majorStep > 0 ? major > majorEnd : major < majorEnd;
    const bool pastMinor = minorStep > 0 ? minor > minorEnd : (minorStep < 0 ? minor < minorEnd : true);
    // Ends a walk that rounding has carried past the end tile without landing on it.
    if (pastMajor && pastMinor) return;
  }
}

}  // namespace DREV
