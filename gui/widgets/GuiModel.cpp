#include "gui/widgets/GuiModel.h"

#include <cmath>

#include "DREV/base/Files.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/CompID.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/Quat.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/model/Mesh.h"
#include "graphics/render/GfxMath.h"
#include "graphics/render/ShaderControl.h"
#include "graphics/render/ShaderMethod.h"
#include "graphics/render/Texture.h"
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
  if (mMesh) mMesh->Release();
  if (!mModelCog) return;
  if (Cog* cog = CogManager::Instance().AccessCog(mModelCog)) CogManager::Instance().QueueDestroy(cog);
}

void GuiModel::SetOrientation(const Quat& q) {
  Cog* cog = mModelCog ? CogManager::Instance().AccessCog(mModelCog) : nullptr;
  if (!cog) return;
  if (auto* p = static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL))) p->Orientation = q;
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
  if (m != "setmodel" && m != "setmodelmaterial") return;
  if (Changer()) {
    if (mModelCog) Changer()(mModelCog, m, argument);
    return;
  }
  if (m != "setmodel") return;
  mMeshName = argument;
  if (mMesh) mMesh->Release();
  mMesh = nullptr;
  if (GraphicsDrev* g = GraphicsDrev::Instance())
    if (!argument.empty() && Exists(argument)) mMesh = g->GetMeshes().Get(argument);
}

void GuiModel::DrawMesh(const Vector3& position) {
  GraphicsDrev* g = GraphicsDrev::Instance();
  ShaderMethod* basic = g ? g->GetShaderControl().GetMethod("Basic") : nullptr;
  plat::GfxDevice* device = g ? g->GetDevice() : nullptr;
  if (!mMesh || !basic || !device || mMesh->SubMeshes.empty()) return;
  Quat orientation;
  if (Cog* cog = mModelCog ? CogManager::Instance().AccessCog(mModelCog) : nullptr)
    if (auto* p = static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL))) orientation = p->Orientation;
  // The viewer's own camera for this draw: identity view, its projection.
  const Matrix4 view = g->View, projection = g->Projection, viewProjection = g->ViewProjection;
  g->View = Matrix4{};
  g->Projection = g->ViewProjection =
      Projection(g->GetScreenHeight() > 0 ? float(g->GetScreenWidth()) / float(g->GetScreenHeight()) : 1.0f);
  device->SetRenderState(plat::RenderState::ZEnable, 1);
  device->SetRenderState(plat::RenderState::ZWriteEnable, 1);
  device->Clear(plat::CLEAR_ZBUFFER, 0, 1.0f, 0);
  mMesh->Bind(*device);
  g->SetVertexFormat(int(Mesh::kStaticDecl));
  Texture* blank = g->GetTextures().Get("Textures/White.bmp", [](const std::string& p) { return Texture::Create(p); });
  const float white[4] = {1, 1, 1, 1};
  const unsigned passes = basic->Begin();
  basic->SetWorld(Matrix4::FromRotationTranslation(position, orientation));
  basic->SetColor(ShaderMethod::DIFFUSE, white);
  basic->SetTexture(ShaderMethod::DIFFUSE_MAP, blank ? blank->GetD3DTexture() : nullptr);
  for (unsigned p = 0; p < passes; ++p) {
    basic->BeginPass(p);
    for (uint32_t i = 0; i < uint32_t(mMesh->SubMeshes.size()); ++i) mMesh->DrawSubMesh(*device, i);
    basic->EndPass();
  }
  basic->End();
  if (blank) blank->Release();
  g->View = view;
  g->Projection = projection;
  g->ViewProjection = viewProjection;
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
  if (!gui || (!Drawer() && !mMesh)) return;
  plat::GfxDevice* device = gui->GetDevice();
  gui->EndDraw();
  if (device) {
    device->SetTransform(plat::TransformState::Projection, ToDeviceMatrix(Projection(gui->GetWidthToHeight())));
    device->SetTransform(plat::TransformState::View, plat::Mat4::Identity());
  }
  const GuiTimes t = gui->GetTimes();
  if (Drawer()) {
    if (mModelCog) Drawer()(mModelCog, ModelPosition(mAnimationName), t.paused, t.realDelta);
  } else {
    DrawMesh(ModelPosition(mAnimationName));
  }
  gui->BeginDraw();
}

}  // namespace DREV
