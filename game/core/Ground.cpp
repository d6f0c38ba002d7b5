#include "game/core/Ground.h"

#include "graphics/terrain/HeightMap.h"
#include "graphics/terrain/TerraDeform.h"
#include "graphics/terrain/Terrain.h"

namespace DREV {

namespace {

// The level's height map as the game's ground: whichever map is active when asked, so a caller
// that kept the ground across a level change asks the new map, or none.
class HeightMapGround : public Ground {
 public:
  float GetHeight(float x, float z) const override { return Map() ? Map()->GetHeight(x, z) : 0.0f; }
  float SampleHeight(float x, float z) const override { return Map() ? Map()->SampleHeight(x, z) : 0.0f; }
  Vector3 GetNormal(float x, float z) const override {
    if (!Map() || !Map()->IsBuilt()) return {0, 1, 0};
    Vector3 n = Map()->SampleNormal(x, z);
    const float length = n.Length();
    return length > 0 ? n * (1.0f / length) : Vector3{0, 1, 0};
  }
  bool IntersectRay(const Vector3& origin, const Vector3& direction, Vector3& hit) const override {
    return Map() && Map()->IntersectRay(origin, direction, hit);
  }
  bool FlattenAt(const Vector3& p) override { return Map() && Deform(6, p, 3.0f, 12.0f, Map()->BaseHeight); }
  bool Deform(int kind, const Vector3& p, float inner, float outer, float amount) override {
    TerraDeform* d = Deformer();
    if (!d || !OnMap(p)) return false;
    d->Deform(kind, p.x, p.y, p.z, inner, outer, amount);
    return true;
  }
  bool AddCrater(const Vector3& p, float radius, float amplitude, float duration) override {
    TerraDeform* d = Deformer();
    return d && d->AddCrater(p.x, p.y, p.z, radius, amplitude, duration);
  }
  bool AddDecal(const Vector3& p, float radius, int texture, float lifetime) override {
    TerraDeform* d = Deformer();
    return d && d->AddDecal(p.x, p.y, p.z, radius, texture, lifetime);
  }
  bool PaintInfoLayer(const Vector3& p, float inner, float outer, int kind) override {
    Terrain* t = Map() ? Map()->GetTerrain() : nullptr;
    if (!t || kind < 0 || kind > 2 || !OnMap(p)) return false;
    t->PaintInfoLayer(p, inner, outer, kind);
    return true;
  }
  float GetBaseHeight() const override { return Map() ? Map()->BaseHeight : 0.0f; }
  float GetWorldWidth() const override { return Map() ? Extent(Map()->Width()) : 0.0f; }
  float GetWorldDepth() const override { return Map() ? Extent(Map()->Depth()) : 0.0f; }

 private:
  static HeightMap* Map() { return HeightMap::Active; }
  // The deformer of the active map's terrain, when it works on that map.
  static TerraDeform* Deformer() {
    Terrain* t = Map() ? Map()->GetTerrain() : nullptr;
    TerraDeform* d = t ? t->GetDeformer() : nullptr;
    return d && d->GetHeightMap() == Map() ? d : nullptr;
  }
  bool OnMap(const Vector3& p) const { return p.x > 0 && p.z > 0 && p.x < GetWorldWidth() && p.z < GetWorldDepth(); }
  static float Extent(int vertices) { return vertices > 1 ? float(vertices - 1) * Map()->TileScale : 0.0f; }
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
