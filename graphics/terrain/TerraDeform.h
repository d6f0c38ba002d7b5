#pragma once
// Changes the active height map while the game runs: permanent deformations by brush kind,
// ripple craters that swell and fade back to the rest heights, and decals laid on the ground
// that fade out. Keeps the heights it started from so temporary effects return to them.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/terrain/TerrainVertex.h"

namespace plat {
class IndexBuffer;
class VertexBuffer;
}  // namespace plat

namespace DREV {

class HeightMap;
class Texture;

struct CraterSlot {
  float x = 0, amplitude = 0, z = 0;
  int32_t active = 0;
  float startRadius = 0, radius = 0;
  float elapsed = 0, duration = 0;
};

struct TerrainDecal {
  static constexpr int32_t kFree = 3;
  float x = 0, y = 0, z = 0;
  std::unique_ptr<plat::VertexBuffer> vertexBuffer;
  std::unique_ptr<plat::IndexBuffer> indexBuffer;
  int32_t texture = kFree;
  float radius = 0, age = 0, lifetime = 0;
  uint32_t vertexCount = 0, triangleCount = 0;
  // The cell rectangle the decal covers (vertex columns c0..c1, rows r0..r1).
  int32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
  // The vertices as built, kept so the heights can be copied again after a crater.
  std::vector<TerrainVertex> vertices;
  bool InUse() const { return texture != kFree; }
  // Drawn with this alpha: 1 - age / lifetime.
  float Alpha() const { return lifetime > 0 ? 1.0f - age / lifetime : 0.0f; }
};

class TerraDeform {
 public:
  static constexpr int kCraters = 16;
  static constexpr int kDecals = 32;
  static constexpr int kDecalTextures = 3;
  static const char* const kDecalTextureFiles[kDecalTextures];

  TerraDeform();
  ~TerraDeform();
  TerraDeform(const TerraDeform&) = delete;
  TerraDeform& operator=(const TerraDeform&) = delete;

  // Binds to a map: its heights become the rest heights; craters and decals are cleared and the
  // decal textures loaded.
  void Bind(HeightMap* map);
  void Rebind() { Bind(mMap); }
  // Puts the crater squares back to the rest heights and frees every crater and decal.
  void Reset();
  void Deform(int kind, float x, float y, float z, float innerRadius, float outerRadius, float amount);
  // False (and logged) for a radius or duration that is not positive.
  bool AddCrater(float x, float y, float z, float radius, float amplitude, float duration);
  // False (and logged) for a texture index out of range; false for an empty rectangle.
  bool AddDecal(float x, float y, float z, float radius, int textureIndex, float lifetime);
  void Update(float dt);
  void OnLost();
  // After a device reset: the decal textures again; rest heights and craters are kept, so
  // the temporary craters are not taken into the ground.
  void OnReset();

  HeightMap* GetHeightMap() const { return mMap; }
  const CraterSlot& Crater(int i) const { return mCraters[size_t(i)]; }
  const TerrainDecal& Decal(int i) const { return mDecals[size_t(i)]; }
  TerrainDecal& Decal(int i) { return mDecals[size_t(i)]; }
  float RestHeight(int column, int row) const { return mRest[size_t(row) * size_t(mWidth) + size_t(column)]; }
  Texture* DecalTexture(int i) const { return mTextures[size_t(i)]; }

 private:
  void RestoreCrater(const CraterSlot& slot);
  void ReleaseTextures();
  void LoadTextures();
  void FreeDecal(TerrainDecal& d);
  bool FillDecalBuffers(TerrainDecal& d);
  void CopyDecalHeights(TerrainDecal& d);

  std::array<CraterSlot, kCraters> mCraters{};
  std::array<TerrainDecal, kDecals> mDecals;
  std::array<Texture*, kDecalTextures> mTextures{};
  std::vector<float> mRest;
  std::vector<int32_t> mTouched;
  int mPatchCount = 0;
  HeightMap* mMap = nullptr;
  int mWidth = 0, mDepth = 0;
};

}  // namespace DREV
