#pragma once
// A character's skinned mesh: four bone weights a vertex, deformed on the device by a bone
// palette posed each frame from its animation object. One file usually carries mesh, skeleton
// and animations. Drawn through the render queue, or at once by a GUI widget that shows it.
#include <cstdint>
#include <string>
#include <vector>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Color.h"
#include "DREV/math/Matrix4.h"
#include "DREV/math/Ray.h"
#include "graphics/model/AnimationObj.h"
#include "graphics/render/Renderable.h"
#include "graphics/scene/SceneManager.h"

namespace DREV {

class Material;
class Mesh;
class ShaderMethod;
class Skeleton;

class SkinModel : public Component, public Renderable, public SceneObject {
 public:
  // Matrices in the one bone palette every skinned draw shares.
  static constexpr uint32_t kPaletteSize = 30;
  static constexpr float kBlobLift = 0.2f;

  SkinModel();
  // Leaves the scene's lists (the others keep their order) and drops its assets.
  ~SkinModel() override;
  SkinModel(const SkinModel&) = delete;
  SkinModel& operator=(const SkinModel&) = delete;

  void Serialize(Stream& stream) override;
  // Loads, then joins the scene.
  void OnAttach() override;
  std::string GetTypeName() const override { return "SkinModel"; }
  int GetCompID() const override { return COMP_SKINMODEL; }

  // Mesh, this model's own skeleton, shadow data, material, bounds and animations from the
  // fields; the first animation plays, looping. A missing or damaged file is reported once and
  // leaves nothing to draw.
  void LoadModel();
  // Mesh, skeleton and the one animation file all become name; then a reload.
  void SetModel(std::string name);
  // Another material, without a reload.
  void SetMaterial(const std::string& name);
  void UpdateBounds();
  // Advances the animation and submits when the owner is visible in a visible tree cell.
  bool Update(float frameTime, RenderQueue& queue) override;
  // Draws at once outside the queue (model views): no view transform, the pose in the
  // animation object's own matrices.
  void DrawDirect(plat::GfxDevice& device, const Vector3& position);

  void CycleAnimation() { Animation.CycleAnimation(); }
  void SetAnimation(std::string name, bool loop) { Animation.SetAnimation(name, loop); }

  bool HitTest(const Ray& ray) const override;
  Cog* GetOwner() const override { return mOwner; }
  void BindGeometry(plat::GfxDevice& device, uint16_t meshID, int unused, bool shadow) override;
  void BindSubMeshMaterial(ShaderMethod& method, uint32_t index) override;
  void Draw(plat::GfxDevice& device, float frameTime, ShaderMethod& method, RenderItem& item) override;
  void DrawShadow(plat::GfxDevice& device, ShaderMethod& method, RenderItem& item) override;
  void DrawBounds(plat::GfxDevice& device, ShaderMethod& method) override;

  // The palette every skinned draw fills before it draws.
  static std::vector<Matrix4>& BonePalette();

  Mesh* GetMesh() const { return mMesh; }
  Skeleton* GetSkeleton() const { return mSkeleton; }
  Material* GetMaterial() const { return mMaterial; }
  ShaderMethod* GetShaderMethod() const { return mMethod; }
  ShaderMethod* GetShadowMethod() const { return mShadowMethod; }
  uint32_t GetBoneCount() const { return mBoneCount; }
  float GetRadius() const { return mRadius; }
  bool IsFar() const { return mFar; }
  const Matrix4& GetWorldMatrix() const { return mWorld; }
  // Whether the mesh, its skeleton and the method fit together for a skinned draw.
  bool CanSkin() const { return mSkinnable; }

  std::string shader;
  std::string FileMaterial;
  std::string MeshFileName;
  std::string SkelFileName;
  AnimationObj Animation;
  Color ModelColor{1, 1, 1, 1};
  int32_t LODLimit = 200;
  float Scale = 1.0f;
  int32_t ShadowType = 0;
  int32_t SkinType = 0;

 private:
  void DropAssets();
  // The bones posed into the animation object's matrices when animations run; then copied into
  // the palette. Answers how many palette entries hold this model's bones.
  uint32_t PosePalette();
  void UploadPalette(ShaderMethod& method, uint32_t count);

  float mRadius = 0;
  bool mFar = false;
  bool mSkinnable = false;
  bool mInScene = false;
  Matrix4 mWorld;
  uint32_t mBoneCount = 0;
  Material* mMaterial = nullptr;
  ShaderMethod* mMethod = nullptr;
  ShaderMethod* mShadowMethod = nullptr;
  Mesh* mBlobMesh = nullptr;
  Mesh* mMesh = nullptr;
  Skeleton* mSkeleton = nullptr;  // this model's own reference
};

class SkinModelFactory : public TypedComponentFactory<SkinModel> {
 public:
  void RegisterFunctions(Archetype& archetype) override;
  static SkinModelFactory& Instance();
};

}  // namespace DREV
