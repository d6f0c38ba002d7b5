/*
 * Owns a reflection texture and a flat grid, renders a mirrored scene into the texture, and offers
 * three ways to draw the surface. SetActive creates or frees the resources, and the device
 * callbacks drop and rebuild what a reset destroys. For a reflection, the scene is drawn between
 * BeginReflection and EndReflection, which share the saved view; DrawReflective and DrawBumped
 * then project the texture onto the grid. DrawBumpReflect uses a mesh and the sky environment
 * instead. Draws return quietly when their shader method or geometry is absent.
 */
#include "graphics/effects/Water.h"

#include "DREV/console/Console.h"
#include "DREV/console/ForwardCommand.h"
#include "DREV/math/Plane.h"
#include "graphics/model/Mesh.h"
#include "graphics/render/GfxMath.h"
#include "graphics/render/RenderContext.h"
#include "graphics/render/ShaderMethod.h"
#include "graphics/render/Texture.h"

namespace DREV {

namespace {

Water* gCurrent = nullptr;

// Has to match both kVertexSize and the position-plus-one-texture-coordinate format the draws set.
struct GridVertex {
  float x, y, z, u, v;
};

}  // namespace

Water::Water() { gCurrent = this; }
Water::~Water() {
  Release();
  if (gCurrent == this) gCurrent = nullptr;
}
Water* Water::Current() { return gCurrent; }

void Water::RegisterCommands() {
  WaveScale = 0.045f;
  WaterActive = false;
  Console& c = Console::Instance();
  c.AddCommandOnce("WaveScale", MakeForwardProcedure<&Water::Current, &Water::SetWaveScale>(),
                   "Controls Wave Distortion Scale");
  c.AddCommandOnce("WaterActive", MakeForwardProcedure<&Water::Current, &Water::SetActive>(),
                   "Controls if Water is rendered");
}

void Water::ReleaseTarget() {
  // The surface is a plain pointer into the texture, so it is cleared before the texture goes.
  mSurface = nullptr;
  mReflection.reset();
}

void Water::SetActive(bool on) {
  // Set before Create, which does nothing while the flag is off.
  WaterActive = on;
  if (on) {
    Create();
  } else {
    ReleaseTarget();
    mGrid.reset();
  }
}

void Water::Create() {
  if (!WaterActive) return;
  RenderContext* g = RenderContext::Current();
  plat::GfxDevice* device = g ? g->GetDevice() : nullptr;
  // Without a device the water stays marked active, so OnResetDevice tries again later.
  if (!device) return;
  ReleaseTarget();
  mReflection = device->CreateTexture(kTargetWidth, kTargetHeight, 1, plat::USAGE_RENDERTARGET, plat::GfxPool::Default);
  BuildGrid();
  mSurface = mReflection ? mReflection->GetSurfaceLevel(0) : nullptr;
}

void Water::BuildGrid() {
  mGrid.reset();
  mWidth = mDepth = kGridSide;
  RenderContext* g = RenderContext::Current();
  plat::GfxDevice* device = g ? g->GetDevice() : nullptr;
  if (!device) return;
  // The buffer size is fixed, not computed: 49 x 49 cells x 6 vertices x 20 bytes is 288120 of
  // 300000. A grid side of 51 fills it exactly; anything larger would write past its end.
  mGrid = device->CreateVertexBuffer(kGridBytes, plat::USAGE_WRITEONLY, plat::GfxPool::Managed);
  if (!mGrid) return;
  auto* v = static_cast<GridVertex*>(mGrid->Lock(0, 0, plat::LOCK_NONE));
  if (!v) return;
  // Divides by cells, not vertices: 500 / 49 is about 10.2, which puts the last vertex at exactly
  // 500 with texture coordinate 1.
  const float dx = kGridSize / float(mWidth - 1), dz = kGridSize / float(mDepth - 1);
  const float du = 1.0f / float(mWidth - 1), dv = 1.0f / float(mDepth - 1);
  auto corner = [&](int n, int i) { return GridVertex{n * dx, kHeight, i * dz, n * du, i * dv}; };
  // Two triangles per cell with the same winding, so culling treats the whole sheet alike. The
  // cell at the origin comes first, and DrawReflective relies on that.
  for (int i = 0; i < mDepth - 1; ++i)
    for (int n = 0; n < mWidth - 1; ++n) {
      *v++ = corner(n, i);
      *v++ = corner(n, i + 1);
      *v++ = corner(n + 1, i + 1);
      *v++ = corner(n, i);
      *v++ = corner(n + 1, i + 1);
      *v++ = corner(n + 1, i);
    }
  mGrid->Unlock();
}

void Water::Release() {
  ReleaseTarget();
  mGrid.reset();
  // Mesh and bump map are given back through their own Release, then nulled so that a second call,
  // such as the destructor's, skips them.
  if (mMesh) mMesh->Release();
  if (mBump) mBump->Release();
  mMesh = nullptr;
  mBump = nullptr;
}

// The grid can stay because it lives in the managed pool; the render target is in the default pool
// and cannot survive a reset.
void Water::OnLostDevice() { ReleaseTarget(); }

void Water::OnResetDevice() {
  if (WaterActive) Create();
}

Matrix4 Water::ProjectiveMatrix(const Matrix4& view, const Matrix4& projection) {
  // Maps clip space to texture space: x from -1..1 to 0..1, and y flipped, so the top edge at y =
  // 1 becomes v = 0. The offsets sit in the translation row and are scaled by w, so they still
  // hold after the projective divide.
  Matrix4 bias;
  bias.m[0][0] = 0.5f;
  bias.m[1][1] = -0.5f;
  bias.m[2][2] = -0.5f;
  bias.m[3][0] = bias.m[3][1] = bias.m[3][2] = 0.5f;
  return view * projection * bias;
}

void Water::BeginReflection(plat::GfxDevice& device) {
  RenderContext* g = RenderContext::Current();
  if (!g || !mSurface) return;
  // Keeps the reflection filled even if the scene is shown in another fill mode; EndReflection
  // puts the chosen mode back.
  device.SetRenderState(plat::RenderState::FillMode, plat::FILL_SOLID);
  // EndReflection restores this copy, so the two calls have to be paired and cannot be nested.
  mSavedView = FromDeviceMatrix(device.GetTransform(plat::TransformState::View));
  const Plane plane = Plane::FromPointNormal(Vector3{0, kReflectHeight, 0}, Vector3{0, 1, 0});
  // With row vectors the mirror on the left acts on world positions before the view. A point at
  // height 10 appears at 4.2, since the plane lies at 7.1.
  device.SetTransform(plat::TransformState::View, ToDeviceMatrix(Matrix4::Reflect(plane) * mSavedView));
  // Mirroring reverses triangle winding, so the opposite side has to be culled or objects would
  // show their insides.
  device.SetRenderState(plat::RenderState::CullMode, plat::CULL_CW);
  g->SetShaderGlobals();
  g->SetRenderTarget(mSurface);
  // Comes after the target switch, so it clears the reflection and not the main picture.
  device.Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFFFFFFFFu, 1.0f, 0);
}

void Water::EndReflection(plat::GfxDevice& device) {
  RenderContext* g = RenderContext::Current();
  if (!g) return;
  device.SetRenderState(plat::RenderState::CullMode, plat::CULL_CCW);
  device.SetTransform(plat::TransformState::View, ToDeviceMatrix(mSavedView));
  g->RestoreRenderTarget();
  // Runs again once the normal view is back, as it did after the mirrored view was set.
  g->SetShaderGlobals();
  g->ApplyFillMode();
}

void Water::DrawReflective(plat::GfxDevice& device) {
  RenderContext* g = RenderContext::Current();
  ShaderMethod* m = g ? g->GetShaderControl().GetMethod("Water") : nullptr;
  if (!m || !mGrid) return;
  m->SetTechnique("TechniqueReflect");
  m->SetEnvironmentFromSky();
  m->SetTexture(ShaderMethod::NORMAL_MAP, nullptr);
  m->SetTexture(ShaderMethod::DIFFUSE_MAP, mReflection.get());
  device.SetTexture(0, nullptr);
  device.SetTexture(1, nullptr);
  // Uses the normal camera, so each water point looks up the reflection at its own place on the
  // screen.
  m->SetMatrix("TextureMatrix", ProjectiveMatrix(g->View, g->Projection));
  m->SetMatrix(ShaderMethod::WORLD_VIEW_PROJECTION, g->ViewProjection);
  m->SetMatrix(ShaderMethod::WORLD, Matrix4{});
  // Grid vertices already hold world positions, height included, so the world matrix stays
  // identity.
  device.SetTransform(plat::TransformState::World, plat::Mat4::Identity());
  device.SetTransform(plat::TransformState::Texture0, plat::Mat4::Identity());
  device.SetFVF(plat::FVF_XYZ | plat::FVF_TEX1);
  device.SetStreamSource(mGrid.get(), 0, kVertexSize);
  const unsigned passes = m->Begin();
  for (unsigned p = 0; p < passes; ++p) {
    m->BeginPass(p);
    device.DrawPrimitive(plat::PrimitiveType::TriangleList, 0, 2);  // the first cell
    m->EndPass();
  }
  m->End();
  device.SetTextureStageState(0, plat::StageState::TextureTransformFlags, plat::TTF_DISABLE);
}

void Water::DrawBumped(plat::GfxDevice& device) {
  RenderContext* g = RenderContext::Current();
  ShaderMethod* m = g ? g->GetShaderControl().GetMethod("NWater") : nullptr;
  if (!m || !mGrid) return;
  m->SetTechnique("Technique0");
  m->SetTexture("WBumpMap", mBump ? mBump->GetD3DTexture() : nullptr);
  m->SetTexture("ReflectMap", mReflection.get());
  m->SetFloat("WaveScale", WaveScale);
  m->SetMatrix("Mprojtex", ProjectiveMatrix(g->View, g->Projection));
  m->SetMatrix(ShaderMethod::WORLD_VIEW_PROJECTION, g->ViewProjection);
  device.SetFVF(plat::FVF_XYZ | plat::FVF_TEX1);
  device.SetStreamSource(mGrid.get(), 0, kVertexSize);
  const unsigned passes = m->Begin();
  for (unsigned p = 0; p < passes; ++p) {
    m->BeginPass(p);
    // The whole grid: 49 x 49 x 2 = 4802 triangles.
    device.DrawPrimitive(plat::PrimitiveType::TriangleList, 0, unsigned((mWidth - 1) * (mDepth - 1) * 2));
    m->EndPass();
  }
  m->End();
}

void Water::DrawBumpReflect(plat::GfxDevice& device) {
  RenderContext* g = RenderContext::Current();
  ShaderMethod* m = g ? g->GetShaderControl().GetMethod("BumpReflect") : nullptr;
  if (!m || !mMesh) return;
  m->SetTechnique(0);
  m->SetEnvironmentFromSky();
  plat::Texture* bump = mBump ? mBump->GetD3DTexture() : nullptr;
  m->SetTexture(ShaderMethod::NORMAL_MAP, bump);
  m->SetTexture(ShaderMethod::DIFFUSE_MAP, bump);
  Matrix4 world;
  // Unlike the grid, the mesh does not carry the water height in vertices built here, so the world
  // matrix lifts it by 6.5.
  world.m[3][1] = kHeight;
  m->SetWorld(world);
  const unsigned passes = m->Begin();
  for (unsigned p = 0; p < passes; ++p) {
    m->BeginPass(p);
    mMesh->DrawAll(device);
    m->EndPass();
  }
  m->End();
}

}  // namespace DREV
