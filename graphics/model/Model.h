#pragma once
// A cog's mesh drawn in the world: a static mesh (one or several parts) or a rigid-part mesh
// whose parts its animations move. It keeps the owner's bounds in step with the mesh, submits
// itself to the render queue when in view, and casts a stencil shadow volume or a blob shadow.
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

class Model : public Component, public Renderable, public SceneObject {
 public:
  enum ShadowKind { SHADOW_NONE = 0, SHADOW_VOLUME = 1, SHADOW_BLOB = 2 };
  // Where the assertion report places a sub-mesh index past the mesh.
  static constexpr int kSubMeshVisibleLine = 68;
  // The radius a ray is tested against.
  static constexpr float kHitRadius = 5.0f;

  Model();
  // Leaves the scene's lists and drops its assets.
  ~Model() override;
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  void Serialize(Stream& stream) override;
  // Joins the scene, gives the animation object its owner, then loads.
  void OnAttach() override;
  std::string GetTypeName() const override { return "Model"; }
  int GetCompID() const override { return COMP_MODEL; }

  // Mesh, shadow data, animations, bounds, shader method, materials and part visibility from
  // the fields. A missing or damaged file is reported once and leaves nothing to draw.
  void LoadModel();
  // The owner's bounds from the mesh times Scale, re-filed in the quad tree.
  void UpdateBounds();
  // The frame step: advances rigid parts, culls, poses and submits; true when drawn.
  bool Update(float frameTime, RenderQueue& queue) override;
  void SetSubMeshVisible(uint32_t index, bool visible);

  // The named functions.
  void SetScale(float scale);
  void SetModel(std::string file);
  void SetMaterial(std::string file);
  void SetShader(std::string name);
  void SetModelColor(Color color) { ModelColor = color; }
  void SetAnimationRate(float rate) { Animation.AnimationRate = rate; }
  void CycleAnimation() { Animation.CycleAnimation(); }
  void SetAnimation(std::string name, bool loop) { Animation.SetAnimation(name, loop); }

  // The render interface.
  bool HitTest(const Ray& ray) const override;
  Cog* GetOwner() const override { return mOwner; }
  void BindGeometry(plat::GfxDevice& device, uint16_t meshID, int unused, bool shadow) override;
  void BindSubMeshMaterial(ShaderMethod& method, uint32_t index) override;
  void Draw(plat::GfxDevice& device, float frameTime, ShaderMethod& method, RenderItem& item) override;
  void DrawShadow(plat::GfxDevice& device, ShaderMethod& method, RenderItem& item) override;
  void DrawBounds(plat::GfxDevice& device, ShaderMethod& method) override;

  Mesh* GetMesh() const { return mMesh; }
  Mesh* GetBlobMesh() const { return mBlobMesh; }
  ShaderMethod* GetShaderMethod() const { return mMethod; }
  ShaderMethod* GetShadowMethod() const { return mShadowMethod; }
  const std::vector<Material*>& GetSubMeshMaterials() const { return mSubMeshMaterials; }
  const std::vector<int32_t>& GetVisibility() const { return mVisible; }
  bool HasSubMeshMaterials() const { return mPerSubMesh; }
  bool IsFar() const { return mFar; }
  float GetRadius() const { return mRadius; }
  // Replaces the kept radius (a model whose animations reach beyond its mesh keeps a larger one).
  void SetRadius(float radius) { mRadius = radius; }
  // Whether the mesh's parts move by its animations (a rigid-part mesh whose file has them).
  bool HasMovingParts() const { return mMovingParts; }

  std::string ModelFileName = "Models/SevenTex.3ds";
  std::string ShadowFileName;
  AnimationObj Animation;
  int32_t ShadowType = SHADOW_NONE;
  std::string shader;
  std::vector<std::string> Materials;
  float ShadowSize = 0;
  float Scale = 1.0f;
  Color ModelColor{1, 1, 1, 1};

 private:
  void DropAssets();
  // The mesh has something to draw with a method and a material.
  bool Drawable() const;

  bool mPerSubMesh = false;
  bool mFar = false;
  bool mMovingParts = false;
  ShaderMethod* mMethod = nullptr;
  std::vector<Material*> mSubMeshMaterials;  // one reference each
  std::vector<int32_t> mVisible;
  float mRadius = 5.0f;
  Mesh* mMesh = nullptr;
  Mesh* mBlobMesh = nullptr;
  ShaderMethod* mShadowMethod = nullptr;
  bool mInScene = false;
};

class ModelFactory : public TypedComponentFactory<Model> {
 public:
  void RegisterFunctions(Archetype& archetype) override;
  static ModelFactory& Instance();
};

}  // namespace DREV
