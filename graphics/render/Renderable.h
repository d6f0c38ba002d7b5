#pragma once
// The render interface of the drawing components, as the render queue and the bounds pass
// call it.
#include <cstdint>

namespace plat {
class GfxDevice;
}

namespace DREV {

class Cog;
class ShaderMethod;
struct Ray;
struct RenderItem;

class Renderable {
 public:
  virtual ~Renderable() = default;
  // Whether a pick ray meets the object.
  virtual bool HitTest(const Ray& ray) const {
    (void)ray;
    return false;
  }
  // The cog the object draws; none by default.
  virtual Cog* GetOwner() const { return nullptr; }
  // Binds the material of one sub-mesh.
  virtual void BindSubMeshMaterial(ShaderMethod& method, uint32_t index) {
    (void)method;
    (void)index;
  }
  // Binds the object's geometry (its shadow geometry when shadow is set).
  virtual void BindGeometry(plat::GfxDevice& device, uint16_t meshID, int unused, bool shadow) = 0;
  // Draws the item's geometry with the method, running its passes.
  virtual void Draw(plat::GfxDevice& device, float frameTime, ShaderMethod& method, RenderItem& item) = 0;
  virtual void DrawShadow(plat::GfxDevice& device, ShaderMethod& method, RenderItem& item) = 0;
  virtual void DrawBounds(plat::GfxDevice& device, ShaderMethod& method) = 0;
};

}  // namespace DREV
