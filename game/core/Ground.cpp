#include "game/core/Ground.h"

#include "graphics/terrain/HeightMap.h"

namespace DREV {

namespace {

// The level's height map as the game's ground: whichever map is active when asked.
class HeightMapGround : public Ground {
 public:
  float GetHeight(float x, float z) const override { return HeightMap::Active->GetHeight(x, z); }
  float SampleHeight(float x, float z) const override { return HeightMap::Active->SampleHeight(x, z); }
  void FlattenAt(const Vector3& position) override { HeightMap::Active->FlattenAt(position); }
  float GetBaseHeight() const override { return HeightMap::Active->BaseHeight; }
  float GetWorldWidth() const override { return Extent(HeightMap::Active->Width()); }
  float GetWorldDepth() const override { return Extent(HeightMap::Active->Depth()); }

 private:
  static float Extent(int vertices) { return vertices > 1 ? float(vertices - 1) * HeightMap::Active->TileScale : 0.0f; }
};

HeightMapGround gHeightMapGround;
Ground* gGround = nullptr;

}  // namespace

// A ground set by hand (tests) comes first; otherwise the active height map, if any.
Ground* Ground::Current() {
  if (gGround) return gGround;
  return HeightMap::Active ? &gHeightMapGround : nullptr;
}
void Ground::SetCurrent(Ground* ground) { gGround = ground; }

}  // namespace DREV
