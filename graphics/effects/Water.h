#pragma once
// The water object: a flat 500 x 500 grid at height 6.5 with a render target for planar
// reflections, switched on and tuned by two console commands. It keeps the reflection pass and
// three water draws; no frame step draws water.
#include <cstdint>
#include <memory>

#include "DREV/math/Matrix4.h"
#include "graphics/render/DeviceObject.h"
#include "platform/gfx/GfxDevice.h"

namespace DREV {

class Mesh;
class Texture;

class Water : public DeviceObject {
 public:
  static constexpr int kGridSide = 50;
  static constexpr float kGridSize = 500.0f;
  static constexpr float kHeight = 6.5f;
  static constexpr float kReflectHeight = 7.1f;
  static constexpr unsigned kTargetWidth = 1024, kTargetHeight = 768;
  static constexpr unsigned kGridBytes = 300000;
  static constexpr unsigned kVertexSize = 20;  // x, y, z, u, v

  Water();
  ~Water() override;
  // The newest water object, which the commands reach.
  static Water* Current();
  void SetWaveScale(float v) { WaveScale = v; }
  // WaveScale 0.045, off, and the two commands (once).
  void RegisterCommands();
  void SetActive(bool on);
  // The render target, the grid and the target's surface, while active. A target already held
  // is let go first, so switching on twice does not leak it.
  void Create();
  void BuildGrid();
  void Release();
  // Device loss drops the target and its surface; a reset makes target, grid and surface again.
  void OnLostDevice() override;
  void OnResetDevice() override;

  void BeginReflection(plat::GfxDevice& device);
  void EndReflection(plat::GfxDevice& device);
  void DrawReflective(plat::GfxDevice& device);
  void DrawBumped(plat::GfxDevice& device);
  void DrawBumpReflect(plat::GfxDevice& device);
  // View x projection x the bias into texture space, for projective lookups.
  static Matrix4 ProjectiveMatrix(const Matrix4& view, const Matrix4& projection);

  bool IsActive() const { return WaterActive; }
  plat::Texture* GetReflectionTexture() const { return mReflection.get(); }
  plat::Surface* GetReflectionSurface() const { return mSurface; }
  plat::VertexBuffer* GetGrid() const { return mGrid.get(); }
  int GetGridWidth() const { return mWidth; }
  int GetGridDepth() const { return mDepth; }

  bool WaterActive = false;
  float WaveScale = 0.045f;

 private:
  void ReleaseTarget();

  Mesh* mMesh = nullptr;
  Texture* mBump = nullptr;
  std::unique_ptr<plat::Texture> mReflection;
  plat::Surface* mSurface = nullptr;
  std::unique_ptr<plat::VertexBuffer> mGrid;
  int mWidth = kGridSide, mDepth = kGridSide;
  Matrix4 mSavedView;
};

}  // namespace DREV
