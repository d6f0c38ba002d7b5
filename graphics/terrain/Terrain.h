#pragma once
// Draws the active height map as a grid of 16 x 16-cell patches, each at one of three levels of
// detail chosen from the camera every frame, with stitched edges; blends the dirt, grass and rock
// layers by the information map, paints that map under brushes and craters, and owns the
// deformer of craters and decals.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Vector3.h"
#include "graphics/render/DeviceObject.h"
#include "graphics/render/TextureHandle.h"
#include "graphics/scene/SceneManager.h"
#include "graphics/terrain/TerrainLevels.h"
#include "graphics/terrain/TerrainVertex.h"

namespace plat {
class GfxDevice;
class IndexBuffer;
class VertexBuffer;
}  // namespace plat

namespace DREV {

class Camera;
class HeightMap;
class RenderContext;
class SceneManager;
class TerraDeform;

struct TerrainPatch {
  uint8_t refresh = 0;
  int32_t level = TerrainLevels::kCulled;
  float error = 0;
  int32_t column = 0, row = 0;
  const TerrainLevel* ranges = nullptr;
  std::unique_ptr<plat::VertexBuffer> buffer;
  Vector3 centre;
  // The lowest and highest vertex, for the culling sphere.
  float minY = 0, maxY = 0;
  // Wholly beyond the far distance this frame: drawn by the cheaper far technique.
  bool far = false;
};

struct TerrainNode {
  int depth = 0;
  TerrainPatch* patch = nullptr;
  Vector3 centre;
  std::array<std::unique_ptr<TerrainNode>, 4> children;
};

class Terrain : public Component, public DeviceObject, public SceneTerrain {
 public:
  static constexpr int kMaxPatches = 16;
  static constexpr float kLevelSphere = 0.95f;

  Terrain();
  ~Terrain() override;
  void Serialize(Stream& stream) override;
  void OnAttach() override;
  std::string GetTypeName() const override { return "Terrain"; }
  int GetCompID() const override { return COMP_TERRAIN; }

  // The "Terrain" pass: the deformer's step, the level choice from the camera, the patches and
  // the decals.
  void Render(plat::GfxDevice& device, const Camera* camera, float frameTime);
  // The patches at their current levels through the clipped technique (reflections), with the
  // terrain's own index buffer bound again.
  void RenderClipped(plat::GfxDevice& device, float clipHeight, float clipSide);
  // Chooses every patch's level (kCulled outside the frustum); no camera culls nothing and
  // measures from the origin.
  void ChooseLevels(const Camera* camera);
  void RefreshPatch(int column, int row);
  void RefreshPatchesNear(const Vector3& position, float radius);
  void RefreshAllPatches();
  // Paints the information map: kind 0, 1, 2 fills a square with that layer; -1 scorches a ring.
  // The texture gets the painting at the next draw (or save, or flush), all of a frame at once.
  void PaintInfoLayer(const Vector3& position, float innerRadius, float outerRadius, int kind);
  // Sends what was painted since the last time to the texture now.
  void FlushInfoLayer();
  // Saves the information map as a BMP; false without one.
  bool SaveInfoMap(const std::string& fileName);
  void OnLost();
  void OnReset();
  // The device object's side: the same pair, walked by the render context on loss and reset.
  void OnLostDevice() override { OnLost(); }
  void OnResetDevice() override { OnReset(); }
  // The scene's "GeoMip" switch; nothing in the drawing reads the flag.
  void ToggleGeoMip() override { GeoMip = !GeoMip; }
  bool GeoMip = true;

  // The painting itself on 4-byte texels (blue, green, red, alpha), with the centre and radii in
  // texels; public so that tools and tests paint without a device. True when a texel changed (the
  // same paint again changes none: a crater repaints its scorch every turn it grows).
  static bool PaintTexels(uint8_t* bits, int pitch, int width, int height, float cx, float cz, float ri, float ro,
                          int kind);

  bool IsAttached() const { return mAttached; }
  int PatchCount() const { return mPatchCount; }
  const TerrainPatch& Patch(int column, int row) const { return mPatches[size_t(column)][size_t(row)]; }
  TerrainPatch& Patch(int column, int row) { return mPatches[size_t(column)][size_t(row)]; }
  const TerrainLevel* Levels() const { return mLevels; }
  TerraDeform* GetDeformer() const { return mDeformer.get(); }
  HeightMap* GetHeightMap() const { return mHeightMap; }
  // Called by a dying height map that this terrain draws.
  void ForgetHeightMap(HeightMap* map);
  // One text row per patch row: "." for a culled patch, else its level.
  std::string LevelMapRow(int row) const;
  // Triangles drawn by the last Render.
  unsigned TrianglesDrawn() const { return mTrianglesDrawn; }
  // Draw every patch at level 0 (for measuring what the levels save).
  void SetForceFullDetail(bool on) { mForceFullDetail = on; }
  // The level a side of a patch draws against: the neighbour's, or its own at the grid's border.
  int NeighbourLevel(int column, int row, int side) const;

  // From kFarStart to kFarEnd (world units from the eye) the ground's layers fade to their mean
  // colours; patches wholly beyond kFarEnd are drawn with the information map alone.
  static constexpr float kFarStart = 180.0f;
  static constexpr float kFarEnd = 260.0f;
  // The shader's ambient colour when no sun provides one.
  static constexpr float kDefaultAmbient[4] = {0.5f, 0.5f, 0.5f, 1.0f};

  bool GenerateInfo = false;
  TextureHandle DirtTexture;
  TextureHandle GrassTexture;
  TextureHandle RockTexture;
  TextureHandle InfoTexture;
  float HeightScale = 1.0f;
  float TileScale = 1.0f;

 private:
  void BuildPatches(plat::GfxDevice* device);
  void BuildIndexBuffer(plat::GfxDevice* device);
  std::unique_ptr<TerrainNode> BuildTree(int column, int row, int count, int depth);
  void FillPatch(TerrainPatch& patch);
  void ReleaseBuffers();
  // Every patch with a level, or only the near (far = 0) or far (far = 1) ones.
  void DrawPatches(plat::GfxDevice& device, unsigned passes, class ShaderMethod& method, int far = -1);
  void DrawPatch(plat::GfxDevice& device, const TerrainPatch& patch);
  void DrawDecals(plat::GfxDevice& device);
  void BindLayers(ShaderMethod& method);
  void ChooseNode(const TerrainNode& node, const Camera* camera, const Vector3& eye);
  // Whether the map's sizes can be drawn in patches; logs what is wrong.
  bool CheckMap(const HeightMap& map) const;
  // Leaves the render context's device objects and the scene's terrain slot.
  void Unregister();

  int32_t mRows = 0, mColumns = 0;
  bool mAttached = false;
  int32_t mPatchCount = 0;
  HeightMap* mHeightMap = nullptr;
  RenderContext* mContext = nullptr;
  SceneManager* mScene = nullptr;
  std::unique_ptr<TerrainNode> mTree;
  std::vector<std::vector<TerrainPatch>> mPatches;
  TerrainLevel mLevels[TerrainLevels::kLevels];
  std::unique_ptr<TerraDeform> mDeformer;
  std::unique_ptr<plat::IndexBuffer> mIndexBuffer;
  unsigned mTrianglesDrawn = 0;
  bool mForceFullDetail = false;
  // The information map as painted, its rows as the texture locks them: painting goes here and
  // reaches the texture once before the next draw, since a lock of the texture waits for every
  // draw before it to read it back and sends it whole with its smaller levels at the unlock.
  std::vector<uint8_t> mInfoTexels;
  int mInfoPitch = 0;
  unsigned mInfoWidth = 0, mInfoHeight = 0;
  bool mInfoDirty = false;
};

class TerrainFactory : public TypedComponentFactory<Terrain> {
 public:
  static TerrainFactory& Instance();
};

}  // namespace DREV
