#pragma once
// A textured unit quad (0..1 in x and y, facing -z) placed by a world matrix, drawn through the
// render queue with any method of vertex format 4 (position, normal, one texture pair). Alone it
// draws the static unit quad with its world matrix; a run of queue items of one method, material,
// mesh and texture is drawn as one batch: the corners moved into world space on the processor
// and written to one dynamic buffer, one draw per pass. Both draw the same pixels.
#include <cstddef>
#include <memory>

#include "DREV/math/Matrix4.h"
#include "graphics/render/Renderable.h"

namespace plat {
class BaseTexture;
class VertexBuffer;
}  // namespace plat

namespace DREV {

class QuadRenderable : public Renderable {
 public:
  static constexpr int kVertexFormat = 4;
  static constexpr unsigned kStride = 32;        // position, normal, texture pair
  static constexpr unsigned kBatchQuads = 1024;  // quads one batch buffer holds

  Matrix4 World;
  plat::BaseTexture* Texture = nullptr;

  void BindGeometry(plat::GfxDevice& device, uint16_t meshID, int unused, bool shadow) override;
  void Draw(plat::GfxDevice& device, float frameTime, ShaderMethod& method, RenderItem& item) override;
  uintptr_t BatchKey() const override { return reinterpret_cast<uintptr_t>(Texture) | 1u; }
  void DrawRun(plat::GfxDevice& device, float frameTime, ShaderMethod& method, RenderItem* const* items,
               size_t count) override;
  void DrawShadow(plat::GfxDevice&, ShaderMethod&, RenderItem&) override {}
  void DrawBounds(plat::GfxDevice&, ShaderMethod&) override {}

  // The shared unit quad and batch buffers, made on first use and again after a reset.
  static void ReleaseBuffers();
};

}  // namespace DREV
