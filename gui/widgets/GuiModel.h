#pragma once
// A 3-D model turning inside the 2-D interface: the widget owns a cog made from the viewer
// composition, turns it by dragging the mouse over the widget, and draws it between the GUI's
// 2-D states with its own projection.
#include <cstdint>
#include <functional>
#include <string>

#include "DREV/math/Matrix4.h"
#include "gui/Widget.h"

namespace DREV {

class Mesh;

class GuiModel : public Widget {
 public:
  static constexpr const char* kViewerFile = "Data/ZorblinViewerModel.xml";
  static constexpr float kDragRate = 0.02f;  // radians a pixel

  // What draws the model cog at a view-space position: the skinned-model component's direct
  // draw once it exists. Without one the widget draws the mesh a "setmodel" message named,
  // itself, through the "Basic" method.
  using ModelDrawer = std::function<void(uint32_t cogID, const Vector3& position, bool paused, float realDelta)>;
  static void SetModelDrawer(ModelDrawer drawer);
  // What a "setmodel" or "setmodelmaterial" message does to the model cog; without one
  // "setmodel" names the mesh the widget draws itself.
  using ModelChanger = std::function<void(uint32_t cogID, const std::string& message, const std::string& argument)>;
  static void SetModelChanger(ModelChanger changer);

  GuiModel();
  // Queues the model cog for destruction at the end of the turn.
  ~GuiModel() override;
  const char* GetTypeName() const override { return "GuiModel"; }
  void OnHover(Cog* cog, int x, int y, bool down) override;
  void OnPress(Cog*, int, int, bool) override {}
  void Draw(GuiSystem* gui, Matrix4 parent) override;
  void HandleMessage(const std::string& message, const std::string& argument) override;

  // The viewer's projection for a width-to-height ratio.
  static Matrix4 Projection(float aspect);
  uint32_t GetModelCogID() const { return mModelCog; }
  float GetYaw() const { return mYaw; }
  float GetPitch() const { return mPitch; }
  // The animation name the draw position depends on ("Struggle" lifts the model).
  void SetAnimationName(const std::string& name) { mAnimationName = name; }
  static Vector3 ModelPosition(const std::string& animationName);
  const std::string& GetMeshName() const { return mMeshName; }

 private:
  void SetOrientation(const Quat& q);
  // The mesh named by "setmodel", drawn at the position with the model cog's orientation.
  void DrawMesh(const Vector3& position);

  float mYaw = 0, mPitch = 0;
  int mLastX = 0, mLastY = 0;
  uint32_t mModelCog = 0;
  std::string mAnimationName;
  std::string mMeshName;
  Mesh* mMesh = nullptr;
};

}  // namespace DREV
