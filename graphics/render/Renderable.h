#pragma once
// The render interface of the drawing components, as the render queue and the bounds pass
// call it.
#include <cstddef>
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
  // Objects that can draw a run of their kind in one go say so by a key other than 0: the queue
  // hands consecutive items of one method, material, mesh and key to the first one's DrawRun.
  virtual uintptr_t BatchKey() const { return 0; }
  // Draws count items (this object's among them); by default each by itself.
  virtual void DrawRun(plat::GfxDevice& device, float frameTime, ShaderMethod& method, RenderItem* const* items,
                       size_t count);
  virtual void DrawShadow(plat::GfxDevice& device, ShaderMethod& method, RenderItem& item) = 0;
  virtual void DrawBounds(plat::GfxDevice& device, ShaderMethod& method) = 0;
};

}  // namespace DREV
