#pragma once
// What the renderer's leaf files see of the graphics module: the device, the texture and
// animation stores, the effect library, vertex formats, the active camera with its matrices,
// the frame's switches and counters. The graphics drev is the one context while it lives.
#include "DREV/asset/AssetManager.h"
#include "DREV/math/Matrix4.h"
#include "DREV/math/Ray.h"
#include "graphics/render/DeviceObject.h"
#include "graphics/render/ShaderControl.h"
#include "graphics/render/Texture.h"
#include "platform/gfx/GfxDevice.h"

namespace DREV {

class AnimationSet;
class Camera;
class DistanceMap;
class GuiDrawing;
class PostProcessor;

// The frame's switches, set by console commands and settings.
struct RenderToggles {
  bool ShowFPS = false;
  bool Wireframe = false;
  bool LoadingScreen = false;
  bool ShowBounds = false;
  bool Shadows = true;
  bool ShowObjects = true;
  bool ShowTerrain = true;
  bool ShowParticles = true;
  bool ProcessAnimations = true;
  bool ShowEffects = true;
  bool ShowHudDisplays = true;
  float LODLimit = 50.0f;
};

// What the frame drew, reset at its start.
struct FrameStats {
  unsigned TriangleCount = 0;
  unsigned ParticleCount = 0;
  unsigned ShadowTriangleCount = 0;
  unsigned ObjectCount = 0;
  float FrameTime = 0;  // game seconds of this frame, 0 while paused
};

class RenderContext {
 public:
  // The living context, or null when there is no graphics module.
  static RenderContext* Current();

  virtual plat::GfxDevice* GetDevice() const = 0;
  virtual AssetManager<Texture>& GetTextures() = 0;
  virtual AssetManager<AnimationSet>& GetAnimations() = 0;
  virtual AssetManager<DistanceMap>& GetDistanceMaps() = 0;
  virtual ShaderControl& GetShaderControl() = 0;
  virtual PostProcessor* GetPostProcessor() const = 0;
  // The overlay's fonts and 2-D drawing; null before the device exists.
  virtual GuiDrawing* GetGuiDrawing() const = 0;
  virtual void SetVertexFormat(int index) = 0;
  virtual Camera* GetActiveCamera() const = 0;
  virtual void SetActiveCamera(Camera* camera) = 0;
  // World-space ray through a pixel of the active camera; false without one.
  virtual bool GetPickRay(int x, int y, Ray& ray) = 0;
  // Game time in seconds, 0 without a game clock.
  virtual float GetGameSeconds() const = 0;
  // The frame's shared effect parameters from the device's view and projection.
  virtual void SetShaderGlobals() = 0;
  // Render target 0 for a pass of its own, and back; the fill mode the switches ask for.
  virtual bool SetRenderTarget(plat::Surface* surface) = 0;
  virtual void RestoreRenderTarget() = 0;
  virtual void ApplyFillMode() = 0;
  // The sky's cube texture, null without a sky or cube map.
  virtual plat::BaseTexture* GetSkyCube() const { return nullptr; }

  Matrix4 View;
  Matrix4 Projection;
  Matrix4 ViewProjection;
  RenderToggles Toggles;
  FrameStats Stats;
  // Everything that must hear of a device loss and reset adds itself here.
  DeviceObjectList DeviceObjects;

 protected:
  RenderContext();
  virtual ~RenderContext();
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;
};

}  // namespace DREV
