/*
 * The widget keeps the model's cog by ID and looks it up at each use, so a cog that has gone turns
 * the calls into no-ops instead of leaving a dangling pointer. Dragging builds up yaw and pitch,
 * which replace the cog's orientation. Draw leaves the GUI's drawing state, renders the model with
 * a depth buffer and its own camera, and then goes back.
 */
#include "gui/widgets/GuiModel.h"

#include <cmath>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/CompID.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/Quat.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/model/SkinModel.h"
#include "graphics/render/GfxMath.h"
#include "gui/GuiSystem.h"
#include "platform/gfx/GfxDevice.h"

namespace DREV {

// If the viewer file gives no cog the ID stays 0, which the other methods take as no model.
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
  if (auto* p = static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL))) p->Orientation = q;
}

void GuiModel::OnEnter(Cog*, int x, int y, bool) {
  mLastX = x;
  mLastY = y;
}

// The angles are running totals, as each orientation replaces the last. A drag of 50 pixels adds 1
// radian.
void GuiModel::OnHover(Cog*, int x, int y, bool down) {
  if (down) {
    mYaw += float(x - mLastX) * kDragRate;
    mPitch += float(y - mLastY) * kDragRate;
    SetOrientation(Quat::FromMatrix(Matrix4::FromYawPitchRoll(mYaw, mPitch, 0)));
  }
  // Recorded with the button up as well, so a drag that starts inside the widget measures from the
  // latest position and does not jump.
  mLastX = x;
  mLastY = y;
}

void GuiModel::HandleMessage(const std::string& message, const std::string& argument) {
  SetOrientation(Quat{});
  const std::string m = LowerCase(message);
  if (SkinModel* skin = Skin()) {
    if (m == "setmodel")
      skin->SetModel(argument);
    else if (m == "setmodelmaterial")
      skin->SetMaterial(argument);
    return;
  }
}

SkinModel* GuiModel::Skin() const {
  Cog* cog = mModelCog ? CogManager::Instance().AccessCog(mModelCog) : nullptr;
  return cog ? static_cast<SkinModel*>(cog->GetComponent(COMP_SKINMODEL)) : nullptr;
}

// A perspective with a 45 degree vertical field of view, 0.3927 being half of it in radians, and
// planes at 1 and 100. Depth is (z - 1) * 100 / 99 divided by z: 0 at z = 1 and 1 at z = 100. A
// ratio of zero or less gives an x scale of 0 instead of a division by zero.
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
  SkinModel* skin = Skin();
  GraphicsDrev* g = GraphicsDrev::Instance();
  // Without a viewer cog or its skinned model there is nothing to show; the widget still turns.
  if (!gui || !g || !g->GetDevice() || !skin) return;
  plat::GfxDevice& device = *g->GetDevice();
  // The early returns come before this, so EndDraw is matched by the BeginDraw at the end.
  gui->EndDraw();
  const Matrix4 projection = Projection(gui->GetWidthToHeight());
  device.SetTransform(plat::TransformState::Projection, ToDeviceMatrix(projection));
  device.SetTransform(plat::TransformState::View, plat::Mat4::Identity());
  {
    const GuiTimes t = gui->GetTimes();
    // Paused, the game's update stands still: the viewer keeps its model moving itself.
    if (t.paused) skin->Animation.Advance(t.realDelta);
    // The shared matrices are saved and put back, or whatever draws next would use this camera.
    const Matrix4 view = g->View, savedProjection = g->Projection, viewProjection = g->ViewProjection;
    g->View = Matrix4{};
    // With an identity view, the product of view and projection is the projection itself.
    g->Projection = g->ViewProjection = projection;
    device.SetRenderState(plat::RenderState::ZEnable, 1);
    device.SetRenderState(plat::RenderState::ZWriteEnable, 1);
    // Clearing depth alone keeps the interface already drawn behind the model, while old depth
    // values cannot hide it.
    device.Clear(plat::CLEAR_ZBUFFER, 0, 1.0f, 0);
    skin->DrawDirect(device, ModelPosition(skin->Animation.GetCurrentAnimationName()));
    g->View = view;
    g->Projection = savedProjection;
    g->ViewProjection = viewProjection;
  }
  gui->BeginDraw();
}

}  // namespace DREV
