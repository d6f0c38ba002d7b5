#pragma once
// An object standing on tiles: occupies a rectangle of tiles around its position, seats its
// cog on the terrain, and frees the tiles when it goes.
#include <string>
#include <vector>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Vector3.h"
#include "game/tiles/TileMap.h"

namespace DREV {

class TileComp : public Component {
 public:
  ~TileComp() override;  // releases the tiles
  void Serialize(Stream& stream) override;
  // LimitBounding, then Place at the owner's position.
  void OnAttach() override;
  std::string GetTypeName() const override { return "TileComp"; }
  int GetCompID() const override { return COMP_TILECOMP; }

  // Occupies the tiles around p on the current map and seats the owner; false changes nothing.
  bool Place(const Vector3& p);
  // Frees the occupied tiles of the map they were taken on.
  void Release();
  // Re-places at p; on failure the object stays placed where it was.
  bool MoveTo(const Vector3& p);
  void SetPassable(bool passable);
  TileCoord GetCentreTile() const { return {mCornerX + widthSize / 2, mCornerZ + depthSize / 2}; }
  TileCoord GetCornerTile() const { return {mCornerX, mCornerZ}; }
  // The owner's box: x within +-2 widthSize, z within +-2 depthSize, y kept.
  void LimitBounding();

  bool IsPlaced() const { return mPlaced; }
  const std::vector<TileCoord>& GetOccupiedTiles() const { return mOccupied; }
  TileMap* GetMap() const { return mMap; }

  float objectSub_Height = 10.0f;
  int32_t widthSize = 2;
  int32_t depthSize = 2;
  bool IsPassable = true;
  bool displaceTerrain = true;

 private:
  // The tile placement centres on for p.
  TileCoord CentreFor(const TileMap& map, const Vector3& p) const;

  int mCornerX = 0;
  int mCornerZ = 0;
  bool mPlaced = false;
  std::vector<TileCoord> mOccupied;
  TileMap* mMap = nullptr;
};

class TileCompFactory : public TypedComponentFactory<TileComp> {
 public:
  void RegisterFunctions(Archetype& archetype) override;
  static TileCompFactory& Instance();
};

}  // namespace DREV
