#pragma once
// The graphics module: the device made from "Graphics.xml" (with one fall-back), its vertex
// formats, the graphics asset managers, the effect library, the render queue, the
// post-processor, the active camera, and the frame rendered once per engine turn.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DREV/asset/AssetManager.h"
#include "DREV/call/rConfig.h"
#include "DREV/engine/Drev.h"
#include "DREV/math/Matrix4.h"
#include "DREV/math/Ray.h"
#include "graphics/GraphicsSettings.h"
#include "graphics/ProfileTable.h"
#include "graphics/model/AnimationSet.h"
#include "graphics/model/DistanceMap.h"
#include "graphics/model/Mesh.h"
#include "graphics/model/ModelContext.h"
#include "graphics/model/Skeleton.h"
#include "graphics/overlay/GuiDrawing.h"
#include "graphics/render/Material.h"
#include "graphics/render/PostProcessor.h"
#include "graphics/render/RenderContext.h"
#include "graphics/render/RenderQueue.h"
#include "graphics/render/ShaderControl.h"
#include "graphics/render/Texture.h"
#include "graphics/scene/PathSpline.h"
#include "graphics/scene/SceneManager.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/VertexDecl.h"

namespace DREV {

class Camera;
class Cog;
class GameClock;
class Terrain;
class BeamList;
class Model;
class SkyDome;
class Sun;
class Water;
class SkinModel;
class GraphicsGui;
class Timer;

class GraphicsDrev : public Drev, public RenderContext, public ModelContext {
 public:
  // Makes a device for the presentation parameters; null with a reason when it cannot.
  using DeviceFactory = std::function<std::unique_ptr<plat::GfxDevice>(const plat::PresentParams&, std::string*)>;
  static constexpr int kVertexFormats = 8;
  static constexpr float kConsoleHidden = -240.0f;
  static constexpr float kConsoleHeight = 230.0f;

  GraphicsDrev();
  ~GraphicsDrev() override;
  // The one instance, or null before the engine creates it and after it deletes it.
  static GraphicsDrev* Instance();
  static GraphicsDrev* Create();

  void Init() override;
  void Shutdown() override;
  void RegisterTypes() override;
  void Update() override;
  void Reset() override;
  std::string GetDescription() override;
  std::string GetName() override;

  // What the drev is connected to. The device factory defaults to OpenGL on the main window.
  void SetDeviceFactory(DeviceFactory factory) { mDeviceFactory = std::move(factory); }
  void SetClocks(GameClock* gameClock, Timer* realTime) {
    mGameClock = gameClock;
    mRealTime = realTime;
  }
  void SetGui(GraphicsGui* gui) { mGui = gui; }
  // The same, and the drev deletes it with itself.
  void AdoptGui(std::unique_ptr<GraphicsGui> gui);
  GraphicsGui* GetGui() const { return mGui; }
  // Told the back-buffer size and full-screen state after start-up and every reset.
  void SetScreenSizeListener(std::function<void(int, int, bool)> listener) { mScreenListener = std::move(listener); }
  // The scene's per-frame step (with an active camera): objects update and submit their items.
  void SetSceneUpdate(std::function<void(float, RenderQueue&)> update) { mSceneUpdate = std::move(update); }
  // Whether the left mouse button went down this turn (the input drev's state); none: never.
  void SetLeftButtonPressed(std::function<bool()> query) { mLeftButtonPressed = std::move(query); }
  bool LeftButtonPressed() const { return mLeftButtonPressed && mLeftButtonPressed(); }

  // The scene's lists: components join when they attach and leave when destroyed.
  SceneManager& GetScene() override { return *mScene; }
  void AddToScene(Model* model) override;
  void RemoveFromScene(Model* model) override;
  void AddToScene(SkinModel* model) override;
  void RemoveFromScene(SkinModel* model) override;
  void AddToScene(SceneParticles* particles, bool quads, bool points) {
    mScene->AddParticles(particles, quads, points);
  }
  void RemoveFromScene(SceneParticles* particles) { mScene->RemoveParticles(particles); }
  void AddToScene(SceneEffect* effect) { mScene->AddEffect(effect); }
  void RemoveFromScene(SceneEffect* effect) { mScene->RemoveEffect(effect); }
  // Every renderable of the scene draws its bounds with the "Trans" method.
  void DrawBounds();

  // The frame.
  void RenderLoading();
  void DoneLoading();
  void BeginProfileSection(const std::string& name);
  void EndProfileSection(const std::string& name);
  const ProfileTable& GetProfile() const { return mProfile; }
  // Device loss and settings.
  void TryReset();
  void OnLostDevice();
  void OnResetDevice();
  void ToggleFullscreen();
  void SetResolution(int width, int height);
  void SetVSync(bool on);
  void ToggleVSync() { SetVSync(!GetVSync()); }
  // Whether the device presents with vertical sync.
  bool GetVSync() const { return mParams.vsync; }
  void SetFullScreen(bool on);
  void GetSettings(rConfig& out) const;
  void ApplySettings(const rConfig& settings);

  void SetVertexFormat(int index) override;
  void SetActiveCamera(Camera* camera) override;
  Camera* GetActiveCamera() const override { return mActiveCamera; }
  int GetScreenWidth() const { return int(mParams.backBufferWidth); }
  int GetScreenHeight() const { return int(mParams.backBufferHeight); }
  bool IsFullscreen() const { return !mParams.windowed; }
  const plat::PresentParams& GetPresentParams() const { return mParams; }
  plat::GfxFormat GetTextureFormat() const { return mTextureFormat; }
  void ApplyFillMode() override;
  plat::BaseTexture* GetSkyCube() const override;
  bool SetRenderTarget(plat::Surface* surface) override;
  void RestoreRenderTarget() override;
  void SetHudDisplaysShown(bool shown) { Toggles.ShowHudDisplays = shown; }
  // Saves render target 0 as the first free "screenshot<n>.png", n from the run's counter up to
  // kLastScreenshot; false when nothing was written.
  bool ScreenCapture();
  static constexpr int kLastScreenshot = 99;
  // World-space ray through a pixel of the active camera; false without one.
  bool GetPickRay(int x, int y, Ray& ray) override;
  // The script functions: the GUI mouse across the screen, x in -1..1, y in 0.75..-0.75.
  float GetMouseX() const;
  float GetMouseY() const;
  // Game time in seconds, 0 without a game clock.
  float GetGameSeconds() const override;
  float GetConsolePosition() const { return mConsolePosition; }
  void SetConsolePosition(float p) { mConsolePosition = p; }
  // Moves the console overlay by one frame of real time.
  void UpdateConsolePosition(float realSeconds);
  void AddDebugLine(const Vector3& start, const Vector3& end);
  // The debug-line list: points taken in pairs, drawn as segments until cleared.
  void ClearDebugLines() { mDebugLines.clear(); }
  const std::vector<Vector3>& GetDebugLines() const { return mDebugLines; }
  // The "AddLine" command: a debug line from console or script text, refused (and logged) once
  // kMaxDebugLines are kept, since nothing else ever removes them.
  bool AddLine(const Vector3& start, const Vector3& end);
  static constexpr size_t kMaxDebugLines = 4096;
  size_t DebugLineCount() const { return mDebugLines.size() / 2; }
  // A world point on the screen: x and y in pixels, z the depth.
  Vector3 WorldToScreen(const Vector3& point) const;
  // The pick ray through the GUI mouse, or the screen centre while the GUI hides the mouse;
  // picks no cog.
  Cog* ScreenPick();
  // (x, the active height map's height there, z); (0, 0, 0) without a height map.
  Vector3 GetTerrainHeight(const Vector3& point) const;
  // Where the pick ray through the GUI mouse meets y = 0, seated on the height map; the last
  // answer again when the ray misses the plane or there is no camera.
  Vector3 GetTerrainIntersection();
  // Saves the terrain's information map; only a plain file name inside the data folder.
  bool SaveInfo(const std::string& file);
  // The switches of the command table that are not plain flags.
  void SetLOD(float limit) { Toggles.LODLimit = limit; }
  void SetShadows(bool on) { Toggles.Shadows = on; }
  // The mapped functions: a mound under the mouse, and the next animation of the cog's models.
  void Deform();
  static void CycleAnimations(Cog* cog);

  plat::GfxDevice* GetDevice() const override { return mDevice.get(); }
  AssetManager<Texture>& GetTextures() override { return mTextures; }
  AssetManager<Mesh>& GetMeshes() override { return mMeshes; }
  AssetManager<Skeleton>& GetSkeletons() override { return mSkeletons; }
  AssetManager<AnimationSet>& GetAnimations() override { return mAnimations; }
  AssetManager<Material>& GetMaterials() override { return mMaterials; }
  AssetManager<PathSpline>& GetPaths() { return mPaths; }
  AssetManager<DistanceMap>& GetDistanceMaps() override { return mDistanceMaps; }
  ShaderControl& GetShaderControl() override { return mShaders; }
  RenderQueue* GetRenderQueue() const { return mRenderQueue.get(); }
  PostProcessor* GetPostProcessor() const override { return mPostProcessor.get(); }
  const std::string& GetConsoleBackground() const { return mConsoleBackground; }
  // The time of day, the sky, the water object and the beams of the frame.
  Sun* GetSun() const { return mSun.get(); }
  SkyDome* GetSkyDome() const { return mSkyDome.get(); }
  Water* GetWater() const { return mWater.get(); }
  BeamList& GetBeams() { return *mBeams; }
  // The frame's shared effect parameters from the device's view and projection.
  void SetShaderGlobals() override;
  // The overlay's fonts and 2-D drawing; null before the device exists.
  GuiDrawing* GetGuiDrawing() const override;
  // Flips whether the GUI it carries is updated and drawn.
  void ToggleHud();
  // The scene's current terrain (the terrain sets itself there when it attaches).
  Terrain* GetTerrain() const;
  void SetTerrain(Terrain* terrain);

  bool PixelShader20 = false;
  bool TwoSidedStencil = false;
  bool DeviceLost = false;

 private:
  void CreateDevice(const GraphicsSettings& settings);
  void CheckCapabilities(const GraphicsSettings& settings);
  void CreateResources();
  void CreateVertexFormats();
  void RenderFrame();
  void DrawBeamsAndLines();
  // Every HUD display, after the "Quad" method's HUD technique has set its matrices.
  void DrawHudDisplays();
  void DrawOverlay();
  void DrawStatistics();
  // A reset whose refusal as an invalid call goes to the assertion report.
  plat::GfxResult GuardedReset();
  // What a refused reset returns to: the parameters, the log line and its type, and the
  // assertion text when even they are refused.
  struct RollBack {
    plat::PresentParams params;
    const char* log;
    int logType;
    const char* failure;
  };
  // The one reset path: the device objects are told of the loss, the device is reset to
  // mParams and they are made again. Without a roll-back a refusal goes to the assertion
  // report; with one, a refused reset (or a zero size) returns to its parameters. False when
  // the wanted parameters did not take.
  bool ResetDevice(const RollBack* rollBack);
  void TellScreenSize();
  void StyleWindow();

  DeviceFactory mDeviceFactory;
  GameClock* mGameClock = nullptr;
  Timer* mRealTime = nullptr;
  GraphicsGui* mGui = nullptr;
  std::unique_ptr<GraphicsGui> mOwnedGui;
  std::function<void(int, int, bool)> mScreenListener;
  std::function<void(float, RenderQueue&)> mSceneUpdate;
  std::unique_ptr<plat::GfxDevice> mDevice;
  plat::PresentParams mParams;
  plat::GfxFormat mTextureFormat = plat::GfxFormat::A8R8G8B8;
  std::vector<std::unique_ptr<plat::VertexDecl>> mVertexFormats;
  plat::Surface* mSavedRenderTarget = nullptr;
  std::unique_ptr<PostProcessor> mPostProcessor;
  std::unique_ptr<RenderQueue> mRenderQueue;
  std::unique_ptr<SceneManager> mScene;
  Camera* mActiveCamera = nullptr;
  ShaderControl mShaders;
  AssetManager<Texture> mTextures;
  AssetManager<Mesh> mMeshes;
  AssetManager<Skeleton> mSkeletons;
  AssetManager<AnimationSet> mAnimations;
  AssetManager<Material> mMaterials;
  AssetManager<PathSpline> mPaths;
  AssetManager<DistanceMap> mDistanceMaps;
  std::vector<Vector3> mDebugLines;
  Vector3 mLastIntersection;
  std::function<bool()> mLeftButtonPressed;
  ProfileTable mProfile;
  int64_t mSectionStart = 0;
  float mConsolePosition = kConsoleHidden;
  std::string mConsoleBackground;
  std::unique_ptr<GuiDrawing> mOwnDrawing;
  // The device objects the drev itself holds: the texture store and the overlay's buffers.
  std::unique_ptr<DeviceObject> mTextureObjects;
  std::unique_ptr<DeviceObject> mOverlayObjects;
  std::unique_ptr<Sun> mSun;
  std::unique_ptr<SkyDome> mSkyDome;
  std::unique_ptr<Water> mWater;
  std::unique_ptr<BeamList> mBeams;
  // The particles' point buffer and the water's target.
  std::unique_ptr<DeviceObject> mEffectObjects;
  bool mStarted = false;
  int mScreenCapCounter = 0;
};

}  // namespace DREV
