#pragma once
// The world's ground: a W x D grid of vertices read from a grey image and optionally reshaped
// by the map generator. Answers heights, normals, collision planes, triangles and ray tests;
// the most recently attached map is the active one.
#include <cstdint>
#include <string>
#include <vector>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Plane.h"
#include "DREV/math/Vector3.h"
#include "graphics/terrain/TerrainVertex.h"

namespace plat {
struct Image;
}

namespace DREV {

class Stream;
class Terrain;

// The generator's settings, one "serializable" record of "Data/MapGeneration.xml". Values the
// file leaves out keep these defaults.
struct MapGenerationSettings {
  static constexpr int kRecordSize = 36;
  float flatRadius = 40.0f;
  int32_t edgeWidth = 24;
  float maxHeight = 12.0f;
  float edgeHeight = 40.0f;
  float NoisePersistance = 0.5f;
  float NoiseFrequency = 0.02f;
  Vector3 TowerPos;
  void Serialize(Stream& s);
};

// What a crater and a decal are made with.
struct CraterValues {
  float radius = 0;
  float amplitude = 0;
  float duration = 0;
};
struct DecalValues {
  float radius = 0;
  int32_t texture = 0;
  float lifetime = 0;
};

class HeightMap : public Component {
 public:
  // The scratch image the original read through; maps may not be larger.
  static constexpr int kMaxMapSize = 512;
  static constexpr const char* kGenerationFile = "Data/MapGeneration.xml";

  HeightMap();
  ~HeightMap() override;  // the active map is cleared, whichever it is
  void Serialize(Stream& stream) override;
  void OnAttach() override;
  std::string GetTypeName() const override { return "HeightMap"; }
  int GetCompID() const override { return COMP_HEIGHTMAP; }

  // The most recently attached map; null when none is alive.
  static HeightMap* Active;

  // Reads the image named by Map and builds the vertices; runs the generator when
  // AutoBuildTerrain is set. A missing image or a bad size is logged and leaves a flat (or, for a
  // bad size, empty) map.
  void Load();
  // Builds the vertices from decoded pixels (blue byte of column c, image row D - 1 - r).
  void BuildFromImage(const plat::Image* image);
  // Reshapes the heights with fractal noise and border ramps from the settings file; false (and
  // nothing changed) when the file cannot be read.
  bool GenerateTerrain(const std::string& settingsFile = kGenerationFile);
  // False (logged, heights kept) when the map is not built or the heights would not be finite.
  bool GenerateTerrain(const MapGenerationSettings& settings);

  // Triangle interpolation over the cell's diagonal; 0 off the grid.
  float GetHeight(float x, float z) const;
  // Bilinear interpolation; 0 off the grid.
  float SampleHeight(float x, float z) const;
  float HeightAt(const Vector3& p) const { return SampleHeight(p.x, p.z); }
  void SnapToGround(Vector3& p) const { p.y = SampleHeight(p.x, p.z); }
  // Bilinear blend of the cell's vertex normals (not normalised); clamps to the grid.
  Vector3 SampleNormal(float x, float z) const;
  void ComputeNormal(int column, int row);
  void ComputeAllNormals();
  // Recomputes the normals of the vertices in columns c0..c1 and rows r0..r1 (inclusive, clamped).
  void ComputeNormals(int c0, int r0, int c1, int r1);
  // One plane per vertex near the centre (for the physics' map collision).
  void GetCollisionPlanes(const Vector3& centre, std::vector<Plane>& planes, float radius) const;
  void CellTriangles(int column, int row, std::vector<TerrainTriangle>& out) const;
  void TrianglesNear(const Vector3& centre, float radius, std::vector<TerrainTriangle>& out) const;
  // The first point where the ray meets the ground in front of its origin; false (hit untouched)
  // for a ray that does not point downward or meets no ground on the map.
  bool IntersectRay(Vector3 origin, Vector3 direction, Vector3& hit) const;
  // Writes the heights as a 512 x 512 grey BMP (20 levels below the stored heights).
  bool ExportBitmap(const std::string& fileName) const;

  // Deformation through the bound terrain's deformer; nothing while no terrain is bound.
  void DeformTerrain(int kind, float x, float y, float z, float innerRadius, float outerRadius, float amount);
  void FlattenAt(Vector3 position);
  void AddCrater(Vector3 position, const CraterValues& crater);
  void AddDecal(Vector3 position, const DecalValues& decal);
  void RefreshTerrain();

  TerrainVertex* RowVertices(int row) { return mVertices.data() + size_t(row) * size_t(Width()); }
  const TerrainVertex& Vertex(int column, int row) const {
    return mVertices[size_t(row) * size_t(Width()) + size_t(column)];
  }
  TerrainVertex& Vertex(int column, int row) { return mVertices[size_t(row) * size_t(Width()) + size_t(column)]; }
  std::vector<TerrainVertex>& Vertices() { return mVertices; }
  const std::vector<TerrainVertex>& Vertices() const { return mVertices; }
  // W and D of the built grid; 0 when nothing was built.
  int Width() const { return mBuiltWidth; }
  int Depth() const { return mBuiltDepth; }
  bool IsBuilt() const { return !mVertices.empty(); }
  float InverseTileScale() const { return mInvTileScale; }
  Terrain* GetTerrain() const { return mTerrain; }
  void SetTerrain(Terrain* terrain) { mTerrain = terrain; }

  std::string Map;
  float TileScale = 1.0f;
  float HeightScale = 1.0f;
  float BaseHeight = 0.0f;
  int32_t MapWidthSize = 257;
  int32_t MapDepthSize = 257;
  bool AutoBuildTerrain = true;

 private:
  // Whether the configured sizes and scales can be built; logs what is wrong.
  bool CheckConfiguration() const;
  float InterpolateCell(float x, float z, bool triangles) const;

  float mInvTileScale = 1.0f;
  int mBuiltWidth = 0;
  int mBuiltDepth = 0;
  std::vector<TerrainVertex> mVertices;
  Terrain* mTerrain = nullptr;
};

class HeightMapFactory : public TypedComponentFactory<HeightMap> {
 public:
  static HeightMapFactory& Instance();
  void RegisterFunctions(Archetype& archetype) override;
};

}  // namespace DREV
