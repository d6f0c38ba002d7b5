#pragma once
// What the model components see of the graphics module beyond the render context: the mesh,
// skeleton and material stores and the scene's list operations. The graphics drev is the one
// context while it lives.
#include "DREV/asset/AssetManager.h"

namespace DREV {

class Material;
class Mesh;
class Model;
class SceneManager;
class Skeleton;
class SkinModel;

class ModelContext {
 public:
  // The living context, or null when there is no graphics module.
  static ModelContext* Current();

  virtual AssetManager<Mesh>& GetMeshes() = 0;
  virtual AssetManager<Skeleton>& GetSkeletons() = 0;
  virtual AssetManager<Material>& GetMaterials() = 0;
  virtual SceneManager& GetScene() = 0;
  // The scene's lists: a model joins when it attaches and leaves when destroyed.
  virtual void AddToScene(Model* model) = 0;
  virtual void RemoveFromScene(Model* model) = 0;
  virtual void AddToScene(SkinModel* model) = 0;
  virtual void RemoveFromScene(SkinModel* model) = 0;

 protected:
  ModelContext();
  virtual ~ModelContext();
  ModelContext(const ModelContext&) = delete;
  ModelContext& operator=(const ModelContext&) = delete;
};

}  // namespace DREV
