/*
 * Draws the sky behind the scene in a single technique that blends a cube map, a computed sky and
 * clouds. Setup takes the meshes and loads the cube map, and Draw passes the three layer switches,
 * the sun's constants and the camera matrices to the shader. The cube map can be dropped and
 * loaded again on its own, because its file name is remembered. The most recently built dome is
 * the current one, which the console command acts on.
 */
#include "graphics/effects/SkyDome.h"

#include <cmath>

#include "DREV/base/Files.h"
#include "DREV/console/Console.h"
#include "DREV/console/ForwardCommand.h"
#include "graphics/effects/Sun.h"
#include "graphics/model/Mesh.h"
#include "graphics/model/ModelContext.h"
#include "graphics/particles/LoadReport.h"
#include "graphics/render/GfxMath.h"
#include "graphics/render/RenderContext.h"
#include "graphics/render/ShaderMethod.h"
#include "graphics/render/Texture.h"
#include "platform/gfx/TextureLoader.h"

namespace DREV {

namespace {

SkyDome* gCurrent = nullptr;

// The command is given the Current function, not a dome, so it follows whichever dome is current
// and need not be registered again.
void RegisterCommandsOnce() {
  Console::Instance().AddCommandOnce("LoadCubeMap", MakeForwardProcedure<&SkyDome::Current, &SkyDome::LoadCubeMap>(),
                                     "Loads and Activates a Cube Map File");
}

// Null when there is no device, the file is missing or loading fails. The caller owns the result.
std::unique_ptr<plat::CubeTexture> LoadCube(const std::string& name) {
  RenderContext* g = RenderContext::Current();
  if (!g || !g->GetDevice() || !DataFilePresent("Cube map", name)) return nullptr;
  std::string error;
  auto cube = plat::LoadCubeTextureFromFile(*g->GetDevice(), name, true, nullptr, &error);
  if (!cube) ReportBadFileOnce("Cube map could not be loaded (" + error + ")", name);
  return cube;
}

// Draws the dome in every pass of the method's current technique.
void DrawDome(plat::GfxDevice& device, ShaderMethod& method, const Mesh* dome) {
  const unsigned passes = method.Begin();
  for (unsigned p = 0; p < passes; ++p) {
    method.BeginPass(p);
    // Without a mesh the passes still open and close in pairs, but nothing is drawn.
    if (dome) dome->DrawAll(device);
    method.EndPass();
  }
  method.End();
}

}  // namespace

SkyDome::SkyDome() {
  gCurrent = this;
  RegisterCommandsOnce();
}

SkyDome::~SkyDome() {
  Release();
  // If a newer dome has taken over as current, destroying this one leaves it in place.
  if (gCurrent == this) gCurrent = nullptr;
}

SkyDome* SkyDome::Current() { return gCurrent; }

void SkyDome::Setup() {
  RenderContext* g = RenderContext::Current();
  if (!g) return;
  ModelContext* models = ModelContext::Current();
  // A mesh already held is not fetched again, so a repeated Setup does not take a reference that
  // Release would not give back.
  if (!mDome && models && DataFilePresent("Sky dome mesh", kDomeFile)) mDome = models->GetMeshes().Get(kDomeFile);
  Cube = Sky = Clouds = true;
  LoadCubeMap(kCubeFile);
  if (!mSphere && models && DataFilePresent("Sphere mesh", kSphereFile)) mSphere = models->GetMeshes().Get(kSphereFile);
  RestoreCube();
}

// Turns all three layers on, even if they had been switched off. The old cube is freed before the
// new one loads, so a failed load leaves no cube map, not the previous one.
void SkyDome::LoadCubeMap(const std::string& fileName) {
  Cube = Sky = Clouds = true;
  mCubeName = fileName;
  mCube.reset();
  mCube = LoadCube(fileName);
}

// Reloads by the remembered name, and only when the cube layer is on.
void SkyDome::RestoreCube() {
  if (Cube) mCube = LoadCube(mCubeName);
}

void SkyDome::ReleaseCube() { mCube.reset(); }

// Clearing the pointers lets this run more than once, as it does when the destructor follows an
// explicit call.
void SkyDome::Release() {
  if (mSphere) mSphere->Release();
  if (mDome) mDome->Release();
  mSphere = mDome = nullptr;
  mCube.reset();
}

// Drops the camera's translation so the dome stays centred on the eye and never comes nearer as
// the camera moves. The far plane is 2, so the mesh must fit within that distance to be seen.
Matrix4 SkyDome::SkyMatrix(const Matrix4& view) {
  Matrix4 v = view;
  v.m[3][0] = v.m[3][1] = v.m[3][2] = 0;
  return v * Matrix4::PerspectiveFovLH(kSkyFov, 1.0f, 0.01f, 2.0f);
}

void SkyDome::Draw(plat::GfxDevice& device, const Sun& sun) {
  RenderContext* g = RenderContext::Current();
  if (!g || !(Cube || Sky || Clouds)) return;
  ShaderMethod* m = g->GetShaderControl().GetMethod("Sky");
  if (!m) return;
  // View and projection are read back from the device, so the camera must have set them before
  // this call.
  const Matrix4 view = FromDeviceMatrix(device.GetTransform(plat::TransformState::View));
  const Matrix4 projection = FromDeviceMatrix(device.GetTransform(plat::TransformState::Projection));
  device.SetTransform(plat::TransformState::World, plat::Mat4::Identity());
  // The three layers in one pass on the far plane behind the opaque scene: a pixel the scene
  // covers is never shaded, and none is shaded three times.
  m->SetTechnique(std::string(kOnePassTechnique));
  m->SetMatrix(ShaderMethod::VIEW, view);
  m->SetMatrix(ShaderMethod::PROJECTION, projection);
  m->SetTexture(ShaderMethod::ENVIRONMENT, mCube.get());
  sun.SetSkyConstants(*m);
  m->SetMatrix("mSkyBox", SkyMatrix(view));
  m->SetFloat("NightFactor", Sun::NightFactor(sun.GetTime()));
  // The shader receives each layer switch as 1 or 0, so turning a layer off needs no other
  // technique.
  m->SetFloat("CubeLayer", Cube ? 1.0f : 0.0f);
  m->SetFloat("SkyLayer", Sky ? 1.0f : 0.0f);
  m->SetFloat("CloudsLayer", Clouds ? 1.0f : 0.0f);
  // Both pictures are held only while they are drawn; the manager keeps them cached.
  Texture* clouds = nullptr;
  Texture* stars = nullptr;
  // With clouds off neither picture is fetched, and both slots are cleared below so that no
  // earlier texture stays bound.
  if (Clouds) {
    if (DataFilePresent("Clouds texture", kCloudsFile))
      clouds = g->GetTextures().Get(kCloudsFile, [](const std::string& p) { return Texture::Create(p); });
    if (DataFilePresent("Stars picture", kStarsPicture))
      stars = g->GetTextures().Get(kStarsPicture, [](const std::string& p) { return Texture::Create(p); });
  }
  m->SetTexture("tex0", clouds ? clouds->GetD3DTexture() : nullptr);
  m->SetTexture("tex1", stars ? stars->GetD3DTexture() : nullptr);
  DrawDome(device, *m, mDome);
  if (stars) stars->Release();
  if (clouds) clouds->Release();
  // Leaves ordinary alpha blending set for whatever is drawn next.
  device.SetRenderState(plat::RenderState::SrcBlend, plat::BLEND_SRCALPHA);
  device.SetRenderState(plat::RenderState::DestBlend, plat::BLEND_INVSRCALPHA);
}

}  // namespace DREV
