#pragma once
// A 3-D model turning inside the 2-D interface: the widget owns a cog made from the viewer
// composition, turns it by dragging the mouse over the widget, and draws that cog's skinned
// model between the GUI's 2-D states with its own projection.
#include <cstdint>
#include <string>

#include "DREV/math/Matrix4.h"
#include "gui/Widget.h"

namespace DREV {

class SkinModel;

class GuiModel : public Widget {
 public:
  static constexpr const char* kViewerFile = "Data/ZorblinViewerModel.xml";
  static constexpr float kDragRate = 0.02f;  // radians a pixel

  GuiModel();
  // Queues the model cog for destruction at the end of the turn.
  ~GuiModel() override;
  const char* GetTypeName() const override { return "GuiModel"; }
  // Where the pointer came in is where a drag measures from.
  void OnEnter(Cog* cog, int x, int y, bool down) override;
  void OnHover(Cog* cog, int x, int y, bool down) override;
  void OnPress(Cog*, int, int, bool) override {}
  void Draw(GuiSystem* gui, Matrix4 parent) override;
  void HandleMessage(const std::string& message, const std::string& argument) override;

  // The viewer's projection for a width-to-height ratio.
  static Matrix4 Projection(float aspect);
  uint32_t GetModelCogID() const { return mModelCog; }
  float GetYaw() const { return mYaw; }
  float GetPitch() const { return mPitch; }
  // Where the model stands in view space; the animation "Struggle" lifts it.
  static Vector3 ModelPosition(const std::string& animationName);

 private:
  void SetOrientation(const Quat& q);
  // The viewer cog's skinned model, or null.
  SkinModel* Skin() const;

  float mYaw = 0, mPitch = 0;
  int mLastX = 0, mLastY = 0;
  uint32_t mModelCog = 0;
};

}  // namespace DREV
