#pragma once
// The level's grid of tiles over the terrain (component of the cog "Level"): which tiles are
// free, buildable and passable, which object stands on each and how tall it is, conversion
// between world positions and tiles, and the level files of the map.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Quat.h"
#include "DREV/math/Vector3.h"

namespace DREV {

class TileComp;

struct Tile {
  int height = 0;        // the standing object's height, truncated; 0 when free
  int zorblinCount = 0;  // Zorblins counted on the tile
  bool buildable = true;
  bool passable = true;
  TileComp* occupant = nullptr;
};

using TileCoord = std::pair<int, int>;

// One placed object of a binary level file.
struct LevelObjectRecord {
  std::string ObjName;
  Vector3 Position;
  Quat Orient;
  float ScaleMod = 1.0f;
};
constexpr int kLevelRecordSize = 60;

// The contents of a binary level file.
struct LevelData {
  int32_t version = 0;
  uint32_t width = 0;
  uint32_t depth = 0;
  std::vector<LevelObjectRecord> objects;
  std::vector<uint32_t> flags;
};
// Reads or writes the file's values in order (version, sizes when the version is not 0,
// records, flags). Reading keeps only whole records and answers false when the data is cut or a
// count is more than the data holds.
bool SerializeLevelData(Stream& s, LevelData& data);
// Reads a binary level file; false (reported by name) when it is missing or malformed. What
// was read before a fault is kept in data.
bool ReadLevelData(const std::string& path, LevelData& data);
// The same on a memory image.
bool ReadLevelImage(const std::string& image, const std::string& name, LevelData& data);

// Largest side the map accepts.
constexpr uint32_t kMaxTileSide = 4096;

class TileMap : public Component {
 public:
  TileMap();
  // No longer the current map; objects placed on it forget it.
  ~TileMap() override;
  TileMap(const TileMap&) = delete;
  TileMap& operator=(const TileMap&) = delete;

  void Serialize(Stream& stream) override;
  // Makes the tiles, becomes the current map and loads MainLevelFile when it names a file.
  void OnAttach() override;
  std::string GetTypeName() const override { return "TileMap"; }
  int GetCompID() const override { return COMP_TILEMAP; }

  // The map the game works on (the last attached), or null.
  static TileMap* Current();
  // Whether the map still exists (objects check before they free their tiles).
  static bool IsLive(const TileMap* map);

  // Gives the tiles (a new map's) for the present width and depth; false for an empty or
  // oversized map, which then has no tiles.
  bool MakeTiles();

  // The tile, or null outside the map.
  Tile* GetTile(int x, int z);
  const Tile* GetTile(int x, int z) const;
  bool IsInside(int x, int z) const;
  TileCoord ClampTile(int x, int z) const;
  bool IsOnMap(const Vector3& p) const;
  TileCoord WorldToTile(const Vector3& p, bool floorX, bool floorZ) const;
  Vector3 TileToWorld(int x, int z, bool oddX, bool oddZ) const;
  Vector3 TileCentre(int x, int z) const { return TileToWorld(x, z, true, true); }
  // The occupant of the tile containing the point; null outside the map.
  TileComp* GetOccupantAt(const Vector3& p) const;
  bool IsTileFree(int x, int z) const;
  // Every tile of the w x d area centred as placement centres it is inside, free and buildable.
  bool IsAreaFree(int x, int z, int w, int d) const;
  void SetTile(int x, int z, float height, TileComp* occupant);
  void SetTileHeight(int x, int z, float height);
  // Appends the tiles along the segment, edge-sharing, from A's tile to B's.
  void GetTilesOnSegment(const Vector3& a, const Vector3& b, std::vector<TileCoord>& out) const;

  // Level files: saves N.xml and N.bin; false (reported) when a file cannot be written.
  bool SaveLevelFile(std::string name);
  // Loads tile flags and objects; false (reported) for a missing or malformed file.
  bool LoadLevelFile(std::string path);
  void LoadLevelData();
  // The records a save writes, in order: tower, Zorblins, traps, doodads, walls.
  std::vector<LevelObjectRecord> CollectObjects() const;
  // The flag word of every tile: bit 0 buildable, bit 1 passable.
  std::vector<uint32_t> TileFlags() const;
  // Applies a read level to the tiles and creates its objects.
  void ApplyLevel(const LevelData& data);

  uint32_t GetWidth() const { return width; }
  uint32_t GetDepth() const { return depth; }
  const std::vector<Tile>& GetTiles() const { return mTiles; }

  Vector3 WorldOffset{50, 0, 50};
  Vector3 WorldTileScale{1, 1, 1};
  uint32_t width = 10;
  uint32_t depth = 10;
  std::string MainLevelFile;

 private:
  std::vector<Tile> mTiles;
};

class TileMapFactory : public TypedComponentFactory<TileMap> {
 public:
  void RegisterFunctions(Archetype& archetype) override;
  static TileMapFactory& Instance();
};

}  // namespace DREV
