/*
 * Ties a cog to the rectangle of map tiles it stands on. Place finds the area, marks its tiles
 * with this component as occupant and snaps the cog to the centre; Release undoes the marking, and
 * MoveTo combines the two. The tile list, corner and map pointer are meaningful only while mPlaced
 * is set, and the map is checked to be alive before it is written.
 */
#include "game/tiles/TileComp.h"

#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/BoundingBox.h"
#include "DREV/stream/Serialization.h"
#include "game/core/Ground.h"

namespace DREV {

TileCompFactory& TileCompFactory::Instance() {
  static TileCompFactory f;
  return f;
}

void TileCompFactory::RegisterFunctions(Archetype& a) {
  a.AddFunction("LimitBounding", BindComponentMethod(COMP_TILECOMP, &TileComp::LimitBounding));
}

TileComp::~TileComp() { Release(); }

void TileComp::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "widthSize", widthSize);
  SerializeLeaf(s, "depthSize", depthSize);
  SerializeLeaf(s, "objectSub_Height", objectSub_Height);
  SerializeLeaf(s, "IsPassable", IsPassable);
  SerializeLeaf(s, "displaceTerrain", displaceTerrain);
}

void TileComp::OnAttach() {
  LimitBounding();
  if (mPositional) Place(mPositional->Position);
}

// Sets the box to four units per tile around the centre: a width of 3 gives x from -6 to 6. The
// height range is left as it was.
void TileComp::LimitBounding() {
  if (!mPositional) return;
  BoundingBox box = mPositional->GetLocalBox();
  box.min.x = -2.0f * float(widthSize);
  box.max.x = 2.0f * float(widthSize);
  box.min.z = -2.0f * float(depthSize);
  box.max.z = 2.0f * float(depthSize);
  mPositional->SetLocalBox(box);
}

TileCoord TileComp::CentreFor(const TileMap& map, const Vector3& p) const {
  return map.WorldToTile(p, widthSize % 2 != 0, depthSize % 2 != 0);
}

bool TileComp::Place(const Vector3& p) {
  TileMap* map = TileMap::Current();
  if (mPlaced || !map || !map->IsOnMap(p)) return false;
  const auto [tx, tz] = CentreFor(*map, p);
  if (!map->IsAreaFree(tx, tz, widthSize, depthSize)) return false;
  // The halving rounds down, so from tile 10 a width of 3 covers 9 to 11 and a width of 2 covers 9
  // and 10.
  mCornerX = tx - widthSize / 2;
  mCornerZ = tz - depthSize / 2;
  mOccupied.clear();
  for (int i = 0; i < widthSize; ++i) {
    for (int j = 0; j < depthSize; ++j) {
      mOccupied.push_back({mCornerX + i, mCornerZ + j});
      map->SetTile(mCornerX + i, mCornerZ + j, objectSub_Height, this);
    }
  }
  mMap = map;
  Vector3 at = map->TileToWorld(tx, tz, widthSize % 2 != 0, depthSize % 2 != 0);
  // Without terrain the object stands at the map's reference height.
  float y = at.y;
  if (Ground* g = Ground::Current()) {
    float ground = 0;
    // A displacing object levels the terrain first and stands on the base height; others take the
    // height found at their centre.
    if (displaceTerrain) {
      g->FlattenAt(at);
      ground = g->GetBaseHeight();
    } else {
      ground = g->GetHeight(at.x, at.z);
    }
    y = ground + 0.05f;
  }
  if (mPositional) mPositional->SetPosition(at.x, y, at.z);
  mPlaced = true;
  // Must follow mPlaced and mMap, because SetPassable leaves the tiles alone until both are set.
  if (!IsPassable) SetPassable(false);
  return true;
}

void TileComp::Release() {
  if (!mPlaced) return;
  // Only the map the tiles were taken on is written; a map already gone has nothing to free.
  if (TileMap::IsLive(mMap)) {
    // Has to run while mPlaced is still set. It also turns IsPassable on, which is why MoveTo
    // saves the value beforehand.
    if (!IsPassable) SetPassable(true);
    for (const auto& [x, z] : mOccupied) {
      Tile* t = mMap->GetTile(x, z);
      // A tile that has since gone to another occupant keeps its height and owner.
      if (t && t->occupant == this) {
        t->height = 0;
        t->occupant = nullptr;
      }
    }
  }
  mPlaced = false;
  mOccupied.clear();
  mMap = nullptr;
}

bool TileComp::MoveTo(const Vector3& p) {
  if (!mPlaced) return Place(p);
  TileMap* map = TileMap::Current();
  if (!map || map != mMap || !map->IsOnMap(p)) return false;
  const auto [tx, tz] = CentreFor(*map, p);
  const int cx = tx - widthSize / 2, cz = tz - depthSize / 2;
  for (int i = 0; i < widthSize; ++i) {
    for (int j = 0; j < depthSize; ++j) {
      const Tile* t = map->GetTile(cx + i, cz + j);
      // The object's own tiles count as free, so it can move by less than its size.
      if (!t || (t->occupant && t->occupant != this)) return false;
    }
  }
  const Vector3 before = mPositional ? mPositional->Position : Vector3{};
  const bool passable = IsPassable;
  // The old position is the centre tile's world point, so placing there again takes the same tiles.
  const Vector3 oldAt =
      map->TileToWorld(mCornerX + widthSize / 2, mCornerZ + depthSize / 2, widthSize % 2 != 0, depthSize % 2 != 0);
  Release();
  // Place applies the stricter IsAreaFree test and may still refuse; then the old tiles are taken
  // again.
  if (Place(p)) return true;
  IsPassable = passable;
  Place(oldAt);
  // Place snaps the position and sets its own height, so the exact earlier position is written
  // back last.
  if (mPositional) mPositional->SetPosition(before.x, before.y, before.z);
  return false;
}

// Before placement only the field changes; Place later blocks the tiles if it is false.
void TileComp::SetPassable(bool passable) {
  IsPassable = passable;
  if (!mPlaced || !TileMap::IsLive(mMap)) return;
  for (const auto& [x, z] : mOccupied) {
    if (Tile* t = mMap->GetTile(x, z)) t->passable = passable;
  }
}

}  // namespace DREV
