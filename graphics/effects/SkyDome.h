#pragma once
// The sky, a dome around the camera in up to three layers: the star cube map fading in at night,
// atmospheric scattering added on top, and clouds blended over it. The frame draws it after the
// opaque scene, all layers in one depth-tested pass of the "Sky" method, so only the pixels the
// scene leaves open are shaded.
#include <memory>
#include <string>

#include "DREV/math/Matrix4.h"
#include "platform/gfx/GfxDevice.h"

namespace DREV {

class Mesh;
class Sun;
class Texture;

class SkyDome {
 public:
  static constexpr const char* kDomeFile = "Models\\skydome.dmf";
  static constexpr const char* kSphereFile = "Models\\UnitSphere.DMF";
  static constexpr const char* kCloudsFile = "Textures\\cloudsbump.dds";
  static constexpr const char* kCubeFile = "Textures\\stars.dds";
  static constexpr const char* kStarsPicture = "Textures/stars.bmp";
  static constexpr float kSkyFov = 0.6283f;
  static constexpr const char* kOnePassTechnique = "OnePass";

  // Registers "LoadCubeMap" once.
  SkyDome();
  ~SkyDome();
  // The newest sky, which "LoadCubeMap" reaches.
  static SkyDome* Current();
  void Setup();
  // Turns every layer on and loads the cube map; a file that does not load leaves none.
  void LoadCubeMap(const std::string& fileName);
  void RestoreCube();
  void ReleaseCube();
  void Release();
  void SetCube(bool on) { Cube = on; }
  void SetSky(bool on) { Sky = on; }
  void SetClouds(bool on) { Clouds = on; }
  // The layers that are on, on the far plane where the depth buffer is still clear.
  void Draw(plat::GfxDevice& device, const Sun& sun);

  // The view with its translation removed times the sky projection.
  static Matrix4 SkyMatrix(const Matrix4& view);

  plat::CubeTexture* GetCubeTexture() const { return mCube.get(); }
  const std::string& GetCubeMapName() const { return mCubeName; }
  Mesh* GetDome() const { return mDome; }

  bool Cube = false;
  bool Sky = false;
  bool Clouds = false;

 private:
  std::string mCubeName;
  std::unique_ptr<plat::CubeTexture> mCube;
  Mesh* mDome = nullptr;
  Mesh* mSphere = nullptr;
};

}  // namespace DREV
