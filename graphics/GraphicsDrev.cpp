/*
 * Runs the renderer: it creates the graphics device, owns the asset stores, draws each frame and
 * answers console commands through one current instance. Init must come before drawing, and
 * Shutdown releases in a fixed order with the device last. Update feeds the camera, the scene and
 * the shader constants, then RenderFrame draws the stages and presents. Once presenting reports a
 * lost device, later updates only try to reset it. Resets go through ResetDevice, which calls
 * OnLostDevice before and OnResetDevice after, so that objects tied to the device are let go and
 * rebuilt.
 */
#include "graphics/GraphicsDrev.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "DREV/base/Assert.h"
#include "DREV/base/Files.h"
#include "DREV/base/GameClock.h"
#include "DREV/base/Timer.h"
#include "DREV/cog/BoundCogFunction.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogCallArgs.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/QTree.h"
#include "DREV/console/Console.h"
#include "DREV/console/ForwardCommand.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/engine/EngineConfig.h"
#include "DREV/engine/MainWindow.h"
#include "graphics/GraphicsGui.h"
#include "graphics/effects/Beam.h"
#include "graphics/effects/Effect.h"
#include "graphics/effects/SkyDome.h"
#include "graphics/effects/Sun.h"
#include "graphics/effects/Water.h"
#include "graphics/model/IKConstraints.h"
#include "graphics/model/Model.h"
#include "graphics/model/SkinModel.h"
#include "graphics/overlay/HudDisplay.h"
#include "graphics/overlay/HudDisplayList.h"
#include "graphics/overlay/Sprite.h"
#include "graphics/particles/ParticleComp.h"
#include "graphics/particles/ParticlePool.h"
#include "graphics/render/GfxMath.h"
#include "graphics/render/QuadRenderable.h"
#include "graphics/scene/Camera.h"
#include "graphics/scene/Light.h"
#include "graphics/scene/PathController.h"
#include "graphics/terrain/HeightMap.h"
#include "graphics/terrain/TerraTex.h"
#include "graphics/terrain/Terrain.h"
#include "platform/gfx/GLDevice.h"
#include "platform/sys/Clock.h"
#include "platform/window/ErrorBox.h"

namespace DREV {

namespace {

// Set by the constructor, and cleared by the destructor only while it still names the dying
// object, so destroying an older drev does not take away a newer one.
GraphicsDrev* gInstance = nullptr;

constexpr uint32_t kClearColor = plat::PackARGB(255, 128, 128, 128);
constexpr uint32_t kClearAll = plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER | plat::CLEAR_STENCIL;
// The console overlay moves by this share of the screen height per second.
constexpr float kConsoleSpeed = 7.0f / 12.0f;

// An effect that does not compile is fatal: the message box, then the engine is shut down
// (cogs, scripts and every started drev) before the process ends with code 1.
void CompileFailureEndsTheEngine(const std::string& errors) {
  Console::Instance().Log("Fx Compile Error: " + errors, LOG_ERROR);
  plat::ShowErrorBox(nullptr, "Fx Compile Error", errors);
  if (CoreEngine* engine = CoreEngine::Instance()) engine->Shutdown();
  // Closed after the shutdown, so whatever that logs still gets written.
  Console::Instance().CloseLog();
  std::exit(1);
}

// The default device factory. A null result, with the reason in error if the caller passed one,
// makes CreateDevice fall back to plainer settings or give up.
std::unique_ptr<plat::GfxDevice> CreateWindowDevice(const plat::PresentParams& params, std::string* error) {
  plat::WindowHandle window = GetMainWindowHandle();
  if (!window) {
    if (error) *error = "no main window";
    return nullptr;
  }
  return plat::GLDevice::Create(window, params, error);
}

// The render switches: each flips one flag of the current drev.
template <bool RenderToggles::*Flag>
void CmdToggle() {
  // The flag is a template argument, so each switch becomes a plain function of its own whose
  // address can be handed to MakeCommand.
  if (GraphicsDrev* g = GraphicsDrev::Instance()) g->Toggles.*Flag = !(g->Toggles.*Flag);
}
// "Simple" is listed and does nothing.
void CmdSimple() {}
// Gives Deform the signature a mapped cog function needs. The cog is ignored, because the
// deformation follows the mouse and not an object.
void MappedDeform(Cog*) {
  if (GraphicsDrev* g = GraphicsDrev::Instance()) g->Deform();
}
void MappedCycleAnimations(Cog* cog) { GraphicsDrev::CycleAnimations(cog); }
// Aims the cog's model at the target with the shipped constraints.
void CmdGenIK(Cog* cog, Vector3 target) {
  if (cog && cog->GetComponent(COMP_MODEL)) GenerateIKAnimation("Data/Constraints.xml", target, 2.0f, cog);
}

void RegisterCommandsOnce() {
  Console& c = Console::Instance();
  // The forwarding commands are built on the Instance function and not on an object, so the
  // console stores no pointer to a particular drev.
  constexpr auto drev = &GraphicsDrev::Instance;
  c.AddCommandOnce("Fullscreen", MakeForwardCommand<drev, &GraphicsDrev::ToggleFullscreen>(), "Toggles Fullscreen");
  c.AddCommandOnce("Wire", MakeCommand(&CmdToggle<&RenderToggles::Wireframe>), "Toggles Wireframe");
  c.AddCommandOnce("Simple", MakeCommand(&CmdSimple), "Toggles Overall Simple Graphics");
  c.AddCommandOnce("Shadow", MakeCommand(&CmdToggle<&RenderToggles::Shadows>), "Toggles Shadows");
  c.AddCommandOnce("FPS", MakeCommand(&CmdToggle<&RenderToggles::ShowFPS>), "Toggles FPS");
  c.AddCommandOnce("HUD", MakeForwardCommand<drev, &GraphicsDrev::ToggleHud>(), "Toggles HUD");
  c.AddCommandOnce("Particles", MakeCommand(&CmdToggle<&RenderToggles::ShowParticles>), "Toggles Particles");
  c.AddCommandOnce("SetResolution", MakeForwardCommand<drev, &GraphicsDrev::SetResolution>(),
                   "Set Resolution (Width,Height)");
  c.AddCommandOnce("Bounding", MakeCommand(&CmdToggle<&RenderToggles::ShowBounds>), "Show Bounding Volumes");
  c.AddCommandOnce("Objs", MakeCommand(&CmdToggle<&RenderToggles::ShowObjects>), "Show Model Objects");
  c.AddCommandOnce("Tera", MakeCommand(&CmdToggle<&RenderToggles::ShowTerrain>), "Show Model Terrain");
  c.AddCommandOnce("Anim", MakeCommand(&CmdToggle<&RenderToggles::ProcessAnimations>), "Process Animations");
  c.AddCommandOnce("VSync", MakeForwardCommand<drev, &GraphicsDrev::ToggleVSync>(), "Activate Vertical Sync");
  c.AddCommandOnce("RenderLoading", MakeForwardCommand<drev, &GraphicsDrev::RenderLoading>(), "Render Loading Screen");
  c.AddCommandOnce("DoneLoading", MakeForwardCommand<drev, &GraphicsDrev::DoneLoading>(), "End Loading Process");
  c.AddCommandOnce("ScreenPick", MakeForwardCommand<drev, &GraphicsDrev::ScreenPick>(), "Pick an Object On Screen");
  c.AddCommandOnce("GenIK", MakeCommand(&CmdGenIK), "IK");
  c.AddCommandOnce("ScreenCap", MakeForwardProcedure<drev, &GraphicsDrev::ScreenCapture>(), "Screen Capture");
  c.AddCommandOnce("AddLine", MakeForwardProcedure<drev, &GraphicsDrev::AddLine>(), "Add Line");
  c.AddCommandOnce("SetLOD", MakeForwardCommand<drev, &GraphicsDrev::SetLOD>(), "Set LOD Limit");
  c.AddCommandOnce("SaveInfo", MakeForwardProcedure<drev, &GraphicsDrev::SaveInfo>(), "Save Current Terrain Info Map");
  c.AddCommandOnce("SetShadows", MakeForwardCommand<drev, &GraphicsDrev::SetShadows>(), "Set Shadows");
  c.AddCommandOnce("SetFullScreen", MakeForwardCommand<drev, &GraphicsDrev::SetFullScreen>(), "Set FullScreen");
  c.AddCommandOnce("SetVSync", MakeForwardCommand<drev, &GraphicsDrev::SetVSync>(), "Activate Vertical Sync");
  c.AddCommandOnce("GetTerrainHeight", MakeForwardCommand<drev, &GraphicsDrev::GetTerrainHeight>(),
                   "Gets the height of the terrain");
  c.AddCommandOnce("GetTerrainIntersection", MakeForwardCommand<drev, &GraphicsDrev::GetTerrainIntersection>(),
                   "GetTerrainIntersection");
}

// The texture store's default-pool textures go with the device and come back after it.
class TextureObjects : public DeviceObject {
 public:
  explicit TextureObjects(AssetManager<Texture>& textures) : mTextures(textures) {}
  void OnLostDevice() override { mTextures.OnLostDeviceAll(); }
  void OnResetDevice() override { mTextures.OnResetDeviceAll(); }

 private:
  AssetManager<Texture>& mTextures;
};

// The sprite ring and the fonts' shared buffers.
class OverlayObjects : public DeviceObject {
 public:
  explicit OverlayObjects(plat::GfxDevice& device) : mDevice(device) {}
  void OnLostDevice() override {
    BitmapFont::ReleaseDeviceObjects();
    Sprite::ReleaseBuffer();
    QuadRenderable::ReleaseBuffers();
  }
  void OnResetDevice() override {
    Sprite::CreateBuffer(mDevice);
    BitmapFont::CreateDeviceObjects();
  }

 private:
  // Shutdown destroys this object before it resets the device, which keeps the reference valid for
  // as long as it can be used.
  plat::GfxDevice& mDevice;
};

// The particles' point buffer and the water's render target.
class EffectObjects : public DeviceObject {
 public:
  EffectObjects(plat::GfxDevice& device, Water& water) : mDevice(device), mWater(water) {}
  void OnLostDevice() override {
    ParticlePool::ReleaseBuffer();
    mWater.OnLostDevice();
  }
  void OnResetDevice() override {
    ParticlePool::CreateBuffer(mDevice);
    mWater.OnResetDevice();
  }

 private:
  plat::GfxDevice& mDevice;
  Water& mWater;
};

// Only InvalidCall raises the assertion; other failures are left to the caller's own test of the
// result. The line is passed in so that the report points at the reset and not at this helper.
void ReportInvalidReset(plat::GfxResult r, int line) {
  if (r == plat::GfxResult::InvalidCall) {
    if (ReportAssert("hr != D3DERR_INVALIDCALL", "GraphicsDrev.cpp", line, "Invalid Call to reset device"))
      DebugBreak();
  }
}

// The layout must match the FVF_XYZ and FVF_DIFFUSE format set in DrawBeamsAndLines: three floats,
// then the packed colour, 16 bytes without padding.
struct LineVertex {
  float x, y, z;
  uint32_t color;
};

}  // namespace

// Builds the parts that can exist without a device; the post processor, the render queue and the
// device itself follow in Init. CreateDevice calls the stored factory, so a different one has to
// be in place before Init.
GraphicsDrev::GraphicsDrev()
    : mDeviceFactory(CreateWindowDevice),
      mScene(std::make_unique<SceneManager>()),
      mSun(std::make_unique<Sun>()),
      mSkyDome(std::make_unique<SkyDome>()),
      mWater(std::make_unique<Water>()),
      mBeams(std::make_unique<BeamList>()) {
  gInstance = this;
  // Must be in place before Init loads the shaders, or a compile error there would not reach it.
  mShaders.SetCompileFailureHandler(&CompileFailureEndsTheEngine);
  RegisterCommandsOnce();
  PostProcessor::RegisterCommands();
  // Blob shadows lie on the active height map's ground.
  mScene->SetGroundHeight([](float x, float z, float& height) {
    // False means that no ground is known, and height is then left untouched.
    if (!HeightMap::Active || !HeightMap::Active->IsBuilt()) return false;
    height = HeightMap::Active->SampleHeight(x, z);
    return true;
  });
}

GraphicsDrev::~GraphicsDrev() {
  // The GUI must still exist here, since Shutdown calls into it; the pointers to it are dropped
  // only afterwards.
  if (mStarted) Shutdown();
  mGui = nullptr;
  mOwnedGui.reset();
  if (gInstance == this) gInstance = nullptr;
}

GraphicsDrev* GraphicsDrev::Instance() { return gInstance; }

// The rest of the code uses mGui and tests it for null, while mOwnedGui only keeps the object
// alive. Adopting again destroys the earlier GUI, and adopting null leaves the drev without one.
// RegisterTypes and Init pass their work on to the GUI, so it should be adopted before them.
void GraphicsDrev::AdoptGui(std::unique_ptr<GraphicsGui> gui) {
  mOwnedGui = std::move(gui);
  mGui = mOwnedGui.get();
}

void GraphicsDrev::ToggleHud() {
  if (mGui) mGui->ToggleActive();
}

// The drev's own drawing exists only if CreateResources found no GUI, or one without a drawing, so
// it goes first here. The result can be null, for instance without a GUI before Init, and
// DrawOverlay tests for that.
GuiDrawing* GraphicsDrev::GetGuiDrawing() const {
  if (mOwnDrawing) return mOwnDrawing.get();
  return mGui ? mGui->GetDrawing() : nullptr;
}

// The object is made with a plain new, so whoever receives it has to see to its deletion.
GraphicsDrev* GraphicsDrev::Create() { return new GraphicsDrev(); }

std::string GraphicsDrev::GetDescription() { return "Graphics Drev"; }
std::string GraphicsDrev::GetName() { return "Graphics"; }
void GraphicsDrev::Reset() {}

void GraphicsDrev::RegisterTypes() {
  Console& c = Console::Instance();
  c.AddFunctionOnce("GetMouseX", MakeForwardCommand<&GraphicsDrev::Instance, &GraphicsDrev::GetMouseX>());
  c.AddFunctionOnce("GetMouseY", MakeForwardCommand<&GraphicsDrev::Instance, &GraphicsDrev::GetMouseY>());
  CogManager& cm = CogManager::Instance();
  cm.RegisterFactory(COMP_LIGHT, &LightFactory::Instance());
  cm.RegisterFactory(COMP_CAMERA, &CameraFactory::Instance());
  cm.RegisterFactory(COMP_PATHCONTROLLER, &PathControllerFactory::Instance());
  cm.RegisterFactory(COMP_HUDDISPLAY, &HudDisplayFactory::Instance());
  cm.RegisterFactory(COMP_HEIGHTMAP, &HeightMapFactory::Instance());
  cm.RegisterFactory(COMP_TERRAIN, &TerrainFactory::Instance());
  // A name that is already mapped is left as it is, so running this again does not replace the
  // function behind it. The same holds for the next one.
  if (!cm.FindMappedFunction("Deform")) cm.RegisterMappedFunction("Deform", BindCogFunction(&MappedDeform));
  if (!cm.FindMappedFunction("CycleAnimations"))
    cm.RegisterMappedFunction("CycleAnimations", BindCogFunction(&MappedCycleAnimations));
  cm.RegisterFactory(COMP_MODEL, &ModelFactory::Instance());
  cm.RegisterFactory(COMP_SKINMODEL, &SkinModelFactory::Instance());
  cm.RegisterFactory(COMP_PARTICLECOMP, &ParticleCompFactory::Instance());
  cm.RegisterFactory(COMP_EFFECT, &EffectFactory::Instance());
  if (mGui) mGui->RegisterTypes();
}

// --- start-up and shutdown ---

void GraphicsDrev::Init() {
  // The device has to come early, because the capability check, the shaders and the resources
  // below all use it.
  GraphicsSettings settings;
  settings.Load(EngineConfig::Instance().ConfigFilePath("Graphics.xml"));
  CreateDevice(settings);
  mTextures.SetName("Textures");
  mMeshes.SetName("Meshes");
  mSkeletons.SetName("Skeletons");
  mAnimations.SetName("Animations");
  mMaterials.SetName("Materials");
  mPaths.SetName("Paths");
  mDistanceMaps.SetName("DistanceMaps");
  Toggles = RenderToggles{};
  Toggles.ShowFPS = settings.ShowFPS;
  DeviceLost = false;
  mConsolePosition = kConsoleHidden;
  mConsoleBackground = settings.ConsoleBackground;
  View = Projection = ViewProjection = Matrix4{};
  CheckCapabilities(settings);
  mPostProcessor = std::make_unique<PostProcessor>();
  mRenderQueue = std::make_unique<RenderQueue>();
  // Set before the shader load, which can leave this function early. Shutdown does nothing unless
  // this flag is set, and by now a device, a post processor and a queue need releasing.
  mStarted = true;
  // PixelShader20 is decided by CheckCapabilities, which therefore has to run first.
  if (!mShaders.Load(*mDevice, EngineConfig::Instance().ConfigFilePath("Methods.xml"), PixelShader20)) return;
  CreateResources();
  CreateVertexFormats();
  mSun->Setup();
  mSkyDome->Setup();
  mWater->RegisterCommands();
  mPostProcessor->FillQuad();
  TellScreenSize();
  // Comes after CreateDevice has settled the parameters, since its fallback can turn a fullscreen
  // request into a window.
  StyleWindow();
}

// Tries the given settings, then an 800 by 600 window without multisampling, and ends the process
// if that fails too, so mDevice is not null once this returns. An empty factory counts as a
// failure. mParams keeps the set that succeeded, because later resets start from it.
void GraphicsDrev::CreateDevice(const GraphicsSettings& settings) {
  mParams = settings.ToPresentParams();
  std::string error;
  mDevice = mDeviceFactory ? mDeviceFactory(mParams, &error) : nullptr;
  if (!mDevice) {
    mParams.windowed = true;
    mParams.multiSample = 0;
    mParams.backBufferWidth = 800;
    mParams.backBufferHeight = 600;
    mParams.refreshRate = 0;  // a window takes the desktop's rate
    Console::Instance().Log("Graphics Fallbacks used", LOG_ERROR);
    mDevice = mDeviceFactory ? mDeviceFactory(mParams, &error) : nullptr;
  }
  if (!mDevice) {
    Console::Instance().Log("Failed to Create Device: " + error, LOG_ERROR);
    MainWindow::RunErrorDialog("Failed to Create Device", "Graphics Init",
                               "Engine was unable to create DirectX with given settings.  Check for graphics card "
                               "driver updates");
    Console::Instance().CloseLog();
    std::exit(1);
  }
}

// StopOnFailure decides whether a missing feature is fatal. With it the check throws out of Init;
// without it the engine goes on, using uncompressed textures if DXT5 is refused.
void GraphicsDrev::CheckCapabilities(const GraphicsSettings& settings) {
  const plat::DeviceCaps& caps = mDevice->Caps();
  // Version 1.1 or higher: 2.0 passes by its major number, 1.1 by its minor number, and 1.0 fails.
  bool vs11 = caps.vertexShaderMajor > 1 || (caps.vertexShaderMajor == 1 && caps.vertexShaderMinor >= 1);
  if (!vs11 && settings.StopOnFailure) throw std::runtime_error("Device Does not Support Vertex Shader 1.1");
  mTextureFormat = plat::GfxFormat::A8R8G8B8;
  if (settings.CompressTextures) {
    if (mDevice->CheckTextureFormat(plat::GfxFormat::DXT5)) {
      mTextureFormat = plat::GfxFormat::DXT5;
    } else if (settings.StopOnFailure) {
      throw std::runtime_error("Device Does not Support Compressed Textures");
    }
  }
  PixelShader20 = caps.pixelShaderMajor >= 2;
  TwoSidedStencil = caps.twoSidedStencil;
}

// Whatever is added to DeviceObjects here is told of a device loss and reset, so Shutdown has to
// remove it by the same pointer before destroying it. The post processor must already exist, as
// Init makes sure.
void GraphicsDrev::CreateResources() {
  mTextureObjects = std::make_unique<TextureObjects>(mTextures);
  mOverlayObjects = std::make_unique<OverlayObjects>(*mDevice);
  DeviceObjects.Add(mTextureObjects.get());
  DeviceObjects.Add(&mShaders);
  DeviceObjects.Add(mPostProcessor.get());
  DeviceObjects.Add(mOverlayObjects.get());
  mEffectObjects = std::make_unique<EffectObjects>(*mDevice, *mWater);
  DeviceObjects.Add(mEffectObjects.get());
  ParticlePool::CreateBuffer(*mDevice);
  mPostProcessor->SetDevice(mDevice.get());
  mPostProcessor->CreateQuad();
  if (mGui) mGui->Init(*mDevice);
  mRenderQueue->SetDevice(mDevice.get());
  Sprite::CreateBuffer(*mDevice);
  // The GUI's drawing and fonts serve the overlay too; without a GUI the drev keeps its own.
  if (!mGui || !mGui->GetDrawing()) {
    mOwnDrawing = std::make_unique<GuiDrawing>(mDevice.get());
    mOwnDrawing->SetScreenSize(GetScreenWidth(), GetScreenHeight());
    mOwnDrawing->AddFont(GuiDrawing::kDefaultFontTexture, GuiDrawing::kDefaultFontWidths);
  }
  BitmapFont::CreateDeviceObjects();
  mScene->Init();
  // The particle stages and the test beams of the scene.
  plat::GfxDevice& device = *mDevice;
  // The hooks keep a plain reference to the device, so the scene must not run its stages once
  // Shutdown has destroyed it.
  SceneStageHooks hooks;
  hooks.beginPointSprites = [&device] { ParticleSystem::BeginPoints(device); };
  hooks.beginQuads = [&device] { ParticleSystem::BeginQuads(device); };
  hooks.prepareEffectQuad = [] { Effect::PrepareQuad(); };
  // Points and quads are begun by different calls and need the matching end, so the scene says
  // which of the two it is closing.
  hooks.endStage = [&device](bool afterQuads) {
    if (afterQuads)
      ParticleSystem::EndQuads(device);
    else
      ParticleSystem::EndPoints(device);
  };
  mScene->SetStageHooks(std::move(hooks));
  mScene->SetTerrainTextureGenerator([](const std::string& settingsFile) {
    TerraTex generator;
    // The map is generated only if the settings loaded, and the answer is true only if both steps
    // succeeded.
    return generator.LoadSettings(settingsFile) && generator.GenerateMap();
  });
  // Beams asked for through the scene land in mBeams, the list that DrawBeamsAndLines draws and
  // Shutdown empties.
  mScene->SetBeamMaker([this](const BeamRequest& b) {
    Beam::Create(*mBeams, b.owner, b.lifetime, b.start.x, b.start.y, b.start.z, b.end.x, b.end.y, b.end.z, b.width,
                 b.amplitude, b.segments, b.frequency, b.kind);
  });
}

// Entry i holds standard declaration i, which gives the numbers passed to SetVertexFormat their
// meaning. Besides start-up this runs after each reset, because OnLostDevice drops the
// declarations.
void GraphicsDrev::CreateVertexFormats() {
  mVertexFormats.clear();
  mVertexFormats.resize(kVertexFormats);
  for (int i = 0; i < kVertexFormats; ++i)
    mVertexFormats[size_t(i)] = mDevice->CreateVertexDeclaration(plat::StandardDeclElements(i));
}

void GraphicsDrev::Shutdown() {
  // A second call returns here, as does a call before Init has got as far as setting the flag.
  if (!mStarted) return;
  mStarted = false;
  if (mGui) mGui->Shutdown();
  // Taken off the list before anything is destroyed, so that no later loss or reset can reach a
  // dead object.
  DeviceObjects.Remove(mTextureObjects.get());
  DeviceObjects.Remove(&mShaders);
  DeviceObjects.Remove(mPostProcessor.get());
  DeviceObjects.Remove(mOverlayObjects.get());
  DeviceObjects.Remove(mEffectObjects.get());
  mEffectObjects.reset();
  ParticlePool::ReleaseBuffer();
  mBeams->DeleteAll();
  mWater->Release();
  mSkyDome->Release();
  mTextureObjects.reset();
  mOverlayObjects.reset();
  if (mPostProcessor) mPostProcessor->Release();
  BitmapFont::ReleaseDeviceObjects();
  mOwnDrawing.reset();
  Sprite::ReleaseBuffer();
  QuadRenderable::ReleaseBuffers();
  mPostProcessor.reset();
  mRenderQueue.reset();
  // A mesh holds its skeleton and materials hold textures: holders go first, textures last.
  mMeshes.ReleaseAll();
  mSkeletons.ReleaseAll();
  mAnimations.ReleaseAll();
  mMaterials.ReleaseAll();
  mPaths.ReleaseAll();
  mDistanceMaps.ReleaseAll();
  // The scene's console backdrop can hold a texture as well, so it lets go before the texture
  // store is emptied.
  mScene->ReleaseConsoleBack();
  mTextures.ReleaseAll();
  mShaders.Release();
  // Unbinds the current declaration before the list that owns it is cleared.
  if (mDevice) mDevice->SetVertexDeclaration(nullptr);
  mVertexFormats.clear();
  mDebugLines.clear();
  mSavedRenderTarget = nullptr;
  // Goes last, since the releases above may still need the device.
  mDevice.reset();
}

// --- the frame ---

float GraphicsDrev::GetGameSeconds() const { return mGameClock ? float(mGameClock->GameSeconds()) : 0.0f; }

void GraphicsDrev::Update() {
  if (!mDevice) return;
  // While this flag is set a turn draws the loading screen and nothing of the scene, until
  // DoneLoading clears it.
  if (Toggles.LoadingScreen) {
    RenderLoading();
    return;
  }
  // Zero while paused or without a clock, so whatever moves by this step stands still although the
  // frame is still drawn.
  Stats.FrameTime = (!mGameClock || mGameClock->IsPaused()) ? 0.0f : float(mGameClock->DeltaSeconds());
  // Cleared each turn because the drawing adds to these counts. RenderFrame also reads the shadow
  // count to decide whether to darken the screen.
  Stats.TriangleCount = Stats.ParticleCount = Stats.ShadowTriangleCount = 0;
  if (DeviceLost) {
    // Keeps the loop from spinning while the device cannot be reset yet. Nothing is drawn in this
    // turn even if the reset succeeds; drawing resumes with the next one.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    TryReset();
    return;
  }
  mProfile.BeginFrame();
  BeginProfileSection("Setup");
  if (mActiveCamera) {
    // The size is passed on each turn, before the matrices are fetched, so that the projection
    // follows a change of resolution.
    mActiveCamera->SetAspectRatio(float(mParams.backBufferWidth), float(mParams.backBufferHeight));
    mActiveCamera->Update();
    mDevice->SetTransform(plat::TransformState::View, ToDeviceMatrix(mActiveCamera->GetView()));
    mDevice->SetTransform(plat::TransformState::Projection, ToDeviceMatrix(mActiveCamera->GetProjection()));
  }
  if (mGui) mGui->Update();
  // Emptied before the scene fills it again; without a camera nothing is added and it stays empty.
  mRenderQueue->Clear();
  if (mActiveCamera) {
    // Visibility is marked first, so that the two updates below, which are handed the queue, can
    // go by this turn's view and not the last one's.
    if (QTree* tree = QTree::Instance()) tree->MarkVisible(mActiveCamera->GetPlanes());
    if (mSceneUpdate) mSceneUpdate(Stats.FrameTime, *mRenderQueue);
    mScene->Update(Stats.FrameTime, *mRenderQueue);
  }
  mSun->Update(Stats.FrameTime);
  SetShaderGlobals();
  EndProfileSection("Setup");
  RenderFrame();
}

void GraphicsDrev::AddToScene(Model* model) { mScene->AddModel(model, model); }
void GraphicsDrev::RemoveFromScene(Model* model) { mScene->RemoveModel(model, model); }
void GraphicsDrev::AddToScene(SkinModel* model) { mScene->AddSkinModel(model, model); }
void GraphicsDrev::RemoveFromScene(SkinModel* model) { mScene->RemoveSkinModel(model, model); }

// Draws the bounds of the scene's renderables with one technique and one vertex format, set once
// before the loop.
void GraphicsDrev::DrawBounds() {
  ShaderMethod* trans = mShaders.GetMethod("Trans");
  if (!trans || mScene->Renderables().empty()) return;
  trans->SetTechnique(0);
  trans->Begin();
  // Get takes a hold on the texture that the Release at the end gives back. A missing texture is
  // allowed for: nothing is bound then.
  Texture* white = mTextures.Get("Textures/White.bmp");
  trans->SetTexture(ShaderMethod::DIFFUSE_MAP, white ? white->GetD3DTexture() : nullptr);
  SetVertexFormat(int(Mesh::kStaticDecl));
  for (Renderable* r : mScene->Renderables()) r->DrawBounds(*mDevice, *trans);
  trans->End();
  if (white) white->Release();
}

// Reads the matrices back from the device, so the camera's transforms must have been set there
// first. Without a camera these are whatever was set last, which is identity once DrawOverlay has
// run.
void GraphicsDrev::SetShaderGlobals() {
  View = FromDeviceMatrix(mDevice->GetTransform(plat::TransformState::View));
  Projection = FromDeviceMatrix(mDevice->GetTransform(plat::TransformState::Projection));
  // Points are row vectors here, so the view stands on the left and is applied first;
  // WorldToScreen multiplies in the same way.
  ViewProjection = View * Projection;
  ShaderMethod* basic = mShaders.GetMethod("Basic");
  if (!basic) return;
  mSun->SetShaderConstants(*basic, View);
  basic->SetMatrix("View", View);
  basic->SetMatrix("Projection", Projection);
  basic->SetMatrix("ViewProjection", ViewProjection);
  basic->SetFloat("Time", GetGameSeconds());
  if (mActiveCamera) {
    basic->SetMatrix("ViewInverse", mActiveCamera->GetInverseView());
    Vector3 e = mActiveCamera->GetPosition();
    const float eye[4] = {e.x, e.y, e.z, 1.0f};
    basic->SetFloatArray("WorldEyePosition", eye, 4);
  }
}

void GraphicsDrev::RenderFrame() {
  // The order below matters. Shadows need the depth left by the opaque scene, blended things need
  // all that lies behind them, and the GUI and the overlay come after Compose so that they lie on
  // top of the composed picture. Without a camera, only the background, the sky, the GUI and the
  // overlay are drawn.
  bool camera = mActiveCamera != nullptr;
  BeginProfileSection("Background");
  mPostProcessor->BeginFrame();
  mDevice->BeginScene();
  // The stencil starts at 128, midway in an eight-bit range, which leaves shadow volumes room to
  // count both up and down.
  mDevice->Clear(kClearAll, kClearColor, 1.0f, 128);
  ApplyFillMode();
  EndProfileSection("Background");
  if (camera && Toggles.ShowTerrain && GetTerrain()) {
    BeginProfileSection("Terrain");
    GetTerrain()->Render(*mDevice, mActiveCamera, Stats.FrameTime);
    Stats.TriangleCount += GetTerrain()->TrianglesDrawn();
    EndProfileSection("Terrain");
  }
  if (camera && Toggles.ShowObjects) {
    BeginProfileSection("Objects");
    mRenderQueue->DrawStage(Stats.FrameTime, 0);
    EndProfileSection("Objects");
  }
  // Behind the opaque scene and before anything blended over it.
  BeginProfileSection("Sky");
  mSkyDome->Draw(*mDevice, *mSun);
  EndProfileSection("Sky");
  if (camera && Toggles.Shadows) {
    BeginProfileSection("Shadows");
    mRenderQueue->DrawShadows();
    // The full-screen darkening keeps to pixels whose stencil a shadow volume moved off 128:
    // with no volume drawn this frame it would touch none, so it is not drawn.
    if (Stats.ShadowTriangleCount > 0) mPostProcessor->RenderShadow();
    EndProfileSection("Shadows");
  }
  if (camera && Toggles.ShowObjects) {
    BeginProfileSection("Stage 1 Objects");
    // Set again in case the sky or the shadows left another fill mode behind.
    ApplyFillMode();
    mRenderQueue->DrawStage(Stats.FrameTime, 1);
    EndProfileSection("Stage 1 Objects");
  }
  if (camera) {
    BeginProfileSection("HUD Objects");
    if (Toggles.ShowBounds) DrawBounds();
    if (Toggles.ShowHudDisplays) DrawHudDisplays();
    EndProfileSection("HUD Objects");
  }
  if (camera && Toggles.ShowEffects) {
    BeginProfileSection("Effects");
    mScene->DrawEffects(Stats.FrameTime);
    EndProfileSection("Effects");
  }
  if (camera && Toggles.ShowParticles) {
    BeginProfileSection("Particles");
    mScene->DrawParticles();
    EndProfileSection("Particles");
  }
  if (camera) DrawBeamsAndLines();
  mPostProcessor->Compose();
  BeginProfileSection("Gui");
  if (mGui) mGui->Draw();
  EndProfileSection("Gui");
  DrawOverlay();
  mDevice->EndScene();
  // A loss is noticed when presenting. The flag sends the next Update to TryReset, and the game
  // clock is paused so that game time does not run on unseen.
  if (mDevice->Present() == plat::GfxResult::DeviceLost) {
    DeviceLost = true;
    if (mGameClock) mGameClock->SetPaused(true);
  }
}

void GraphicsDrev::BeginProfileSection(const std::string& name) {
  // There is a single start time, so sections must not be nested: an inner Begin would overwrite
  // the outer one's start.
  mSectionStart = plat::QueryCounter();
  if (mDevice) mDevice->BeginEvent(name);
}

void GraphicsDrev::EndProfileSection(const std::string& name) {
  // Ticks divided by ticks per second: 20000 ticks at 10000000 per second are 0.002 seconds.
  double seconds = double(plat::QueryCounter() - mSectionStart) / double(plat::QueryFrequency());
  mProfile.AddSection(name, float(seconds));
  if (mDevice) mDevice->EndEvent();
}

// Each line takes two neighbouring entries, and the drawing loop relies on that pairing. The limit
// on the number of lines is kept by AddLine and not here.
void GraphicsDrev::AddDebugLine(const Vector3& start, const Vector3& end) {
  mDebugLines.push_back(start);
  mDebugLines.push_back(end);
}

bool GraphicsDrev::AddLine(const Vector3& start, const Vector3& end) {
  // Nothing removes these lines, so a script adding one a turn would grow the frame without end.
  if (mDebugLines.size() / 2 >= kMaxDebugLines) {
    Console::Instance().Log("AddLine: " + std::to_string(kMaxDebugLines) + " lines are drawn already", LOG_ERROR);
    return false;
  }
  AddDebugLine(start, end);
  return true;
}

void GraphicsDrev::DrawBeamsAndLines() {
  // Beams get the real clock's step, so pausing the game does not stop them.
  DrawBeams(*mBeams, mRealTime ? float(mRealTime->DeltaSeconds()) : 0.0f);
  if (mDebugLines.size() < 2) return;
  mDevice->SetFVF(plat::FVF_XYZ | plat::FVF_DIFFUSE);
  const uint32_t color = plat::PackARGB(255, 50, 50, 255);
  // Steps from pair to pair: four points give lines at i = 0 and i = 2. Testing i + 1 keeps a last
  // point without a partner from being read as a line.
  for (size_t i = 0; i + 1 < mDebugLines.size(); i += 2) {
    const Vector3& a = mDebugLines[i];
    const Vector3& b = mDebugLines[i + 1];
    LineVertex v[2] = {{a.x, a.y, a.z, color}, {b.x, b.y, b.z, color}};
    mDevice->DrawPrimitiveUP(plat::PrimitiveType::LineStrip, 1, v, sizeof(LineVertex));
  }
}

void GraphicsDrev::DrawHudDisplays() {
  // Nothing is drawn between Begin and End; the block only sets up state for the displays below,
  // with vertex format 6 left bound for them.
  if (ShaderMethod* quad = mShaders.GetMethod("Quad")) {
    quad->SetTechnique("TechniqueHUD");
    quad->Begin();
    quad->SetWorld(Matrix4{});
    quad->CommitChanges();
    SetVertexFormat(6);
    quad->End();
  }
  for (HudDisplay* display : HudDisplayList::Entries()) display->Draw(*mDevice);
}

// Slides the console between kConsoleHidden and 0 at a speed tied to the screen height, so the
// pace looks alike at each resolution. On a 600-pixel screen a step of 0.1 seconds moves it 600 *
// 0.1 * 7 / 12 = 35 pixels. Both ends are clamped, so a long frame cannot overshoot.
void GraphicsDrev::UpdateConsolePosition(float realSeconds) {
  float height = float(mParams.backBufferHeight);
  if (Toggles.LoadingScreen) {
    // With this value the backdrop offset worked out in DrawOverlay comes to 0, so the backdrop
    // covers the whole screen while loading.
    mConsolePosition = height - kConsoleHeight;
  } else if (Console::Instance().Visible()) {
    if (mConsolePosition >= 0) {
      mConsolePosition = 0;
    } else {
      mConsolePosition += height * realSeconds * kConsoleSpeed;
      if (mConsolePosition > 0) mConsolePosition = 0;
    }
  } else {
    if (mConsolePosition <= kConsoleHidden) {
      mConsolePosition = kConsoleHidden;
    } else {
      mConsolePosition -= height * realSeconds * kConsoleSpeed;
      if (mConsolePosition < kConsoleHidden) mConsolePosition = kConsoleHidden;
    }
  }
}

void GraphicsDrev::DrawOverlay() {
  // The overlay is placed in screen coordinates, so the camera's matrices are replaced. They are
  // not put back here: Update sets them again, and GetPickRay has to do so for itself.
  mDevice->SetTransform(plat::TransformState::Projection, plat::Mat4::Identity());
  mDevice->SetTransform(plat::TransformState::View, plat::Mat4::Identity());
  // Uses the real clock, so the console still slides while the game is paused.
  UpdateConsolePosition(mRealTime ? float(mRealTime->DeltaSeconds()) : 0.0f);
  GuiDrawing* drawing = GetGuiDrawing();
  if (!drawing) return;
  GuiDrawing& gui = *drawing;
  gui.BeginDraw();
  gui.SetFont(0);
  // The console's text colour also tints its backdrop.
  gui.SetColor(mScene->ConsoleTextColor);
  Console& console = Console::Instance();
  const float p = mConsolePosition;
  const int height = GetScreenHeight();
  int linesDrawn = 0;
  if (p > kConsoleHidden) {
    // The backdrop is held only while it is drawn, so the manager can let it go between frames.
    Texture* backdrop = nullptr;
    // A backdrop set by "ConsoleBack" takes the place of the one the settings name.
    const bool chosen = mScene->ConsoleBackground.GetTexture() != nullptr;
    if (!chosen && !mConsoleBackground.empty())
      backdrop = mTextures.Get(mConsoleBackground, [](const std::string& path) { return Texture::Create(path); });
    if (chosen)
      gui.BindTexture(mScene->ConsoleBackground);
    else
      gui.BindTexture(backdrop);
    // Shifts a screen-high quad so that its lower edge lies kConsoleHeight below p. On a 600-pixel
    // screen with p at 0, the offset is kConsoleHeight - 600.
    gui.DrawFullScreenQuad(int(p - float(height) + kConsoleHeight));
    gui.BindNoTexture();
    if (backdrop) backdrop->Release();
    gui.BeginText();
    // Oldest first, ending as many lines back from the newest as the console is scrolled.
    for (const ConsoleLine& line : console.DisplayLines(Console::kShownLines)) {
      gui.DrawTextAt(10, int(p) + 12 * linesDrawn, line.message);
      ++linesDrawn;
    }
    gui.EndText();
  }
  if (Toggles.ShowFPS) DrawStatistics();
  if (console.InputActive()) {
    // The prompt goes right below the last line drawn: at p = 0 with ten lines it stands at 120.
    // Input can also be active with the console hidden, and then it is placed from the top edge of
    // the screen.
    const int y = console.Visible() ? int(p) + 12 * linesDrawn : 12 * linesDrawn;
    gui.BeginText();
    gui.DrawTextAt(10, y, ">");
    gui.DrawTextAt(15, y, console.GetInputLine());
    const int ms = mRealTime ? mRealTime->MillisecondsSinceStart() : 0;
    // The cursor shows in every second half second: at 700 ms the quotient is 1 and it is drawn,
    // at 1200 ms it is 2 and it is not. Its place allows eight pixels for each character before
    // it, so cursor 5 stands at x = 52.
    if ((ms / 500) % 2 == 1) gui.DrawTextAt(8 * console.Cursor() + 12, y, "|");
    gui.EndText();
  }
  if (Toggles.ShowFPS) {
    gui.BeginText();
    int y = 0;
    for (const auto& [key, value] : console.DebugValues()) {
      gui.DrawTextAt(600, y, key + ": " + value);
      y += 12;
    }
    gui.EndText();
  }
  gui.EndDraw();
}

void GraphicsDrev::DrawStatistics() {
  // The pointer is not tested, because DrawOverlay calls this only after it has found a drawing,
  // between its BeginDraw and EndDraw.
  GuiDrawing& gui = *GetGuiDrawing();
  gui.BeginText();
  if (CoreEngine* engine = CoreEngine::Instance()) {
    // RunTime counts milliseconds: 125000 gives 125 seconds, shown as 02:05. Minutes do not roll
    // over into hours, so 3700 seconds show as 61:40.
    const int seconds = engine->RunTime / 1000;
    char clock[32];
    std::snprintf(clock, sizeof clock, "%02d:%02d", seconds / 60, seconds % 60);
    gui.DrawTextAt(400, 72, "Compositions: " + std::to_string(engine->LiveCogs) + " ");
    gui.DrawTextAt(400, 84, std::string("Run Time: ") + clock);
    // Adding a half before the floor rounds to the nearest whole number, so 59.6 shows as 60.
    gui.DrawTextAt(400, 96, "Frame Rate: " + std::to_string(int(std::floor(engine->FrameRate + 0.5f))) + " ");
    gui.DrawTextAt(400, 108, "Particles: " + std::to_string(Stats.ParticleCount));
    // The graphics part of the whole frame: 0.004 of 0.016 seconds shows as 25 percent. The test
    // avoids dividing by zero before a frame has been timed.
    const float share = engine->FrameSeconds > 0 ? engine->GraphicsTime / engine->FrameSeconds : 0.0f;
    gui.DrawTextAt(400, 120, "Graphics Time: " + std::to_string(int(std::floor(share * 100))) + "% ");
  } else {
    gui.DrawTextAt(400, 108, "Particles: " + std::to_string(Stats.ParticleCount));
  }
  const float total = mProfile.Total();
  for (int k = 0; k < ProfileTable::kSlots; ++k) {
    const ProfileTable::Slot& slot = mProfile.GetSlot(k);
    // Each slot's share is rounded down, so the percentages shown can add up to less than 100.
    const int percent = total > 0 ? int(std::floor(slot.average / total * 100)) : 0;
    gui.DrawTextAt(400, 132 + 12 * k, slot.name + " " + std::to_string(percent));
  }
  if (Terrain* terrain = GetTerrain())
    for (int row = 0; row < terrain->PatchCount(); ++row) gui.DrawTextAt(200, 72 + 12 * row, terrain->LevelMapRow(row));
  gui.EndText();
}

void GraphicsDrev::RenderLoading() {
  // Draws and presents a whole frame by itself, so it can be called in the middle of a long load.
  // The flag it sets makes Update come back here until DoneLoading is called.
  if (!mDevice) return;
  Console::Instance().SetVisible(true);
  Toggles.LoadingScreen = true;
  mConsolePosition = float(mParams.backBufferHeight);
  mDevice->Clear(kClearAll, kClearColor, 1.0f, 128);
  mDevice->BeginScene();
  DrawOverlay();
  mDevice->EndScene();
  mDevice->Present();
}

void GraphicsDrev::DoneLoading() {
  Toggles.LoadingScreen = false;
  Console::Instance().SetVisible(false);
  double seconds = 0;
  if (mRealTime) {
    // Updating the clock makes its step the time since its previous update, and that step is
    // reported as the loading time.
    mRealTime->Update();
    seconds = mRealTime->DeltaSeconds();
  }
  std::ostringstream text;
  text << "Loading Time: " << float(seconds) << " secs";
  Console::Instance().Log(text.str(), LOG_INIT);
  // Updated once more, so that the next frame does not receive the whole load as its time step.
  if (mRealTime) mRealTime->Update();
}

// --- device services ---

void GraphicsDrev::SetVertexFormat(int index) {
  // An index outside the list leaves the current declaration bound, which also covers calls made
  // before the list is filled.
  if (!mDevice || index < 0 || size_t(index) >= mVertexFormats.size()) return;
  mDevice->SetVertexDeclaration(mVertexFormats[size_t(index)].get());
}

// The outgoing camera loses its flag before the new one gets it, so this function leaves at most
// one camera flagged. Null is allowed and turns off the camera stages of the frame. The pointer is
// not owned: a camera that goes away while active has to be replaced here first.
void GraphicsDrev::SetActiveCamera(Camera* camera) {
  if (mActiveCamera && mActiveCamera != camera) mActiveCamera->SetActiveFlag(false);
  mActiveCamera = camera;
  if (camera) camera->SetActiveFlag(true);
}

void GraphicsDrev::ApplyFillMode() {
  if (mDevice)
    mDevice->SetRenderState(plat::RenderState::FillMode, Toggles.Wireframe ? plat::FILL_WIREFRAME : plat::FILL_SOLID);
}

bool GraphicsDrev::SetRenderTarget(plat::Surface* surface) {
  if (!mDevice) return false;
  // Only one target is remembered. A second call before RestoreRenderTarget would overwrite it
  // with the first call's surface, so the two must be used in pairs and not nested.
  mSavedRenderTarget = mDevice->GetRenderTarget(0);
  bool ok = mDevice->SetRenderTarget(0, surface);
  DREV_ASSERT_AS(ok, "SUCCEEDED(hr)", "Failed to Set Render Target Level");
  return ok;
}

void GraphicsDrev::RestoreRenderTarget() {
  // Without a remembered target nothing is bound, so a call after a device loss, which clears it,
  // has no effect.
  if (mDevice && mSavedRenderTarget) mDevice->SetRenderTarget(0, mSavedRenderTarget);
  mSavedRenderTarget = nullptr;
}

bool GraphicsDrev::GetPickRay(int x, int y, Ray& ray) {
  if (!mActiveCamera || !mDevice) return false;
  // The camera's matrices are set on the device again because DrawOverlay leaves identity there,
  // and the ray is worked out from what is read back.
  mActiveCamera->Update();
  mDevice->SetTransform(plat::TransformState::View, ToDeviceMatrix(mActiveCamera->GetView()));
  mDevice->SetTransform(plat::TransformState::Projection, ToDeviceMatrix(mActiveCamera->GetProjection()));
  Matrix4 P = FromDeviceMatrix(mDevice->GetTransform(plat::TransformState::Projection));
  Matrix4 V = FromDeviceMatrix(mDevice->GetTransform(plat::TransformState::View));
  Matrix4 M;
  // The view must be invertible and both projection scales nonzero, since they are divided by
  // below. On failure the ray is left untouched.
  if (!V.Inverse(M) || P.m[0][0] == 0 || P.m[1][1] == 0) return false;
  float w = float(mParams.backBufferWidth), h = float(mParams.backBufferHeight);
  // Maps the pixel to the range -1 to 1 and then undoes the projection's scale: x = 600 on an
  // 800-pixel width gives 0.5 before the division. The y value changes sign because pixel rows
  // count downwards.
  float vx = (2.0f * float(x) / w - 1.0f) / P.m[0][0];
  float vy = -(2.0f * float(y) / h - 1.0f) / P.m[1][1];
  // Row 3 of the inverted view is the camera's position. The direction is (vx, vy, 1) turned into
  // the world by the upper three rows; it is not normalised, so distances along the ray are not in
  // world units.
  ray.origin = Vector3{M.m[3][0], M.m[3][1], M.m[3][2]};
  ray.direction = Vector3{vx * M.m[0][0] + vy * M.m[1][0] + M.m[2][0], vx * M.m[0][1] + vy * M.m[1][1] + M.m[2][1],
                          vx * M.m[0][2] + vy * M.m[1][2] + M.m[2][2]};
  return true;
}

bool GraphicsDrev::ScreenCapture() {
  if (!mDevice) return false;
  plat::Surface* target = mDevice->GetRenderTarget(0);
  if (!target) return false;
  // The counter stays on a number once it is written, so the next capture first tries it again
  // and then moves past it.
  for (; mScreenCapCounter <= kLastScreenshot; ++mScreenCapCounter) {
    std::string name = "screenshot" + std::to_string(mScreenCapCounter) + ".png";
    // A file that already exists is passed over, not overwritten.
    if (Exists(name)) continue;
    if (mDevice->SaveSurfaceToFile(name, plat::ImageFileFormat::Png, target)) return true;
    Console::Instance().Log("Screen Capture Failed: " + name, LOG_ERROR);
    return false;
  }
  // Reached only when the numbers up to kLastScreenshot are used up.
  return false;
}

// Uses the matrix stored by the last SetShaderGlobals, so the answer belongs to the view of the
// latest drawn turn and not to a camera moved since.
Vector3 GraphicsDrev::WorldToScreen(const Vector3& p) const {
  const auto& m = ViewProjection.m;
  const float x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
  const float y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
  const float z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
  float w = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
  // Avoids dividing by zero for a point that lies exactly in the camera's plane.
  if (w == 0.0f) w = 1.0f;
  // After the division x and y run from -1 to 1 across the screen, with y pointing up. On 800 by
  // 600, 0.5 in both gives x = 600 and y = 150.
  return {(x / w + 1.0f) * 0.5f * float(GetScreenWidth()), (1.0f - y / w) * 0.5f * float(GetScreenHeight()), z / w};
}

// The scene stores a more general type, so the cast gives null both when there is no terrain and
// when it is of another kind. Callers have to test the result.
Terrain* GraphicsDrev::GetTerrain() const { return dynamic_cast<Terrain*>(mScene->GetTerrain()); }

void GraphicsDrev::SetTerrain(Terrain* terrain) { mScene->SetTerrain(terrain); }

Cog* GraphicsDrev::ScreenPick() {
  if (!mActiveCamera) return nullptr;
  int x = GetScreenWidth() / 2, y = GetScreenHeight() / 2;
  if (mGui && mGui->ShowsMouse()) {
    x = int(mGui->GetMouseX());
    y = int(mGui->GetMouseY());
  }
  Ray ray;
  GetPickRay(x, y, ray);
  return nullptr;
}

plat::BaseTexture* GraphicsDrev::GetSkyCube() const {
  SkyDome* sky = SkyDome::Current();
  return sky ? sky->GetCubeTexture() : nullptr;
}

Vector3 GraphicsDrev::GetTerrainHeight(const Vector3& p) const {
  HeightMap* map = HeightMap::Active;
  if (!map) return {};
  const float h = map->SampleHeight(p.x, p.z);
  // A height that is infinite or not a number would spread through whatever a caller computes from
  // it, so it is replaced by 0 and logged.
  if (!std::isfinite(h)) {
    Console::Instance().Log("GetTerrainHeight: the ground is not a number there; 0 answered", LOG_ERROR);
    return {p.x, 0.0f, p.z};
  }
  return {p.x, h, p.z};
}

Vector3 GraphicsDrev::GetTerrainIntersection() {
  Vector3 hit;
  Ray ray;
  const int x = mGui ? int(mGui->GetMouseX()) : 0, y = mGui ? int(mGui->GetMouseY()) : 0;
  // The ray is met with the level plane at height 0, and only then is the ground's height looked
  // up at that x and z. If there is no ray or it misses the plane, the last good point is
  // returned, so callers do not see a jump.
  if (!GetPickRay(x, y, ray) || !IntersectRayPlane(ray, Plane{0, 1, 0, 0}, &hit)) return mLastIntersection;
  if (HeightMap* map = HeightMap::Active) hit.y = map->SampleHeight(hit.x, hit.z);
  mLastIntersection = hit;
  return hit;
}

bool GraphicsDrev::SaveInfo(const std::string& file) {
  Terrain* terrain = GetTerrain();
  if (!terrain) return false;
  // Console and script text names the file: only a plain name, written in the data folder.
  const bool plain = !file.empty() && file.find_first_of("/\\:") == std::string::npos && file != "." && file != "..";
  if (!plain) {
    Console::Instance().Log("SaveInfo: " + file + " is not a plain file name", LOG_ERROR);
    return false;
  }
  return terrain->SaveInfoMap(file);
}

void GraphicsDrev::Deform() {
  // Needs both the pressed button and a GUI, because the mouse position comes from the GUI.
  if (!LeftButtonPressed() || !mGui) return;
  Ray ray;
  if (!GetPickRay(int(mGui->GetMouseX()), int(mGui->GetMouseY()), ray)) return;
  HeightMap* map = HeightMap::Active;
  Vector3 hit;
  // Here the ray is met with the height map itself and not with a level plane as in
  // GetTerrainIntersection, so the change is centred on the ground that was hit.
  if (map && map->IntersectRay(ray.origin, ray.direction, hit))
    map->DeformTerrain(0, hit.x, hit.y, hit.z, 5.0f, 5.0f, 20.0f);
}

void GraphicsDrev::CycleAnimations(Cog* cog) {
  GraphicsDrev* g = Instance();
  // The drev is needed only for the state of the mouse button; the animations belong to the cog.
  if (!cog || !g || !g->LeftButtonPressed()) return;
  // The cast is not checked at run time: it relies on the component under this id being a
  // SkinModel. A cog with both kinds of model has both advanced.
  if (auto* skin = static_cast<SkinModel*>(cog->GetComponent(COMP_SKINMODEL))) skin->CycleAnimation();
  if (auto* model = static_cast<Model*>(cog->GetComponent(COMP_MODEL))) model->CycleAnimation();
}

// Maps the pointer to -1 at the left edge and 1 at the right: 600 on a width of 800 gives 0.5. The
// answer is also 0 without a GUI or before it has a width, so 0 does not have to mean the centre.
float GraphicsDrev::GetMouseX() const {
  if (!mGui || mGui->GetScreenWidth() <= 0) return 0.0f;
  return 2.0f * mGui->GetMouseX() / float(mGui->GetScreenWidth()) - 1.0f;
}

// The sign is turned so that up is positive, and the range is narrowed to 0.75 either way: on a
// height of 600, row 0 gives 0.75 and row 600 gives -0.75.
float GraphicsDrev::GetMouseY() const {
  if (!mGui || mGui->GetScreenHeight() <= 0) return 0.0f;
  return -(2.0f * mGui->GetMouseY() / float(mGui->GetScreenHeight()) - 1.0f) * 0.75f;
}

// --- device loss and settings ---

void GraphicsDrev::OnLostDevice() {
  Console::Instance().Log("Graphics Device Lost", LOG_ENGINE);
  if (!mDevice) return;
  // The declaration and the stream are unbound before their owners let them go.
  mDevice->SetVertexDeclaration(nullptr);
  mDevice->SetStreamSource(nullptr, 0, 0);
  mVertexFormats.clear();
  // The list gets its full length back with null entries, so SetVertexFormat still accepts its
  // numbers but binds nothing until OnResetDevice fills the list again.
  mVertexFormats.resize(size_t(kVertexFormats));
  DeviceObjects.LostAll();
  // The remembered surface belongs to the time before the loss and must not be bound after the
  // reset.
  mSavedRenderTarget = nullptr;
}

void GraphicsDrev::OnResetDevice() {
  Console::Instance().Log("Graphics Device Reset", LOG_ENGINE);
  if (!mDevice) return;
  CreateVertexFormats();
  DeviceObjects.ResetAll();
  // A reset may have changed the size, so the GUI, the drev's own drawing and the listener are all
  // told anew.
  if (mGui) mGui->SetScreenSize(GetScreenWidth(), GetScreenHeight());
  if (mOwnDrawing) mOwnDrawing->SetScreenSize(GetScreenWidth(), GetScreenHeight());
  TellScreenSize();
}

plat::GfxResult GraphicsDrev::GuardedReset() {
  plat::GfxResult r = mDevice->Reset(mParams);
  ReportInvalidReset(r, __LINE__);
  return r;
}

// Callers change mParams first and then call this. With a rollBack, a failed reset is logged, the
// old parameters return and the device is reset with those, yet the answer is still false because
// the wanted change did not happen. Without one, mParams keeps the new values whatever the result.
bool GraphicsDrev::ResetDevice(const RollBack* rollBack) {
  OnLostDevice();
  bool ok;
  if (!rollBack) {
    ok = GuardedReset() == plat::GfxResult::Ok;
  } else {
    // A size of 0 is refused before it reaches the device. SetResolution(-5, 600) turns the width
    // into 0 and so goes straight to the roll-back.
    ok = mParams.backBufferWidth > 0 && mParams.backBufferHeight > 0 && mDevice->Reset(mParams) == plat::GfxResult::Ok;
    if (!ok) {
      Console::Instance().Log(rollBack->log, rollBack->logType);
      mParams = rollBack->params;
      bool restored = mDevice->Reset(mParams) == plat::GfxResult::Ok;
      DREV_ASSERT_AS(restored, "SUCCEEDED(hr)", rollBack->failure);
    }
  }
  OnResetDevice();
  return ok;
}

void GraphicsDrev::TryReset() {
  // DeviceNotReset is the state in which a lost device can be reset. In other states this returns
  // and Update tries again next turn.
  if (!mDevice || mDevice->TestCooperativeLevel() != plat::GfxResult::DeviceNotReset) return;
  ResetDevice(nullptr);
  DeviceLost = false;
}

void GraphicsDrev::ToggleFullscreen() {
  if (!mDevice) return;
  mParams.windowed = !mParams.windowed;
  ResetDevice(nullptr);
}

void GraphicsDrev::SetResolution(int width, int height) {
  if (!mDevice) return;
  plat::PresentParams old = mParams;
  // A negative number would become a huge one as unsigned, so it is turned into 0, which
  // ResetDevice refuses.
  mParams.backBufferWidth = unsigned(width > 0 ? width : 0);
  mParams.backBufferHeight = unsigned(height > 0 ? height : 0);
  const RollBack back{old, "Resolution Change Failed", LOG_GENERAL, "Invalid Call to reset device"};
  ResetDevice(&back);
  // Asked after the reset, so that a change that was rolled back does not leave the window at the
  // refused size.
  if (mParams.windowed)
    if (MainWindow* w = MainWindow::Instance()) w->ResizeClient(GetScreenWidth(), GetScreenHeight());
}

void GraphicsDrev::SetVSync(bool on) {
  if (!mDevice) return;
  mParams.vsync = on;
  ResetDevice(nullptr);
}

void GraphicsDrev::SetFullScreen(bool on) {
  if (!mDevice) return;
  mParams.windowed = !on;
  ResetDevice(nullptr);
  if (MainWindow* w = MainWindow::Instance()) w->SetFullscreenStyle(on);
}

void GraphicsDrev::GetSettings(rConfig& out) const {
  out.ScreenWidth = int32_t(mParams.backBufferWidth);
  out.ScreenHeight = int32_t(mParams.backBufferHeight);
  out.Fullscreen = !mParams.windowed;
  out.Vsync = mParams.vsync;
  // Only on or off is reported, not the number of samples; ApplySettings writes 2 for on.
  out.AntiAliasing = mParams.SampleCount() != 0;
  out.Shadows = Toggles.Shadows;
}

// Puts all the changes into one reset, where the separate setters would each cause their own.
void GraphicsDrev::ApplySettings(const rConfig& s) {
  if (!mDevice) return;
  plat::PresentParams old = mParams;
  mParams.backBufferWidth = unsigned(s.ScreenWidth > 0 ? s.ScreenWidth : 0);
  mParams.backBufferHeight = unsigned(s.ScreenHeight > 0 ? s.ScreenHeight : 0);
  mParams.windowed = !s.Fullscreen;
  mParams.vsync = s.Vsync;
  mParams.multiSample = s.AntiAliasing ? 2 : 0;
  // Not one of the device parameters, so it stays changed even if the reset is rolled back.
  Toggles.Shadows = s.Shadows;
  const RollBack back{old, "Setting Change Failed", LOG_ERROR, "Device Failure"};
  ResetDevice(&back);
  // Comes after the reset, so the window follows the parameters that really took effect.
  StyleWindow();
}

void GraphicsDrev::TellScreenSize() {
  if (mScreenListener) mScreenListener(GetScreenWidth(), GetScreenHeight(), IsFullscreen());
}

void GraphicsDrev::StyleWindow() {
  MainWindow* w = MainWindow::Instance();
  if (!w) return;
  // The style is set before the size, because a window's frame has to be settled for its client
  // area to come out right.
  w->SetFullscreenStyle(!mParams.windowed);
  if (mParams.windowed) w->ResizeClient(GetScreenWidth(), GetScreenHeight());
}

}  // namespace DREV
