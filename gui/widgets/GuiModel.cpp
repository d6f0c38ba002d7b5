#include "gui/widgets/GuiModel.h"

#include <cmath>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/Quat.h"
#include "graphics/render/GfxMath.h"
#include "gui/GuiSystem.h"
#include "platform/gfx/GfxDevice.h"

namespace DREV {

namespace {
GuiModel::ModelDrawer& Drawer() {
  static GuiModel::ModelDrawer d;
  return d;
}
GuiModel::ModelChanger& Changer() {
  static GuiModel::ModelChanger c;
  return c;
}

}  // namespace

void GuiModel::SetModelDrawer(ModelDrawer drawer) { Drawer() = std::move(drawer); }
void GuiModel::SetModelChanger(ModelChanger changer) { Changer() = std::move(changer); }

GuiModel::GuiModel() {
  if (Cog* cog = CogManager::Instance().Create(kViewerFile)) mModelCog = cog->GetID();
}

GuiModel::~GuiModel() {
  if (!mModelCog) return;
  if (Cog* cog = CogManager::Instance().AccessCog(mModelCog)) CogManager::Instance().QueueDestroy(cog);
}

void GuiModel::SetOrientation(const Quat& q) {
  Cog* cog = mModelCog ? CogManager::Instance().AccessCog(mModelCog) : nullptr;
  if (!cog) return;
  if (auto* p = static_cast<Positional*>(cog->GetComponent(1))) p->Orientation = q;
}

void GuiModel::OnHover(Cog*, int x, int y, bool down) {
  if (down) {
    mYaw += float(x - mLastX) * kDragRate;
    mPitch += float(y - mLastY) * kDragRate;
    SetOrientation(Quat::FromMatrix(Matrix4::FromYawPitchRoll(mYaw, mPitch, 0)));
  }
  mLastX = x;
  mLastY = y;
}

void GuiModel::HandleMessage(const std::string& message, const std::string& argument) {
  SetOrientation(Quat{});
  const std::string m = LowerCase(message);
  if ((m == "setmodel" || m == "setmodelmaterial") && Changer() && mModelCog) Changer()(mModelCog, m, argument);
}

Matrix4 GuiModel::Projection(float aspect) {
  const float cot = 1.0f / std::tan(0.3927f);
  Matrix4 p;
  p.m[0][0] = aspect > 0 ? cot / aspect : 0;
  p.m[1][1] = cot;
  p.m[2][2] = 100.0f / 99.0f;
  p.m[2][3] = 1;
  p.m[3][2] = -100.0f / 99.0f;
  p.m[3][3] = 0;
  return p;
}

Vector3 GuiModel::ModelPosition(const std::string& animationName) {
  return animationName == "Struggle" ? Vector3{2.5f, 2.5f, 10} : Vector3{2.5f, 0.5f, 10};
}

void GuiModel::Draw(GuiSystem* gui, Matrix4 m) {
  UpdateTransform(m, gui);
  if (!gui || !Drawer() || !mModelCog) return;
  plat::GfxDevice* device = gui->GetDevice();
  gui->EndDraw();
  if (device) {
    device->SetTransform(plat::TransformState::Projection, ToDeviceMatrix(Projection(gui->GetWidthToHeight())));
    device->SetTransform(plat::TransformState::View, plat::Mat4::Identity());
  }
  const GuiTimes t = gui->GetTimes();
  Drawer()(mModelCog, ModelPosition(mAnimationName), t.paused, t.realDelta);
  gui->BeginDraw();
}

}  // namespace DREV
